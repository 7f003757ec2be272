/*
 * Reads, writes and sums key source entries held as text. ParseKeySource chooses the kind by
 * prefix and reads its numbers with readNumber. CutAnnotation strips the trailing parenthesised
 * number before parsing, while ProjectedKeySize reads only that number. SourceThatIsTheKey and
 * DropKeyFile parse file entries and compare them with the key path through SameFile.
 */
#include "keygen/KeySource.h"

#include "platform/FileIdentity.h"

#include <cctype>

namespace qm {

namespace {

constexpr std::string_view kRandomPrefix = "rnd: ";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    // Casting to unsigned char avoids passing a negative char to isspace, which is undefined.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads an unsigned decimal number after optional blanks; a number beyond 32 bits reads as the
// largest 32-bit value.
bool readNumber(std::string_view& text, std::uint32_t& value)
{
    std::size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == '+')
        ++pos;
    // At least one digit is required; blanks or a sign alone fail.
    if (pos == text.size() || !isDigit(text[pos]))
        return false;
    std::uint64_t number = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        number = number * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        if (number > UINT32_MAX)
            number = std::uint64_t{UINT32_MAX} + 1; // stays above the limit without overflowing
    }
    value = number > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(number);
    // Only the number is consumed, so a second call reads the next one: " 12 34" gives 12 and
    // leaves " 34".
    text.remove_prefix(pos);
    return true;
}

} // namespace

std::string_view CutAnnotation(std::string_view entry)
{
    // Cutting at the last " (" keeps a " (" inside the path; an entry without one is returned
    // whole.
    const auto pos = entry.rfind(" (");
    return pos == std::string_view::npos ? entry : entry.substr(0, pos);
}

std::vector<std::string> CutAnnotations(const std::vector<std::string>& entries)
{
    std::vector<std::string> cut;
    cut.reserve(entries.size());
    for (const auto& entry : entries)
        cut.emplace_back(CutAnnotation(entry));
    return cut;
}

std::optional<KeySource> ParseKeySource(std::string_view entry)
{
    KeySource source;
    // The "sys: " prefix is tested before the first-letter rule, so that rule never applies to it.
    if (entry.starts_with(kSystemSourcePrefix)) {
        source.kind = KeySource::Kind::System;
        std::string_view rest = entry.substr(kSystemSourcePrefix.size());
        std::uint32_t count = 0;
        if (!readNumber(rest, count))
            return std::nullopt;
        source.count = static_cast<std::int32_t>(count);
        return source;
    }
    // Any entry starting with 'r' is taken as a run; "random.bin" leaves "m.bin" after the prefix,
    // has no number, and gives nullopt.
    if (!entry.empty() && entry.front() == 'r') {
        source.kind = KeySource::Kind::Random;
        // An entry of five characters or fewer leaves nothing to read, so parsing fails.
        std::string_view rest = entry.size() > kRandomPrefix.size() ? entry.substr(kRandomPrefix.size()) : "";
        std::uint32_t count = 0;
        // Seed first, then count; anything after the count is ignored.
        if (!readNumber(rest, source.seed) || !readNumber(rest, count))
            return std::nullopt;
        source.count = static_cast<std::int32_t>(count); // counts beyond 2^31 - 1 read as negative
        return source;
    }
    source.kind = KeySource::Kind::File;
    // The "file: " prefix is dropped by length without being checked; an entry no longer than it
    // gives an empty path.
    if (entry.size() > kFileSourcePrefix.size())
        source.path = std::string(entry.substr(kFileSourcePrefix.size()));
    return source;
}

std::string FormatRandomSource(std::uint32_t seed, std::uint32_t count)
{
    const std::string number = std::to_string(count);
    return std::string(kRandomPrefix) + std::to_string(seed) + ' ' + number + " (" + number + ')';
}

std::string FormatSystemSource(std::uint32_t count)
{
    const std::string number = std::to_string(count);
    return std::string(kSystemSourcePrefix) + number + " (" + number + ')';
}

bool HasSystemSource(const std::vector<std::string>& entries)
{
    for (const auto& entry : entries) {
        if (std::string_view(entry).starts_with(kSystemSourcePrefix))
            return true;
    }
    return false;
}

std::int64_t ProjectedKeySize(const std::vector<std::string>& entries)
{
    std::int64_t total = 0;
    for (const auto& entry : entries) {
        const auto open = entry.rfind('(');
        if (open == std::string::npos)
            continue;
        std::int64_t number = 0;
        // Reads the digits after '(' up to the first non-digit. The guard stops before number * 10
        // could overflow.
        for (std::size_t pos = open + 1; pos < entry.size() && isDigit(entry[pos]) && number < INT64_MAX / 100; ++pos)
            number = number * 10 + (entry[pos] - '0');
        total += number;
        // The total is capped at INT64_MAX / 2, so adding one more capped number cannot overflow.
        if (total < 0 || total > INT64_MAX / 2)
            total = INT64_MAX / 2; // absurd lists stay finite
    }
    return total;
}

namespace {

bool NamesKey(std::string_view entry, const std::string& keyPath)
{
    const std::optional<KeySource> source = ParseKeySource(entry);
    return source && source->kind == KeySource::Kind::File && SameFile(source->path, keyPath);
}

} // namespace

std::optional<std::string> SourceThatIsTheKey(const std::vector<std::string>& entries, const std::string& keyPath)
{
    for (const std::string& entry : entries)
        if (NamesKey(entry, keyPath))
            return ParseKeySource(entry)->path;
    return std::nullopt;
}

void DropKeyFile(std::vector<std::string>& entries, const std::string& keyPath)
{
    // Unlike SourceThatIsTheKey, these entries still carry annotations, so each is cut before it
    // is parsed.
    std::erase_if(entries, [&](const std::string& entry) { return NamesKey(CutAnnotation(entry), keyPath); });
}

} // namespace qm
