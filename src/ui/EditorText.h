#pragma once
// The editor's text as bytes: Windows-1252 with CR LF line ends, as it is saved and encrypted.

#include <QString>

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

// The text that bytes show in the editor; a zero byte ends it.
QString EditorTextFromBytes(std::string_view bytes);

// The bytes of the editor's text (line ends as "\n" or as the document's paragraph separator).
// False when a character has no byte in the code page; bad then receives that character.
bool EditorTextToBytes(const QString& text, std::string& bytes, QString* bad = nullptr);

} // namespace qm
