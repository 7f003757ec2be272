/*
 * Converts between the bytes a text is saved or encrypted as and the QString the editor shows.
 * Loading cuts the bytes at the first zero and decodes them as UTF-8 or one Windows-1252 character
 * per byte. It then turns each CR LF into a newline and each lone CR or LF into its control
 * picture. Saving reverses this: every line end becomes CR LF, and each picture becomes its lone
 * byte again. EditorByteLength counts the code-page size without building any bytes.
 */
#include "ui/EditorText.h"

#include "platform/Win1252.h"

#include <QList>
#include <QStringDecoder>

namespace qm {

namespace {

std::string_view UpToZero(std::string_view bytes)
{
    // For example "ab\0cd" gives "ab"; bytes with no zero are returned whole.
    const std::size_t end = bytes.find('\0');
    return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

bool IsLineSeparator(char32_t c)
{
    // All three count as line ends, so each is written as one CR LF.
    return c == U'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Encodes in place, without a temporary string that would leave a copy of the character.
void AppendUtf8(char32_t c, std::string& bytes)
{
    if (c >= 0xD800 && c < 0xE000)
        c = 0xFFFD; // a lone surrogate has no UTF-8 form; Qt writes the replacement character too
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        // For example U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // The caller passes either one UTF-16 unit or a combined surrogate pair, so c is below
        // 0x110000 and four bytes suffice.
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code points of the text, each CR LF pair as one "\n".
QString WithEditorLineEnds(const QString& decoded)
{
    QString text;
    text.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        // The pair test comes first. For example "a\r\r\nb" becomes "a", the CR picture, "\n",
        // "b".
        if (c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n') {
            text += QChar(u'\n');
            ++i;
        } else if (c == u'\r') {
            text += QChar(kBareCrPicture);
        } else if (c == u'\n') {
            text += QChar(kBareLfPicture);
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

TextEncoding DetectTextEncoding(std::string_view bytes)
{
    // Detection sees only the bytes the editor will show.
    bytes = UpToZero(bytes);
    bool ascii = true;
    for (const char b : bytes)
        ascii = ascii && static_cast<unsigned char>(b) < 0x80;
    if (ascii)
        return TextEncoding::Windows1252;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return decoder.hasError() ? TextEncoding::Windows1252 : TextEncoding::Utf8;
}

QString EditorTextFromBytes(std::string_view bytes, TextEncoding encoding)
{
    bytes = UpToZero(bytes);
    if (encoding == TextEncoding::Utf8)
        return WithEditorLineEnds(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QString decoded;
    decoded.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char b : bytes) {
        // Every character of the code page lies in the basic plane.
        decoded += QChar(static_cast<char16_t>(Win1252ToCodePoint(static_cast<unsigned char>(b))));
    }
    return WithEditorLineEnds(decoded);
}

bool EditorTextToBytes(const QString& text, std::string& bytes, QString* bad, TextEncoding encoding)
{
    // Cleared first, so a failure leaves no bytes of an earlier call behind.
    bytes.clear();
    // Room for the worst case (three UTF-8 bytes for one UTF-16 unit) at once, and characters
    // read in place: a secret text is neither copied nor left behind by a growing buffer.
    bytes.reserve(3 * static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid surrogate pair becomes one code point; an unpaired surrogate is passed on as its
        // own unit.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Line ends are tested before the encoding, so both encodings write CR LF: "a\nb" gives 61
        // 0D 0A 62.
        if (IsLineSeparator(c)) {
            bytes += "\r\n";
        } else if (c == kBareCrPicture) {
            bytes += '\r';
        } else if (c == kBareLfPicture) {
            bytes += '\n';
        } else if (encoding == TextEncoding::Utf8) {
            AppendUtf8(c, bytes);
        } else if (const auto b = Win1252FromCodePoint(c)) {
            bytes += static_cast<char>(*b);
        } else {
            if (bad)
                *bad = VisibleCharacterName(c);
            // Bytes are emptied on failure so no partial text remains, and bad names the first
            // character that has no code-page byte.
            bytes.clear();
            return false;
        }
    }
    return true;
}

std::int64_t EditorByteLength(const QString& text)
{
    std::int64_t length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A CR LF pair is taken as one line end worth two bytes: "a\r\nb" and "a\rb" both count 4.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        const bool lineEnd = c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        // Every other UTF-16 unit counts one, so a surrogate pair counts two.
        length += lineEnd ? 2 : 1;
    }
    return length;
}

QString VisibleCharacterName(char32_t c)
{
    const QString character = QString::fromUcs4(&c, 1);
    const QChar::Category category = QChar::category(c);
    // Separators, format and control characters, unassigned and private-use code points,
    // surrogates and nonspacing or enclosing marks are named by code.
    const bool invisible = category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
                           category == QChar::Separator_Space || category == QChar::Other_Format ||
                           category == QChar::Other_Control || category == QChar::Other_NotAssigned ||
                           category == QChar::Other_Surrogate || category == QChar::Other_PrivateUse ||
                           category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
    if (!invisible)
        return character;
    // At least four hex digits, zero-padded and upper-cased: U+200B gives "U+200B", a line feed
    // "U+000A".
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace qm
