#include "files/BatchSummary.h"

#include <filesystem>
#include <system_error>

namespace qm {

void BatchTally::written(const std::string& outputPath)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(outputPath, error).parent_path();
    if (error)
        folder = std::filesystem::path(outputPath).parent_path();
    const std::string name = folder.lexically_normal().string();
    if (m_summary.written == 0) {
        m_summary.folder = name;
    } else if (!m_summary.severalFolders && name != m_summary.folder) {
        m_summary.folder.clear();
        m_summary.severalFolders = true;
    }
    ++m_summary.written;
}

void BatchTally::stopped(const std::string& inputPath, std::int64_t padReserved)
{
    // Files that ran side by side are stopped together: each is named with its own cost.
    m_summary.stopped.push_back({inputPath, padReserved});
}

} // namespace qm
