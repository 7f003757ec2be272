// Key source entries and key box lines as the user or a settings file may give them: every entry
// parses without a crash, a formatted pseudo-random entry reads back as itself, and every key box
// label leads back to the key it shows, whatever its path holds.

#include "FuzzTempFile.h"

#include "keygen/KeySource.h"
#include "ops/KeyHistory.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void CheckEntry(const std::string& entry)
{
    const std::string_view cut = qm::CutAnnotation(entry);
    FUZZ_CHECK(std::string_view(entry).starts_with(cut));
    const auto source = qm::ParseKeySource(cut);
    if (source && source->kind == qm::KeySource::Kind::Random) {
        const auto count = static_cast<std::uint32_t>(source->count);
        const auto again = qm::ParseKeySource(qm::CutAnnotation(qm::FormatRandomSource(source->seed, count)));
        FUZZ_CHECK(again && again->kind == qm::KeySource::Kind::Random);
        FUZZ_CHECK(again->seed == source->seed && again->count == source->count);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> lines = SplitLines({reinterpret_cast<const char*>(data), size});
    for (const std::string& line : lines)
        CheckEntry(line);
    FUZZ_CHECK(qm::ProjectedKeySize(lines) >= 0);
    for (const std::string& entry : qm::CutAnnotations(lines))
        FUZZ_CHECK(qm::ParseKeySource(entry) || entry.starts_with('r') || entry.starts_with(qm::kSystemSourcePrefix));

    // A key history made of the lines that can be key paths (distinct, no terminator inside).
    qm::Settings settings;
    for (const std::string& line : lines) {
        if (settings.keyCount == static_cast<std::int32_t>(qm::kMaxKeys))
            break;
        if (line.empty() || line.find('\0') != std::string::npos)
            continue;
        bool known = false;
        for (std::int32_t i = 0; i < settings.keyCount; ++i)
            known = known || settings.keys[static_cast<std::size_t>(i)].path == line;
        if (known)
            continue;
        qm::KeyRecord& key = settings.keys[static_cast<std::size_t>(settings.keyCount++)];
        key.path = line;
        key.size = static_cast<std::uint32_t>(line.size() * 4099u);
        key.consumed = static_cast<std::uint32_t>(line.size() * 977u);
        key.writable = static_cast<std::int32_t>(line.size() % 2);
    }
    for (std::int32_t i = 0; i < settings.keyCount; ++i) {
        const qm::KeyRecord& key = settings.keys[static_cast<std::size_t>(i)];
        FUZZ_CHECK(qm::KeyPathForBoxLine(settings, qm::KeyLabel(key)) == key.path);
    }
    // Any line, also one that shows no key, gives a path it begins with.
    for (const std::string& line : lines)
        FUZZ_CHECK(line.starts_with(qm::KeyPathForBoxLine(settings, line)));
    return 0;
}
