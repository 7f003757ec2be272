// The write-fault hook itself: writes past the budget fail, the failed file's flush and close
// fail, other files and disarmed runs are untouched.

#include "hooks/FaultInjection.h"
#include "platform/BinaryFile.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

namespace {

using qm::BinaryFile;
using qmtest::readFile;

TEST(FaultInjection, WritesStopAtTheBudgetAndTheFileStaysFailed)
{
    qmtest::TempDir dir;
    const auto data = qmtest::Pattern(100, 1);
    {
        const qm::ScopedWriteFault fault({.bytesBeforeFailure = 30, .pathContains = "victim"});
        BinaryFile victim(dir.file("victim"), BinaryFile::Mode::Create);
        BinaryFile bystander(dir.file("other"), BinaryFile::Mode::Create);
        EXPECT_EQ(victim.write(data.data(), 20), 20u);
        EXPECT_EQ(victim.write(data.data() + 20, 20), 10u);
        EXPECT_EQ(victim.write(data.data() + 40, 1), 0u);
        EXPECT_FALSE(victim.flush());
        EXPECT_FALSE(victim.close());
        EXPECT_EQ(bystander.write(data.data(), data.size()), data.size());
        EXPECT_TRUE(bystander.close());
        EXPECT_EQ(qm::WriteFaultHits(), 2);
    }
    EXPECT_EQ(readFile(dir.file("victim")), qmtest::Bytes(data.begin(), data.begin() + 30));
    EXPECT_EQ(readFile(dir.file("other")), data);

    // Disarmed, the same file writes in full again.
    BinaryFile again(dir.file("victim"), BinaryFile::Mode::Create);
    EXPECT_EQ(again.write(data.data(), data.size()), data.size());
    EXPECT_TRUE(again.close());
}

TEST(FaultInjection, FullDiskShowsAsAFailedClose)
{
    // Buffered writes are accepted; the loss shows when the buffer reaches the device.
    BinaryFile full("/dev/full", BinaryFile::Mode::Update);
    ASSERT_TRUE(full.isOpen());
    const auto data = qmtest::Pattern(100, 2);
    full.write(data.data(), data.size());
    EXPECT_FALSE(full.close());
}

} // namespace
