/*
 * Builds the two statistics message texts, each as one string joined from labelled lines, with
 * every value written fixed-point by FormatFixed.
 */
#include "keygen/StatisticsText.h"

#include "keygen/NumberText.h"

namespace qm {

namespace {

// One line: the label, a space, a tab, "= ", the value at the given number of decimals, then
// after, which is a bare newline unless the caller passes another ending.
std::string line(const char* label, double value, int precision, const char* after = "\n")
{
    return std::string(label) + " \t= " + FormatFixed(value, precision) + after;
}

} // namespace

std::string FormatDataStatistics(const KeyStatistics& r)
{
    // The N line and the next four end in a space before the newline, the rest in a bare newline,
    // and a blank line closes the record; Korr and M show five decimals, every other value one.
    return "N \t= " + std::to_string(r.N) + " \n" + line("XMin", r.XMin, 1, " \n") + line("XMax", r.XMax, 1, " \n") +
           line("XSum", r.XSum, 1, " \n") + line("XXSum", r.XXSum, 1) + line("YMin", r.YMin, 1) +
           line("YMax", r.YMax, 1) + line("YSum", r.YSum, 1) + line("YYSum", r.YYSum, 1) + line("XYSum", r.XYSum, 1) +
           line("XM", r.XM, 1) + line("YM", r.YM, 1) + line("StdX", r.StdX, 1) + line("StdY", r.StdY, 1) +
           line("VarX", r.VarX, 1) + line("VarY", r.VarY, 1) + line("Kov", r.Kov, 1) + line("Korr", r.Korr, 5) +
           line("M", r.M, 5) + line("T", r.T, 1) + "\n";
}

std::string FormatHistogramStatistics(const KeyStatistics& r)
{
    return "N \t= " + std::to_string(r.N) + " \n" + line("Min", r.XMin, 1, " \n") + line("Max", r.XMax, 1, " \n") +
           line("Sum", r.XSum, 1, " \n") + line("Sum^2", r.XXSum, 1) + line("Mean", r.XM, 1) + line("Std", r.StdX, 1) +
           line("Var", r.VarX, 1) + "\n";
}

} // namespace qm
