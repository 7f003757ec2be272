#pragma once
// The text numbers of each batch command, for the front ends to word: one table, so that the
// desktop and the command line name a command's files the same way.

#include "files/BatchSummary.h"
#include "texts/Texts.h"

#include <string>
#include <vector>

namespace qm {

struct BatchTexts {
    Str fileDialogTitle;
    Str progressTitle;
    Str fileInWork; // "%s": the files in work
};

const BatchTexts& TextsOf(BatchKind kind);

// True for the four commands that encrypt or decrypt files with the key.
bool UsesKey(BatchKind kind);

// The files in work as the "%s" of fileInWork: one a line, at most shown of them, the rest
// counted ("+2").
std::string ListInWork(const std::vector<std::string>& names, std::size_t shown = 3);

} // namespace qm
