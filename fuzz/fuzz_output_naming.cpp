// Output names from long and odd input names: no overrun, and every result within the path limit
// or refused; a name that was encrypted and is decrypted again comes back with its prefix.

#include "FuzzTempFile.h"

#include "files/OutputNaming.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Layout: suffix length, prefix length, suffix, prefix, name.
    const std::string_view all(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string_view suffix = all.substr(0, std::min<std::size_t>(data[0] % 64, all.size()));
    const std::string_view rest = all.substr(suffix.size());
    const std::string_view prefix = rest.substr(0, std::min<std::size_t>(data[1] % 64, rest.size()));
    const std::string_view name = rest.substr(prefix.size());

    const auto appended = qm::AppendSuffix(name, suffix);
    FUZZ_CHECK(appended.has_value() == (name.size() + suffix.size() <= qm::kMaxPath));
    if (appended) {
        FUZZ_CHECK(*appended == std::string(name) + std::string(suffix));
        // Stripping the suffix just added gives the name back.
        FUZZ_CHECK(qm::StripSuffix(*appended, suffix) == name);
    }

    const std::string stripped = qm::StripSuffix(name, suffix);
    FUZZ_CHECK(std::string_view(name).starts_with(stripped));
    FUZZ_CHECK(stripped.size() == name.size() || stripped.size() + suffix.size() == name.size());

    const auto decoded = qm::MakeDecodedName(name, prefix, suffix);
    if (decoded) {
        FUZZ_CHECK(decoded->size() <= qm::kMaxPath);
        FUZZ_CHECK(decoded->size() == stripped.size() + prefix.size());
    } else {
        FUZZ_CHECK(stripped.size() + prefix.size() > qm::kMaxPath);
    }

    FUZZ_CHECK(qm::MakeSuffixMask(suffix) == "*" + std::string(suffix));
    FUZZ_CHECK(qm::MakeSuffixFilter(prefix, suffix).size() == prefix.size() + 2 * suffix.size() + 7);
    return 0;
}
