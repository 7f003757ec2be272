#pragma once
// The editor's text as bytes: Windows-1252 (or UTF-8 for a file that was loaded as UTF-8) with
// CR LF line ends, as it is saved and encrypted.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Capacity of the editor in bytes of its text, line ends counted as CR LF.
inline constexpr std::int64_t kEditorTextLimit = 4 * 1024 * 1024;

// Line ends of the text as the editor shows it. A CR or LF that is not part of a CR LF pair
// cannot be a line end in the editor; it is shown as its control picture so that it comes back
// as the same byte.
inline constexpr char16_t kBareCrPicture = u'\u240D';
inline constexpr char16_t kBareLfPicture = u'\u240A';

enum class TextEncoding { Windows1252, Utf8 };

// How a text file's bytes are read: UTF-8 when they are valid UTF-8 and not plain ASCII, else
// the code page. A zero byte ends the text, as it ends the editor's text.
TextEncoding DetectTextEncoding(std::string_view bytes);

// The text that bytes show in the editor; a zero byte ends it.
QString EditorTextFromBytes(std::string_view bytes, TextEncoding encoding = TextEncoding::Windows1252);

// The bytes of the editor's text (line ends as "\n", the document's paragraph separator or a
// line separator). False when a character has no byte in the code page; bad then receives that
// character, or its code ("U+200B") when it cannot be seen.
bool EditorTextToBytes(const QString& text, std::string& bytes, QString* bad = nullptr,
                       TextEncoding encoding = TextEncoding::Windows1252);

// Bytes that text inserted into the editor takes in the code page: one a character, two a line
// end (CR LF, a lone CR or LF, or a line or paragraph separator).
std::int64_t EditorByteLength(const QString& text);

// The character as a message names it: itself when it can be seen, else its code.
QString VisibleCharacterName(char32_t c);

} // namespace qm
