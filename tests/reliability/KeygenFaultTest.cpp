// Key generation steps that hit a failing write: each reports the failure, the sources stay, and
// the key file keeps its length (mixing and elimination rewrite in place) or holds only a prefix
// of what assembly would have written.

#include "hooks/FaultInjection.h"
#include "keygen/AssembleKey.h"
#include "keygen/EliminateRepetitions.h"
#include "keygen/MixKey.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

namespace {

using qmtest::Bytes;
using qmtest::readFile;

// Holds when prefix is no longer than whole and matches its leading bytes; an empty prefix always
// holds, which the zero budget relies on.
bool StartsWith(const Bytes& whole, const Bytes& prefix)
{
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

TEST(KeygenFault, AssemblyReportsTheFailureAndKeepsWhatWasWritten)
{
    qmtest::TempDir dir;
    const Bytes source = qmtest::Pattern(20000, 9);
    qmtest::writeFile(dir.file("source"), source);
    // The reference run and every failing run use these same entries, so a partial key can be
    // checked against the bytes the full run produced.
    const std::vector<std::string> entries = {"rnd: 7 10000", "file: " + dir.file("source")};
    // Unhindered reference run: whole is what a complete assembly writes for these entries.
    ASSERT_TRUE(qm::AssembleKey(false, dir.file("whole.key"), entries, qm::kBuiltInParameters, {}));
    const Bytes whole = readFile(dir.file("whole.key"));

    // Each budget has to lie below the full key's length, or the run would not fail.
    for (const std::int64_t budget : {0, 5000, 10000, 25000}) {
        SCOPED_TRACE(budget);
        bool ok = true;
        {
            const qm::ScopedWriteFault fault({.bytesBeforeFailure = budget, .pathContains = "new.key"});
            ok = qm::AssembleKey(false, dir.file("new.key"), entries, qm::kBuiltInParameters, {});
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(readFile(dir.file("source")), source);
        const Bytes written = readFile(dir.file("new.key"));
        // The failed run leaves exactly the budget's bytes in the file: what was written is
        // neither removed nor padded.
        EXPECT_EQ(written.size(), static_cast<std::size_t>(budget));
        // The stored bytes match the reference from its start, so nothing wrong was written before
        // the failure.
        EXPECT_TRUE(StartsWith(whole, written));
    }

    // Extending: the key's earlier bytes are never touched.
    const Bytes existing = qmtest::Pattern(3000, 11);
    qmtest::writeFile(dir.file("old.key"), existing);
    {
        const qm::ScopedWriteFault fault({.bytesBeforeFailure = 100, .pathContains = "old.key"});
        // The first argument set to true appends to old.key instead of starting it afresh.
        EXPECT_FALSE(qm::AssembleKey(true, dir.file("old.key"), entries, qm::kBuiltInParameters, {}));
    }
    const Bytes extended = readFile(dir.file("old.key"));
    // The 3000 existing bytes plus the 100 the budget let through give 3100.
    EXPECT_EQ(extended.size(), existing.size() + 100);
    EXPECT_TRUE(StartsWith(extended, existing));
}

TEST(KeygenFault, InPlaceStepsReportTheFailureAndKeepTheLength)
{
    // Each call gets a new RandomState of 1, so every budget starts the step from the same state.
    const auto mix = [](const std::string& path) {
        qm::RandomState state = 1;
        return qm::MixKey(path, 2, 4096, 500, state, qm::kBuiltInParameters, {});
    };
    const auto eliminate = [](const std::string& path) {
        qm::RandomState state = 1;
        return qm::EliminateRepetitions(path, 255, state, qm::kBuiltInParameters, {});
    };
    // Both steps share one signature, so a single loop runs them against every budget.
    const std::pair<const char*, std::function<bool(const std::string&)>> steps[] = {{"mix", mix},
                                                                                     {"eliminate", eliminate}};
    for (const auto& [name, step] : steps) {
        for (const std::int64_t budget : {0, 3000, 20000}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(budget));
            qmtest::TempDir dir;
            const std::string key = dir.file("pad.key");
            // A new 30000-byte key for each case, so no failed step changes the next case's input.
            qmtest::writeFile(key, qmtest::Pattern(30000, 13));
            bool ok = true;
            {
                const qm::ScopedWriteFault fault({.bytesBeforeFailure = budget, .pathContains = "pad.key"});
                ok = step(key);
                // Checked while the fault is still armed: the hook must really have refused a
                // write, so the failure comes from the disk and not from something else.
                EXPECT_GT(qm::WriteFaultHits(), 0);
            }
            EXPECT_FALSE(ok);
            // Both steps rewrite the key in place, so even a failed run leaves it at 30000 bytes.
            EXPECT_EQ(readFile(key).size(), 30000u);
        }
    }
}

} // namespace
