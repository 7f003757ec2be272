/*
 * Splits a command line into flags, option values and operands, checked against a table of known
 * long options, and parses plain unsigned numbers. ParseArgs walks the arguments once: operands
 * keep their order, a flag option goes into flags and a value option into values. The first error
 * stops the walk with a message. Callers then query the result through has and value.
 */
#include "cli/CliArgs.h"

#include <algorithm>
#include <charconv>

namespace qm {

namespace {

const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view name)
{
    const auto it =
        std::find_if(options.begin(), options.end(), [name](const OptionSpec& option) { return option.name == name; });
    return it == options.end() ? nullptr : &*it;
}

} // namespace

std::optional<std::string> ParsedArgs::value(std::string_view name) const
{
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::optional<ParsedArgs> ParseArgs(std::span<const std::string> args, std::span<const OptionSpec> options,
                                    std::string& error)
{
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and anything without a leading dash is an operand; after "--" every argument
        // is one, even if it starts with a dash.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            parsed.flags.insert("help");
            continue;
        }
        // Short options other than -h are not recognized, so "-x" is an error.
        if (!arg.starts_with("--")) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        std::string_view name = std::string_view(arg).substr(2);
        std::optional<std::string> inlineValue;
        // For "--jobs=4" the name becomes "jobs" and the value "4"; "--jobs=" gives an empty
        // value.
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
        const OptionSpec* option = FindOption(options, name);
        if (!option) {
            error = "unknown option '--" + std::string(name) + "'";
            return std::nullopt;
        }
        if (!option->takesValue) {
            if (inlineValue) {
                error = "option '--" + std::string(name) + "' takes no value";
                return std::nullopt;
            }
            parsed.flags.insert(std::string(name));
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option '--" + std::string(name) + "' needs a value";
                return std::nullopt;
            }
            // The next argument is taken as the value even when it starts with a dash, so "--jobs
            // --delete" stores "--delete".
            inlineValue = args[++i];
        }
        // A repeated option keeps its last value.
        parsed.values[std::string(name)] = *inlineValue;
    }
    return parsed;
}

std::optional<std::uint32_t> ParseUnsigned32(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    // The digit check has already passed, so from_chars fails here only when the number exceeds
    // 4294967295.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace qm
