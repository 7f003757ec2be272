// The user's record of key positions, from any text: parsing never overruns, and a record that
// parses writes back to text that parses to the same positions and paths.

#include "FuzzTempFile.h"

#include "ops/PadRecord.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<qm::PadRecord> record = qm::PadRecord::parse(text);
    if (!record)
        return 0;
    const std::optional<qm::PadRecord> again = qm::PadRecord::parse(record->text());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->entries().size() == record->entries().size());
    for (std::size_t i = 0; i < record->entries().size(); ++i) {
        const qm::PadRecordEntry& a = record->entries()[i];
        const qm::PadRecordEntry& b = again->entries()[i];
        FUZZ_CHECK(a.id == b.id && a.id.hasBirth == b.id.hasBirth);
        FUZZ_CHECK(a.position == b.position && a.path == b.path);
        FUZZ_CHECK(again->positionOf(a.id) == record->positionOf(a.id));
    }
    FUZZ_CHECK(again->text() == record->text());
    return 0;
}
