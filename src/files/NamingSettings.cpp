/*
 * Checks the three naming settings for path separators and turns the first one found into a
 * refusal shown to the user.
 */
#include "files/NamingSettings.h"

namespace qm {

bool HoldsPathSeparator(std::string_view text)
{
    return text.find_first_of("/\\") != std::string_view::npos;
}

std::optional<std::string> NamingSettingWithSeparator(const BatchSettings& settings)
{
    // The settings are checked in this order, so DecodePrefix is reported before the suffixes. For
    // example, a DecodePrefix of "../x" yields the text DecodePrefix = "../x".
    const std::pair<const char*, const std::string*> named[] = {
        {"DecodePrefix", &settings.DecodePrefix},
        {"CipherSuffix", &settings.CipherSuffix},
        {"AsciiSuffix", &settings.AsciiSuffix},
    };
    for (const auto& [name, value] : named)
        if (HoldsPathSeparator(*value))
            return std::string(name) + " = \"" + *value + "\"";
    return std::nullopt;
}

bool RefuseNamingWithSeparator(const BatchSettings& settings, BatchUi& ui)
{
    const std::optional<std::string> setting = NamingSettingWithSeparator(settings);
    if (!setting)
        return false;
    // The refusal carries the offending setting and its value as text.
    ui.reportRefusal({Str::NamingSettingHasSeparator, *setting});
    return true;
}

} // namespace qm
