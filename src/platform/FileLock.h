#pragma once
// An exclusive lock on a file shared by every process of the user (flock), waited for a while.

#include <chrono>
#include <string>

namespace qm {

class FileLock {
public:
    enum class Outcome { Held, Busy, Unavailable };

    // Creates path (owner-only) when missing and takes its lock, trying again until wait has
    // passed. Busy: another process held it all that time; Unavailable: the file could not be
    // opened or created.
    FileLock(const std::string& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    Outcome outcome() const { return m_outcome; }
    bool held() const { return m_outcome == Outcome::Held; }

private:
    int m_fd = -1;
    Outcome m_outcome = Outcome::Unavailable;
};

} // namespace qm
