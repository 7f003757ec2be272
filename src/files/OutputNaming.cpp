/*
 * Builds output names from input names: it appends a suffix, strips one regardless of ASCII case,
 * and inserts a prefix before the file name that follows the directory or drive. Any result longer
 * than kMaxPath gives nothing. It also forms a suffix's dialog mask and filter.
 */
#include "files/OutputNaming.h"

#include <algorithm>

namespace qm {

namespace {

char asciiLower(char c)
{
    // Only ASCII letters are folded; all other bytes compare exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix)
{
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// Length of the drive and directory part: up to the last separator, or just the drive ("C:").
std::size_t directoryLength(std::string_view path)
{
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return separator + 1;
    // Without a separator, only a drive letter followed by a colon counts as the directory part,
    // so "C:a.x" splits after two characters.
    const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return hasDrive ? 2 : 0;
}

std::optional<std::string> withinLimit(std::string path)
{
    if (path.size() > kMaxPath)
        return std::nullopt;
    return path;
}

} // namespace

std::optional<std::string> AppendSuffix(std::string_view name, std::string_view suffix)
{
    return withinLimit(std::string(name) + std::string(suffix));
}

std::string StripSuffix(std::string_view name, std::string_view suffix)
{
    // An empty suffix leaves the name unchanged.
    if (!suffix.empty() && endsWithIgnoringCase(name, suffix))
        name.remove_suffix(suffix.size());
    return std::string(name);
}

std::optional<std::string> MakeDecodedName(std::string_view input, std::string_view prefix, std::string_view suffix)
{
    // Example: input "d/a.txt.x" with suffix ".x" and prefix "p_" strips to "d/a.txt", splits
    // after "d/" and gives "d/p_a.txt".
    const std::string stripped = StripSuffix(input, suffix);
    const std::size_t split = directoryLength(stripped);
    std::string output = stripped.substr(0, split);
    output += prefix;
    output += std::string_view(stripped).substr(split);
    return withinLimit(std::move(output));
}

std::string MakeSuffixMask(std::string_view suffix)
{
    return "*" + std::string(suffix);
}

std::string MakeSuffixFilter(std::string_view description, std::string_view suffix)
{
    std::string filter(description);
    filter += " (*";
    filter += suffix;
    // The description, the mask in parentheses, then the mask again, each part ending in a bar:
    // "Text (*.x)|*.x|".
    filter += ")|*";
    filter += suffix;
    filter += "|";
    return filter;
}

} // namespace qm
