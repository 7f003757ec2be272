/*
 * A nameless scratch file in TMPDIR, or in /tmp when TMPDIR is unset or not absolute, that bytes
 * are appended to and read back by offset. The constructor tries O_TMPFILE first; failing that, it
 * makes a mkostemp file and unlinks it at once, so the data vanishes with the descriptor. append
 * and readAt loop over pwrite and pread, retrying on EINTR and treating a zero count as failure.
 * When m_wipe is set, the destructor overwrites the m_size written bytes with zeros in 64 KiB
 * steps and syncs before closing.
 */
#include "cli/SpoolFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

std::string TempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder == '/' ? folder : "/tmp";
}

} // namespace

SpoolFile::SpoolFile()
{
    const std::string folder = TempFolder();
    // Without a name from the start where the file system allows it; else named and unlinked at once.
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_fd < 0) {
        std::string name = folder + "/quillmark-spool-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd >= 0)
            ::unlink(name.c_str());
    }
}

SpoolFile::~SpoolFile()
{
    // When both ways of creating the file failed, m_fd is negative and there is nothing to wipe or
    // close.
    if (m_fd < 0)
        return;
    if (m_wipe) {
        static const char zeros[65536] = {};
        for (std::int64_t at = 0; at < m_size;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(sizeof zeros, m_size - at));
            const ssize_t written = ::pwrite(m_fd, zeros, n, at);
            // Stops at the first real error. An interrupted write advances by nothing and is tried
            // again.
            if (written <= 0 && errno != EINTR)
                break;
            at += written > 0 ? written : 0;
        }
        ::fdatasync(m_fd);
    }
    ::close(m_fd);
}

bool SpoolFile::append(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, size, m_size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        m_size += n;
    }
    return true;
}

bool SpoolFile::readAt(std::int64_t offset, void* data, std::size_t size) const
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, bytes, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

} // namespace qm
