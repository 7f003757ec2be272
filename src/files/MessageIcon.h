#pragma once
// The one set of icons a message box or question of any command can carry. The ports below the
// user interfaces name it; each interface draws it its own way (the desktop's boxes, the
// terminal's prefixes).

namespace qm {

enum class MessageIcon { None, Question, Information, Warning, Error };

} // namespace qm
