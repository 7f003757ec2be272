#pragma once
// Options and operands of one command line: "--name value", "--name=value", flags, and "--" to
// end the options.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct OptionSpec {
    std::string_view name; // without the leading "--"
    bool takesValue = false;
};

struct ParsedArgs {
    std::set<std::string, std::less<>> flags;
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> operands;

    bool has(std::string_view name) const { return flags.contains(name) || values.contains(name); }
    std::optional<std::string> value(std::string_view name) const;
};

// "-h" counts as "--help", which every command accepts. A lone "-" is an operand. Nothing, with
// error set, for an unknown option or a missing value.
std::optional<ParsedArgs> ParseArgs(std::span<const std::string> args, std::span<const OptionSpec> options,
                                    std::string& error);

// Plain decimal digits that fit 32 bits; nothing for anything else.
std::optional<std::uint32_t> ParseUnsigned32(std::string_view text);

} // namespace qm
