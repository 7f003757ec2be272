#pragma once
// Files handed to the desktop program from outside (its command line, the file manager, a drop
// on the window) instead of being chosen in a file dialog: each goes to the batch its name asks
// for.

#include "files/BatchUi.h"

#include <string>
#include <vector>

namespace qm {

struct GivenFiles {
    std::vector<std::string> cipher; // end in CipherSuffix: decrypted
    std::vector<std::string> ascii6; // end in AsciiSuffix: decrypted from ASCII-6-bit text
    std::vector<std::string> plain;  // everything else: encrypted, as the user then chooses
};

// Sorts paths by their suffix (letters compared without case, as the output naming strips
// them), keeping their order within each group. A name that ends in both suffixes counts as a
// cipher file; an empty suffix matches nothing.
GivenFiles SortGivenFiles(const std::vector<std::string>& paths, const BatchSettings& settings);

} // namespace qm
