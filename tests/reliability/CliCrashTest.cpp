// Sudden death of quillmark-cli in the middle of a batch: the settings file already holds the key
// position past the file being written, so no later run hands out its pad again.

#ifdef QUILLMARK_CLI

#include "app/Settings.h"
#include "engine/Encrypt.h"
#include "ops/PadLedger.h"
#include "ops/PadReservation.h"
#include "platform/FileIdentity.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

pid_t StartCli(const std::string& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), QUILLMARK_CLI);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

int WaitExit(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uintmax_t SizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// The temporary file that an output is written to before it takes its name, or "" when none.
std::string TemporaryBeside(const std::string& output)
{
    const std::string prefix = fs::path(output).filename().string() + ".qmtmp-";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(output).parent_path(), error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return entry.path().string();
    return {};
}

TEST(CliCrash, KilledWhileWritingTheSecondFileKeepsBothReservations)
{
    qmtest::TempDir dir;
    constexpr std::size_t kFirst = 100000;
    constexpr std::size_t kSecond = 48u << 20; // long enough to be caught in the middle
    qmtest::writeFile(dir.file("k.pad"), qmtest::Pattern(64u << 20, 1));
    qmtest::writeFile(dir.file("pw"), std::string("crash test\n"));
    qmtest::writeFile(dir.file("a.bin"), qmtest::Pattern(kFirst, 2));
    qmtest::writeFile(dir.file("b.bin"), qmtest::Pattern(kSecond, 3));
    ASSERT_EQ(WaitExit(StartCli(dir.path(), {"use-key", "k.pad"})), 0);

    const pid_t child = StartCli(dir.path(), {"encrypt", "--password-file", "pw", "a.bin", "b.bin"});
    const std::string secondOutput = dir.file("b.bin.qmk");
    bool caught = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < deadline;) {
        // The output grows under a temporary name beside its own until it is complete.
        if (SizeOf(TemporaryBeside(secondOutput)) > 0) {
            ::kill(child, SIGKILL);
            caught = true;
            break;
        }
        if (::waitpid(child, nullptr, WNOHANG) == child)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    int status = 0;
    if (caught)
        ::waitpid(child, &status, 0);
    ASSERT_TRUE(caught && WIFSIGNALED(status)) << "the batch ended before its second file was being written";
    ASSERT_FALSE(fs::exists(secondOutput)) << "the second file was complete before the kill";

    qm::Settings settings;
    qm::LoadSettings(settings, dir.file("quillmark.INI"));
    ASSERT_GE(settings.keyCount, 1);
    const std::uint32_t afterFirst = qm::ReservedConsumed(0, qm::FilePadReservation(kFirst));
    EXPECT_EQ(settings.keys[0].consumed, qm::ReservedConsumed(afterFirst, qm::FilePadReservation(kSecond)));
    EXPECT_EQ(qmtest::readFile(dir.file("b.bin")).size(), kSecond);
}

// Every file of the folder whose name holds part and that has at least size bytes: the outputs
// that got as far, finished or under their temporary names.
std::vector<std::string> OutputsBegun(const std::string& folder, const std::string& part, std::uintmax_t size)
{
    std::vector<std::string> begun;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos && SizeOf(entry.path().string()) >= size)
            begun.push_back(entry.path().string());
    }
    return begun;
}

// Kills child with SIGKILL as soon as reached() is true; false when it ended before.
bool KilledAfter(pid_t child, const std::function<bool()>& reached)
{
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < deadline;) {
        if (reached()) {
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            return WIFSIGNALED(status);
        }
        if (::waitpid(child, nullptr, WNOHANG) == child)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// The entry of the key k.pad of folder in the record.
qm::PadRecordEntry RecordedEntry(const qmtest::TempDir& dir)
{
    qm::PadRecord record;
    EXPECT_EQ(qm::LoadPadRecord(qm::PadRecordPath(), record), qm::RecordLoad::Loaded);
    const std::optional<qm::FileId> id = qm::IdentifyFile(dir.file("k.pad"));
    const qm::PadRecordEntry* entry = id ? record.find(*id) : nullptr;
    EXPECT_NE(entry, nullptr);
    return entry ? *entry : qm::PadRecordEntry{};
}

// Small files have their pad reserved a few at a time. Killed at any moment, every output begun
// (complete or under its temporary name) starts on a range that the record held, and the
// settings file reaches past it: none was encrypted on pad that the next run could hand out.
TEST(CliCrash, KilledAmongSmallFilesLeavesNoneOnUnsavedPad)
{
    constexpr std::size_t kFiles = 40;
    constexpr std::size_t kSize = 20000;
    const std::uint64_t reservation = qm::FilePadReservation(kSize);
    for (const std::size_t killAfter : {1u, 6u, 23u}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " outputs");
        qmtest::TempDir dir;
        qmtest::writeFile(dir.file("k.pad"), qmtest::Pattern(4u << 20, 1));
        qmtest::writeFile(dir.file("pw"), std::string("crash test\n"));
        std::vector<std::string> args{"encrypt", "--jobs", "1", "--password-file", "pw"};
        for (std::size_t i = 0; i < kFiles; ++i) {
            qmtest::writeFile(dir.file("f" + std::to_string(i)), qmtest::Pattern(kSize, static_cast<unsigned>(i)));
            args.push_back("f" + std::to_string(i));
        }
        ASSERT_EQ(WaitExit(StartCli(dir.path(), {"use-key", "k.pad"})), 0);

        ASSERT_TRUE(KilledAfter(StartCli(dir.path(), args), [&] {
            return OutputsBegun(dir.path(), ".qmk", 4).size() >= killAfter;
        })) << "the batch ended before it was killed";

        qm::Settings settings;
        qm::LoadSettings(settings, dir.file("quillmark.INI"));
        ASSERT_GE(settings.keyCount, 1);
        const qm::PadRecordEntry entry = RecordedEntry(dir);
        const std::vector<std::string> begun = OutputsBegun(dir.path(), ".qmk", 4);
        ASSERT_GE(begun.size(), killAfter);
        for (const std::string& output : begun) {
            const qmtest::Bytes bytes = qmtest::readFile(output);
            const std::uint64_t start = qm::HeaderKeyOffset("crash test", qm::kBuiltInParameters, bytes.data());
            const bool onRecord = std::any_of(entry.ranges.begin(), entry.ranges.end(), [&](const qm::PadRange& r) {
                return r.use == qm::RangeUse::Encrypted && r.start == start && r.end >= start + reservation;
            });
            EXPECT_TRUE(onRecord) << output << " starts at " << start << ", on no range on record";
            EXPECT_GE(settings.keys[0].consumed, start + reservation) << output;
        }
    }
}

// Small decryptions have their ranges recorded a few at a time. Killed at any moment, every
// output begun (complete or under its temporary name) reads a message whose range the record
// held as decrypted: no reply can be encrypted on the pad it read.
TEST(CliCrash, KilledAmongSmallDecryptionsLeavesNoneOffTheRecord)
{
    constexpr std::size_t kFiles = 40;
    constexpr std::size_t kSize = 20000;
    for (const std::size_t killAfter : {1u, 6u, 23u}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " outputs");
        qmtest::TempDir dir;
        qmtest::writeFile(dir.file("k.pad"), qmtest::Pattern(4u << 20, 1));
        qmtest::writeFile(dir.file("pw"), std::string("crash test\n"));
        std::vector<std::string> encrypt{"encrypt", "--password-file", "pw"};
        std::vector<std::string> decrypt{"decrypt", "--jobs", "1", "--password-file", "pw"};
        for (std::size_t i = 0; i < kFiles; ++i) {
            qmtest::writeFile(dir.file("f" + std::to_string(i)), qmtest::Pattern(kSize, static_cast<unsigned>(i)));
            encrypt.push_back("f" + std::to_string(i));
            decrypt.push_back("f" + std::to_string(i) + ".qmk");
        }
        ASSERT_EQ(WaitExit(StartCli(dir.path(), {"use-key", "k.pad"})), 0);
        ASSERT_EQ(WaitExit(StartCli(dir.path(), encrypt)), 0);

        // An output's temporary appears before its run reads pad.
        ASSERT_TRUE(KilledAfter(StartCli(dir.path(), decrypt), [&] {
            return OutputsBegun(dir.path(), "~f", 0).size() >= killAfter;
        })) << "the batch ended before it was killed";

        const qm::PadRecordEntry entry = RecordedEntry(dir);
        const std::vector<std::string> begun = OutputsBegun(dir.path(), "~f", 0);
        ASSERT_GE(begun.size(), killAfter);
        for (const std::string& output : begun) {
            std::string source = fs::path(output).filename().string().substr(1);
            source = dir.file(source.substr(0, source.find(".qmtmp-")) + ".qmk");
            const qmtest::Bytes bytes = qmtest::readFile(source);
            ASSERT_GE(bytes.size(), 4u) << source;
            const std::uint64_t start = qm::HeaderKeyOffset("crash test", qm::kBuiltInParameters, bytes.data());
            const bool onRecord = std::any_of(entry.ranges.begin(), entry.ranges.end(), [&](const qm::PadRange& r) {
                return r.use == qm::RangeUse::Decrypted && r.start == start && r.end >= start + kSize;
            });
            EXPECT_TRUE(onRecord) << output << " reads at " << start << ", on no decrypted range on record";
        }
    }
}

} // namespace

#endif
