#pragma once
// Text that is safe to show on a terminal: a file name received from someone else can carry
// escape sequences that move the cursor, rewrite what was shown or retitle the window.

#include <string>
#include <string_view>

namespace qm {

// text with every control character as \xHH: the C0 controls and DEL, the C1 controls
// (U+0080 to U+009F, each of their UTF-8 bytes) and bytes that are not valid UTF-8. Everything
// else, other languages' letters included, stays as it is.
std::string PrintableText(std::string_view text);

} // namespace qm
