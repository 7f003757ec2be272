/*
 * Opens C stdio streams from raw descriptors, so that close-on-exec, exclusive creation,
 * permissions and a non-blocking check can be chosen, while reading and writing stay buffered.
 * When a WriteWatch is installed, it is told of each successful open and each close. It can
 * shorten any write, and it can mark a stream unhealthy so that flush and close then report
 * failure.
 */
#include "platform/BinaryFile.h"

#include "platform/WriteWatch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

std::FILE* openWithFlags(const std::string& path, int flags, mode_t permissions, const char* streamMode)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, permissions);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, streamMode);
    if (!file)
        ::close(fd);
    return file;
}

// A FIFO would block the open until a writer came, and a device or folder is no file to encrypt:
// the open does not wait, and whatever is not a regular file is closed again at once.
std::FILE* openRegularForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Clearing the status flags with F_SETFL 0 removes O_NONBLOCK again, so later reads block as
    // usual. EINVAL replaces whatever errno the failed check left.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    if (this != &other) {
        // A self-move is skipped, because closing first would lose the very stream being moved.
        close();
        m_file = other.m_file;
        other.m_file = nullptr;
    }
    return *this;
}

bool BinaryFile::open(const std::string& path, Mode mode)
{
    close();
    switch (mode) {
    case Mode::Read:
        m_file = openWithFlags(path, O_RDONLY, 0, "rb");
        break;
    case Mode::ReadRegular:
        m_file = openRegularForReading(path);
        break;
    case Mode::Update:
        m_file = openWithFlags(path, O_RDWR, 0, "r+b");
        break;
    case Mode::Create:
        m_file = openWithFlags(path, O_WRONLY | O_CREAT | O_TRUNC, 0666, "wb");
        break;
    case Mode::CreatePrivate:
        m_file = openWithFlags(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, "wb");
        break;
    case Mode::CreateExclusive:
        m_file = openWithFlags(path, O_WRONLY | O_CREAT | O_EXCL, 0600, "wb");
        break;
    }
    if (WriteWatch* watch = InstalledWriteWatch(); m_file && watch)
        watch->opened(m_file, path);
    return m_file != nullptr;
}

bool BinaryFile::close()
{
    if (!m_file)
        return true;
    bool healthy = true;
    if (WriteWatch* watch = InstalledWriteWatch()) {
        healthy = watch->healthy(m_file);
        watch->closed(m_file);
    }
    // m_file is cleared whatever fclose returns, since the stream is gone even after a failed
    // fclose and must not be closed twice.
    const bool ok = std::fclose(m_file) == 0 && healthy;
    m_file = nullptr;
    return ok;
}

std::size_t BinaryFile::read(void* data, std::size_t size)
{
    if (!m_file || size == 0)
        return 0;
    return std::fread(data, 1, size, m_file);
}

std::size_t BinaryFile::write(const void* data, std::size_t size)
{
    if (!m_file || size == 0)
        return 0;
    if (WriteWatch* watch = InstalledWriteWatch())
        size = watch->allowedWrite(m_file, size);
    return size == 0 ? 0 : std::fwrite(data, 1, size, m_file);
}

bool BinaryFile::seek(std::int64_t offset)
{
    return m_file && offset >= 0 && ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool BinaryFile::seekToEnd()
{
    return m_file && ::fseeko(m_file, 0, SEEK_END) == 0;
}

std::int64_t BinaryFile::tell() const
{
    return m_file ? static_cast<std::int64_t>(::ftello(m_file)) : -1;
}

std::int64_t BinaryFile::size()
{
    if (!m_file)
        return -1;
    // Example: at position 100 in a 4000-byte file, tell gives 100, and seeking to the end gives
    // 4000. seek(100) then restores the position. If restoring fails, -1 is returned, because the
    // position is no longer where the caller left it.
    const std::int64_t here = tell();
    if (here < 0 || !seekToEnd())
        return -1;
    const std::int64_t end = tell();
    return seek(here) ? end : -1;
}

bool BinaryFile::flush()
{
    // A stream that the watch marks unhealthy fails here without being flushed, as after a real
    // write error.
    if (WriteWatch* watch = InstalledWriteWatch(); m_file && watch && !watch->healthy(m_file))
        return false;
    return m_file && std::fflush(m_file) == 0;
}

bool BinaryFile::sync()
{
    // flush has already checked m_file, so fileno only sees an open stream. fsync also stores the
    // file's metadata, unlike the fdatasync of storeData.
    return flush() && ::fsync(::fileno(m_file)) == 0;
}

bool BinaryFile::storeData()
{
    // A file that cannot be synchronised (a pipe) has nothing to store ahead.
    return flush() && (::fdatasync(::fileno(m_file)) == 0 || errno == EINVAL);
}

bool BinaryFile::hasError() const
{
    return !m_file || std::ferror(m_file) != 0;
}

} // namespace qm
