#pragma once
// An output file that appears under its name only once it is complete.
//
// The data goes to a new temporary file beside the target (created exclusively, owner-only),
// which commit() forces to the disk and renames over the target name. Until then an existing
// file of that name is untouched, and a symbolic link planted at the name is replaced, never
// followed. Whatever is not committed (a failure, a cancel, an early return) is removed when the
// object goes, so a half-written output never lies under the target's name.

#include "platform/BinaryFile.h"

#include <string>

namespace qm {

class SafeOutput {
public:
    SafeOutput() = default;
    explicit SafeOutput(const std::string& targetPath) { open(targetPath); }
    ~SafeOutput() { discard(); }
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    // Creates the temporary file in the target's folder; false when that folder takes no new file
    // or the name is held by anything but a file or a symbolic link (a device, pipe, socket, folder).
    bool open(const std::string& targetPath);
    bool isOpen() const { return m_file.isOpen(); }
    BinaryFile& file() { return m_file; }
    const std::string& temporaryPath() const { return m_temporary; }

    // Closes, syncs and renames the temporary over the target, then syncs the folder. False when
    // any step failed; the temporary is gone then and the target as it was, except when only the
    // folder's sync failed: the output is in place then, but not known to be on the disk.
    bool commit();
    // Removes the temporary unless it was committed.
    void discard();

private:
    BinaryFile m_file;
    std::string m_target;
    std::string m_temporary; // empty once committed or discarded
};

// Removes what killed runs left beside targetPath: files "NAME.qmtmp-PID-N" for exactly this
// target's name, plain files of this user whose process no longer runs. SafeOutput::open calls
// it before it writes; returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& targetPath);

// The folder part of a path ("." when it has none).
std::string DirectoryOf(const std::string& path);

// Forces a folder's entries to the disk: a new or renamed name is durable only then.
bool SyncDirectory(const std::string& directory);

// Writes bytes as the whole new content of path through a SafeOutput.
bool WriteFileSafely(const std::string& path, const void* data, std::size_t size);

} // namespace qm
