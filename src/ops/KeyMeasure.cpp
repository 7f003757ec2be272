/*
 * Reads a key file's size and writability into its record. It also finds the furthest consumed
 * position that the settings' key history holds for a given file.
 */
#include "ops/KeyMeasure.h"

#include "files/FileUtil.h"
#include "platform/FileIdentity.h"

#include <algorithm>
#include <limits>

namespace qm {

void MeasureKey(KeyRecord& key)
{
    std::int32_t writable = 0;
    const std::int64_t size = FileSize(key.path, &writable);
    constexpr std::int64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // A negative size becomes 0, and anything past 32 bits becomes 4294967295.
    key.size = static_cast<std::uint32_t>(std::clamp<std::int64_t>(size, 0, kLargest));
    // Only a reported 1 counts as writable; any other value becomes 0.
    key.writable = writable == 1 ? 1 : 0;
}

std::uint32_t KnownKeyPosition(const Settings& settings, const std::string& path)
{
    std::uint32_t position = 0;
    // keyCount is clamped into 0..kMaxKeys, so an out-of-range count cannot index past the keys.
    const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(settings.keyCount, 0, kMaxKeys));
    for (std::size_t i = 0; i < count; ++i)
        if (SameFile(settings.keys[i].path, path))
            position = std::max(position, settings.keys[i].consumed);
    return position;
}

} // namespace qm
