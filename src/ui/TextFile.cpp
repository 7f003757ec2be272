#include "ui/TextFile.h"

#include "platform/BinaryFile.h"
#include "platform/SafeOutput.h"

#include <algorithm>

namespace qm {

namespace {
constexpr std::int64_t kBlock = 8192;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::int64_t& size, std::int64_t maxBytes)
{
    size = 0;
    // A pipe would hang the window in its open, a device would be read without end.
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    if (!file.isOpen())
        return std::nullopt;
    size = file.size();
    if (size < 0) {
        size = 0;
        return std::nullopt;
    }
    const std::int64_t wanted = std::clamp<std::int64_t>(size, 0, std::max<std::int64_t>(maxBytes, 0));
    std::string bytes(static_cast<std::size_t>(wanted), '\0');
    std::int64_t done = 0;
    while (done < wanted) {
        const auto chunk = static_cast<std::size_t>(std::min(kBlock, wanted - done));
        const std::size_t got = file.read(bytes.data() + done, chunk);
        done += static_cast<std::int64_t>(got);
        if (got < chunk)
            break;
    }
    if (file.hasError())
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(done));
    return bytes;
}

bool WriteTextFile(const std::string& path, std::string_view bytes)
{
    // The old file stays whole until the new text is completely on the disk.
    return WriteFileSafely(path, bytes.data(), bytes.size());
}

} // namespace qm
