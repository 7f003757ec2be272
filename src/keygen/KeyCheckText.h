#pragma once
// The key check's result as text: one line per test with its figure and grade, the verdict, and
// the reminder that statistics never prove a key secret. The words come in the caller's language.

#include "keygen/KeyCheck.h"

#include <array>
#include <string>

namespace qm {

struct KeyCheckWords {
    std::string heading;                                // "%lld" bytes, "%lld" offset, in this order
    std::array<std::string, kCheckTestCount> testNames; // in the order of CheckTest
    std::array<std::string, 4> grades;                  // in the order of Grade
    std::string verdict;                                // before the overall grade
    std::string disclaimer;
    bool columns = true; // figures and grades in aligned columns (for a fixed-width font)
};

const KeyCheckWords& EnglishKeyCheckWords();

// The figure of one test, in numbers (language-neutral).
std::string KeyCheckFigure(const KeyCheckResult& result, CheckTest test);

std::string FormatKeyCheck(const KeyCheckResult& result, const KeyCheckWords& words);

} // namespace qm
