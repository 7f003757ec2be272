/*
 * Walks the text once, copying printable ASCII and valid non-control UTF-8 sequences unchanged and
 * writing each rejected byte as \x and two lowercase hex digits. Utf8SequenceLength decides
 * validity; an invalid lead byte is escaped alone, so the byte after it is examined afresh.
 */
#include "platform/PrintableText.h"

#include <cstdint>

namespace qm {

namespace {

void AppendEscaped(std::string& out, std::string_view bytes)
{
    constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
}

// The length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t Utf8SequenceLength(std::string_view text)
{
    // Callers pass non-empty text. The leads 0xC0 and 0xC1 fall outside every range, since they
    // could only start overlong two-byte forms.
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not valid.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Example: E0 80 80 decodes to 0, which is below 0x800, so it is rejected and E0 is escaped
    // alone.
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

std::string PrintableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto b = static_cast<std::uint8_t>(text[0]);
        std::size_t length = 1;
        if (b < 0x20 || b == 0x7F) {
            AppendEscaped(out, text.substr(0, 1));
        } else if (b < 0x80) {
            out += text[0];
        } else if ((length = Utf8SequenceLength(text)) == 0) {
            length = 1;
            AppendEscaped(out, text.substr(0, 1));
        } else if (b == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0) {
            AppendEscaped(out, text.substr(0, length)); // a C1 control
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace qm
