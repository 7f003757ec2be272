#pragma once
// A seam in BinaryFile's writes: a watch installed here sees every file opened and may cut its
// writes short. The programs install none; the tests' fault injection (tests/hooks) does, to
// show what every operation does when the disk fills up in the middle of a write. Without a
// watch a write, flush or close pays one atomic load.

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>

namespace qm {

class WriteWatch {
public:
    virtual ~WriteWatch() = default;
    virtual void opened(std::FILE* file, const std::string& path) = 0;
    virtual void closed(std::FILE* file) = 0;
    // How many of size bytes the file may store now.
    virtual std::size_t allowedWrite(std::FILE* file, std::size_t size) = 0;
    // False when a write of this file has failed, so its buffered data counts as lost.
    virtual bool healthy(std::FILE* file) = 0;
};

// The watch must outlive every file opened while it was installed; nullptr removes it.
void InstallWriteWatch(WriteWatch* watch);

namespace write_watch_detail {
extern std::atomic<WriteWatch*> installed;
} // namespace write_watch_detail

inline WriteWatch* InstalledWriteWatch()
{
    return write_watch_detail::installed.load(std::memory_order_acquire);
}

} // namespace qm
