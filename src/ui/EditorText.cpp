#include "ui/EditorText.h"

#include "platform/Win1252.h"

#include <QList>

namespace qm {

QString EditorTextFromBytes(std::string_view bytes)
{
    const std::size_t end = bytes.find('\0');
    if (end != std::string_view::npos)
        bytes = bytes.substr(0, end);

    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += QChar(u'\n');
            ++i;
        } else if (b == '\r') {
            text += QChar(kBareCrPicture);
        } else if (b == '\n') {
            text += QChar(kBareLfPicture);
        } else {
            // Every character of the code page lies in the basic plane.
            text += QChar(static_cast<char16_t>(Win1252ToCodePoint(b)));
        }
    }
    return text;
}

bool EditorTextToBytes(const QString& text, std::string& bytes, QString* bad)
{
    bytes.clear();
    // Room for the worst case (every character a line end) at once, and characters read in
    // place: a secret text is neither copied nor left behind by a growing buffer.
    bytes.reserve(2 * static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == U'\n' || c == QChar::ParagraphSeparator) {
            bytes += "\r\n";
        } else if (c == kBareCrPicture) {
            bytes += '\r';
        } else if (c == kBareLfPicture) {
            bytes += '\n';
        } else if (const auto b = Win1252FromCodePoint(c)) {
            bytes += static_cast<char>(*b);
        } else {
            if (bad)
                *bad = QString::fromUcs4(&c, 1);
            bytes.clear();
            return false;
        }
    }
    return true;
}

} // namespace qm
