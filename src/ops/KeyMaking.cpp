/*
 * Thin operations behind the key-making commands. They check whether a key is in use, assemble a
 * new key file or extend one, and read a key's statistics. All three are built on the key history,
 * the pad ledger and the file helpers.
 */
#include "ops/KeyMaking.h"

#include "engine/PadFault.h"
#include "files/FileUtil.h"
#include "ops/KeyHistory.h"
#include "ops/PadLedger.h"
#include "platform/FileIdentity.h"
#include "platform/FileKind.h"

namespace qm {

bool KeyInUse(const Settings& settings, const std::string& keyPath)
{
    return KeyHasRecordedUse(keyPath) || IsAnyOfFiles(keyPath, KeyPaths(settings));
}

KeyAssembly AssembleKeyFile(bool extend, const std::string& keyPath, const std::vector<std::string>& entries,
                            RandomParameters generator, const ProgressSink<AssemblyProgress>& progress)
{
    KeyAssembly assembly;
    if (extend) {
        KeyRecord key;
        key.path = keyPath;
        // KeyHalf is asked of a record holding only the path. Any half other than Whole stops the
        // extension before AssembleKey runs, so the agreed middle stays where it is.
        const KeySplit split = KeyHalf(key);
        if (split.half != PadHalf::Whole) {
            // For example, a key split at 500 that is 1001 bytes long gives "500 / 1001".
            assembly.halfFixed = std::to_string(split.middle) + " / " + std::to_string(FileSize(keyPath));
            return assembly;
        }
    }
    assembly.written = AssembleKey(extend, keyPath, entries, generator, progress, &assembly.failure);
    // size is read back from the file only after a write, so a failed assembly leaves it 0.
    if (assembly.written)
        assembly.size = FileSize(keyPath);
    return assembly;
}

bool ReadKeyStatistics(const std::string& keyPath, KeyStatistics& data, KeyStatistics& histogram)
{
    // A file larger than any usable key is no key: refused at once, not read for minutes.
    return KindOf(keyPath) == FileKind::Regular && FileSize(keyPath) <= kPadStartLimit &&
           CollectKeyStatistics(keyPath, data, &histogram);
}

} // namespace qm
