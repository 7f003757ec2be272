// The user's record of pad positions and the reservation made under its lock: one key reached
// by any path, from any working directory, after any history change, continues where it was;
// without its reservation on the disk nothing may be encrypted.

#include "ops/PadLedger.h"
#include "engine/Authenticated.h"
#include "engine/Encrypt.h"
#include "ops/KeyHistory.h"
#include "ops/PadRecord.h"
#include "ops/PadReservation.h"
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using namespace qm;
namespace fs = std::filesystem;

// Pad bytes reserved per call. Positions below advance in steps of 8192.
constexpr std::int64_t kReserve = 8192;

// Fixture: a 1048576-byte key of 'x' and folders a and b standing for two working directories.
// XDG_STATE_HOME points at a temporary folder for the fixture's lifetime, so the record is made
// there. `state` is declared before `stateHome`, so its path exists when the variable is set.
class KeyReservation : public ::testing::Test {
protected:
    void SetUp() override
    {
        qmtest::writeFile(dir.file("k.pad"), std::string(1 << 20, 'x'));
        fs::create_directory(dir.file("a"));
        fs::create_directory(dir.file("b"));
    }

    // A program started in folder with the key at keyPath made current, as the browse button does.
    Settings startIn(const std::string& folder, const std::string& keyPath)
    {
        Settings settings;
        // Settings come from the folder's own INI file, so each folder has its own stored
        // position, while the record is shared.
        LoadSettings(settings, ini(folder));
        EXPECT_TRUE(UseKeyFile(settings, keyPath));
        return settings;
    }
    std::string ini(const std::string& folder) const { return dir.file(folder + "/quillmark.INI"); }

    // Reads the shared record's position for the file's identity, not its path. IdentifyFile is
    // dereferenced, so the key file must exist. The value is cast to compare with `consumed`.
    std::uint32_t recorded(const std::string& keyPath) const
    {
        PadRecord record;
        EXPECT_NE(LoadPadRecord(PadRecordPath(), record), RecordLoad::Damaged);
        return static_cast<std::uint32_t>(record.positionOf(*IdentifyFile(keyPath)));
    }

    qmtest::TempDir dir;
    qmtest::TempDir state;
    qmtest::ScopedEnv stateHome{"XDG_STATE_HOME", state.path()};
};

TEST_F(KeyReservation, OneKeyByAnyPathContinuesWhereItWas)
{
    ASSERT_EQ(::symlink(dir.file("k.pad").c_str(), dir.file("link.pad").c_str()), 0);
    ASSERT_EQ(::link(dir.file("k.pad").c_str(), dir.file("hard.pad").c_str()), 0);
    struct Use {
        const char* folder;
        std::string path;
    };
    // Five different ways to name the same file, across both folders. Every one must resolve to
    // one identity in the record.
    const Use uses[] = {
        {"a", dir.file("k.pad")},      {"b", dir.file("k.pad")}, // another working directory
        {"a", dir.file("link.pad")},                             // a symbolic link
        {"a", dir.file("hard.pad")},                             // a hard link
        {"b", dir.file("a/../k.pad")},                           // another spelling
        {"a", dir.file("./k.pad")},
    };
    std::uint32_t expected = 0;
    // Each reservation of data size 100 must start where the previous one ended, whichever path or
    // folder is used: 0, 8192, 16384, and so on. After six uses the record holds 49152.
    for (const Use& use : uses) {
        SCOPED_TRACE(use.path);
        Settings settings = startIn(use.folder, use.path);
        const ReserveResult result = ReserveKeyPad(settings, ini(use.folder), settings.keys[0], 100, kReserve);
        ASSERT_EQ(result.status, ReserveStatus::Reserved) << result.failedPath;
        EXPECT_EQ(settings.keys[0].consumed, expected);
        expected += kReserve;
        EXPECT_EQ(recorded(dir.file("k.pad")), expected);
        Settings saved;
        LoadSettings(saved, ini(use.folder));
        EXPECT_EQ(saved.keys[0].consumed, expected) << "the settings file is raised together with the record";
    }
    // The state folder is private to the user (0700) and the record file is readable only by the
    // user (0600).
    struct stat info {};
    ASSERT_EQ(::stat(state.file("quillmark").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(PadRecordPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeyReservation, KeyPushedOutOfTheHistoryContinuesWhereItWas)
{
    Settings settings = startIn("a", dir.file("k.pad"));
    // Reserves 3 × 8192 = 24576 bytes, then makes kMaxKeys other keys current, pushing k.pad out
    // of the settings' key history.
    ASSERT_EQ(ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, 3 * kReserve).status, ReserveStatus::Reserved);
    for (int i = 0; i < static_cast<int>(kMaxKeys); ++i) {
        const std::string other = dir.file("other" + std::to_string(i) + ".pad");
        qmtest::writeFile(other, std::string(100, 'y'));
        ASSERT_TRUE(UseKeyFile(settings, other));
    }
    ASSERT_TRUE(SaveSettings(settings, ini("a")));
    ASSERT_TRUE(UseKeyFile(settings, dir.file("k.pad")));
    EXPECT_EQ(settings.keys[0].consumed, 3 * kReserve) << "shown and checked from the record at once";
    // The settings position is cleared, so only the record can tell the next reservation to start
    // at 24576. It ends at 32768.
    settings.keys[0].consumed = 0;
    ASSERT_EQ(ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, kReserve).status, ReserveStatus::Reserved);
    EXPECT_EQ(settings.keys[0].consumed, 3 * kReserve);
    EXPECT_EQ(recorded(dir.file("k.pad")), 4 * kReserve);
}

TEST_F(KeyReservation, ARecordedPositionIsNeverLowered)
{
    Settings settings = startIn("a", dir.file("k.pad"));
    ASSERT_EQ(ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, 5 * kReserve).status, ReserveStatus::Reserved);
    // A settings file from a backup, or edited by hand, holds a lower position.
    settings.keys[0].consumed = 10;
    fs::remove(ini("a"));
    ASSERT_TRUE(SaveSettings(settings, ini("a")));
    ASSERT_EQ(ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, kReserve).status, ReserveStatus::Reserved);
    EXPECT_EQ(settings.keys[0].consumed, 5 * kReserve);
    EXPECT_EQ(recorded(dir.file("k.pad")), 6 * kReserve);
}

TEST_F(KeyReservation, ShortKeyIsCheckedFromTheRecordedPosition)
{
    Settings settings = startIn("a", dir.file("k.pad"));
    // Leaves 1048576 − 1047576 = 1000 bytes of the key. The second program, started in folder b,
    // sees the record's position, not its own.
    ASSERT_EQ(ReserveKeyPad(settings, ini("b"), settings.keys[0], 0, (1 << 20) - 1000).status, ReserveStatus::Reserved);
    Settings elsewhere = startIn("b", dir.file("k.pad"));
    // With 1000 bytes left, 1001 bytes of data are refused and 1000 are accepted, even though each
    // call reserves 8192. The shortage is judged on the data size.
    EXPECT_EQ(ReserveKeyPad(elsewhere, ini("b"), elsewhere.keys[0], 1001, kReserve).status, ReserveStatus::KeyShort);
    EXPECT_EQ(ReserveKeyPad(elsewhere, ini("b"), elsewhere.keys[0], 1000, kReserve).status, ReserveStatus::Reserved);
}

// Nothing may be encrypted when the reservation does not reach the disk, and what is on the disk
// stays as it was.
TEST_F(KeyReservation, UnsavableReservationIsRefused)
{
    // Each case makes one file or folder unwritable and names the path the result must report for
    // it.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<std::string()> failedPath;
    };
    const std::vector<Case> cases = {
        {"read-only settings file", [&] { fs::permissions(ini("a"), fs::perms::owner_read); },
         [&] { return ini("a"); }},
        {"read-only settings folder",
         [&] { fs::permissions(dir.file("a"), fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { return ini("a"); }},
        {"read-only record", [&] { fs::permissions(PadRecordPath(), fs::perms::owner_read); },
         [&] { return PadRecordPath(); }},
        {"read-only state folder",
         [&] { fs::permissions(state.file("quillmark"), fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { return PadRecordPath(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings = startIn("a", dir.file("k.pad"));
        // A first reservation creates both the settings file and the record, so there is something
        // to make read-only.
        ASSERT_EQ(ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, kReserve).status, ReserveStatus::Reserved);
        const std::uint32_t before = recorded(dir.file("k.pad"));
        c.breakIt();
        if (::geteuid() == 0)
            GTEST_SKIP() << "permissions do not bind root";
        const ReserveResult result = ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, kReserve);
        EXPECT_EQ(result.status, ReserveStatus::NotSaved);
        EXPECT_EQ(result.failedPath, c.failedPath());
        EXPECT_EQ(settings.keys[0].consumed, before) << "the key starts where it was, for nothing";
        // All four permissions are restored on every pass, whichever one was broken, so the next
        // case starts from writable files.
        fs::permissions(dir.file("a"), fs::perms::owner_all);
        fs::permissions(state.file("quillmark"), fs::perms::owner_all);
        fs::permissions(ini("a"), fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(PadRecordPath(), fs::perms::owner_read | fs::perms::owner_write);
        // A failed save may have raised the record but never lowers it. Saved settings never claim
        // more than the record holds.
        EXPECT_GE(recorded(dir.file("k.pad")), before);
        Settings saved;
        LoadSettings(saved, ini("a"));
        EXPECT_LE(saved.keys[0].consumed, recorded(dir.file("k.pad")));
    }
}

TEST_F(KeyReservation, BusyLockAndDamagedRecordRefuse)
{
    Settings settings = startIn("a", dir.file("k.pad"));
    ASSERT_EQ(ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, kReserve).status, ReserveStatus::Reserved);
    {
        // A zero wait takes the lock at once. It is held until the closing brace, while a
        // reservation that waits 50 ms must give up.
        const FileLock other(PadLockPath(), std::chrono::milliseconds(0));
        ASSERT_TRUE(other.held());
        EXPECT_EQ(
            ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, kReserve, std::chrono::milliseconds(50)).status,
            ReserveStatus::LockBusy);
    }
    // The refused reservation left the record at the first reservation's 8192.
    EXPECT_EQ(recorded(dir.file("k.pad")), kReserve);

    // Text with no header line and a cut last line is taken as a damaged record. The reservation
    // is refused and names the record's path.
    qmtest::writeFile(PadRecordPath(), std::string("1 2 - 3 /k.pad\ncut"));
    const ReserveResult result = ReserveKeyPad(settings, ini("a"), settings.keys[0], 0, kReserve);
    EXPECT_EQ(result.status, ReserveStatus::RecordDamaged);
    EXPECT_EQ(result.failedPath, PadRecordPath());
}

// Decryptions recorded together, as a batch of small files does: one save for the group, which
// ends at a message on pad that one before it reads (that one may erase it), and at a refusal.
TEST_F(KeyReservation, DecryptionsRecordedTogetherEndAtSharedPadAndAtARefusal)
{
    KeyRecord key;
    key.path = dir.file("k.pad");
    // Each span starts at `start` and covers 100 bytes. The first consumes its pad (0–99). The
    // third, at 50–149, overlaps it, so the group is recorded only up to the second span.
    const auto span = [](std::uint64_t start, bool consume) { return DecryptionSpan{start, 100, 100, consume, {}}; };
    const std::vector<DecryptionSpan> group{span(0, true), span(20000, false), span(50, false), span(40000, false)};
    const std::vector<DecryptionRecord> records = RecordDecryptions(key, group);
    ASSERT_EQ(records.size(), 2u) << "the third shares pad with the first";
    EXPECT_EQ(records[0].status, ReserveStatus::Reserved);
    EXPECT_EQ(records[1].status, ReserveStatus::Reserved);
    PadRecord record;
    ASSERT_EQ(LoadPadRecord(PadRecordPath(), record), RecordLoad::Loaded);
    // Two ranges: the first span's pad is recorded as Erased because it was consumed, and the
    // second span's range starts at 20000.
    const std::vector<PadRange>& ranges = record.find(*IdentifyFile(key.path))->ranges;
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].use, RangeUse::Erased);
    EXPECT_EQ(ranges[1].start, 20000u);

    // In its own turn the third is refused: its pad went with the first. So is a group it leads,
    // and nothing of that group is recorded.
    const std::vector<DecryptionSpan> rest{span(50, false), span(40000, false)};
    // Led by the span whose pad is now erased, the whole group gets a single PadErased result. The
    // range count below shows nothing was added.
    const std::vector<DecryptionRecord> refused = RecordDecryptions(key, rest);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, ReserveStatus::PadErased);
    ASSERT_EQ(LoadPadRecord(PadRecordPath(), record), RecordLoad::Loaded);
    EXPECT_EQ(record.find(*IdentifyFile(key.path))->ranges.size(), 2u);
}

TEST(PadRecord, TextRoundTripsAndDamageIsRefused)
{
    PadRecord record;
    // The path contains a space, a backslash and a newline, which the text must escape and
    // restore.
    record.raise({1, 2, 3, 4, true}, 100, "/k/a b\\c\nd.pad");
    record.raise({5, 6, 0, 0, false}, 7, "/k/x.pad");
    // The same identity at a lower position keeps 100 but takes the newer path, as the checks
    // after parsing show.
    record.raise({1, 2, 3, 4, true}, 50, "/k/again.pad"); // never lowered
    const std::optional<PadRecord> back = PadRecord::parse(record.text());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->entries().size(), 2u);
    EXPECT_EQ(back->positionOf({1, 2, 3, 4, true}), 100u);
    EXPECT_EQ(back->entries()[0].path, "/k/again.pad");
    EXPECT_EQ(back->positionOf({5, 6, 0, 0, false}), 7u);
    EXPECT_EQ(PadRecord::parse(record.text())->text(), record.text());

    // The record of the last release: its header, then one position a line, exactly.
    const std::string old = "# Quillmark key positions: device inode birth position path. Never lower a position.\n";
    // Version 1 damage: a missing final newline, a bad number, a bad birth field, a bad escape in
    // the path, missing fields, a negative device, a comment line and blank lines. A birth with
    // nine digits after the point is accepted below, while one with no fraction or with ten digits
    // is refused.
    for (const char* damaged :
         {"1 2 - 3 /p", "1 2 - x /p\n", "1 2 3 4 /p\n", "1 2 3.1000000000 4 /p\n", "1 2 - 3 /p\\\n", "1 2 - 3 /p\\t\n",
          "1 2\n", "-1 2 - 3 /p\n", "# comment\n1 2 - 3 /p\n", "\n", "1 2 - 3 /p\n\n"})
        EXPECT_FALSE(PadRecord::parse(old + damaged)) << damaged;
    EXPECT_TRUE(PadRecord::parse(old + "1 2 3.000000001 4 /p q\n"));
    EXPECT_TRUE(PadRecord::parse(old));
}

TEST(PadRecord, IdentityTellsReusedInodesApartAndFollowsMovedDisks)
{
    const FileId key{8, 100, 1700000000, 5, true};
    struct Case {
        const char* name;
        FileId other;
        bool same;
    };
    // A different birth time means the inode was reused, so it is another file. With matching
    // inode and birth time, a different device number still counts as the same file.
    const Case cases[] = {
        {"the same file", key, true},
        {"its inode handed to a new file", {8, 100, 1700000999, 5, true}, false},
        {"another inode", {8, 101, 1700000000, 5, true}, false},
        {"its disk under another device number", {9, 100, 1700000000, 5, true}, true},
        {"no birth time, same device", {8, 100, 0, 0, false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameFileId(key, c.other), c.same) << c.name;
    // Without a birth time the identity falls back to device and inode, so the device must match.
    const FileId plain{8, 100, 0, 0, false};
    EXPECT_TRUE(SameFileId(plain, plain));
    EXPECT_FALSE(SameFileId(plain, {9, 100, 0, 0, false})) << "without a birth time the device must match";
}

} // namespace

namespace {

// A file that grows after its pad was reserved, before it is opened or while it is encrypted: the
// encryption fails and keeps nothing, it reads no pad beyond its reservation, and the next
// program is handed pad after that reservation, never pad this one read.
TEST_F(KeyReservation, FileThatGrowsUsesNoPadBeyondItsReservation)
{
    const std::string input = dir.file("grows.bin");
    const std::string output = dir.file("grows.bin.qmk");
    // Runs 0 and 1 use the plain form and runs 2 and 3 the authenticated form. Even runs grow the
    // file before it is opened, odd runs during encryption. The key position carries across runs
    // through the record.
    for (const int run : {0, 1, 2, 3}) {
        const bool whileEncrypting = run % 2 == 1;
        const bool authenticated = run >= 2;
        SCOPED_TRACE(whileEncrypting ? "grows while encrypted" : "grows before it is opened");
        SCOPED_TRACE(authenticated ? "authenticated form" : "plain form");
        // 3 × 8192 + 100 = 24676 bytes. The reservation is sized for this length before the file
        // grows by 20000.
        qmtest::writeFile(input, std::string(3 * 8192 + 100, 'p'));
        Settings settings = startIn("a", dir.file("k.pad"));
        const std::int64_t size = static_cast<std::int64_t>(fs::file_size(input));
        const std::int64_t padBytes = FilePadReservation(size);
        ASSERT_EQ(ReserveKeyPad(settings, ini("a"), settings.keys[0], size, padBytes).status, ReserveStatus::Reserved);
        KeyRecord& key = settings.keys[0];
        const std::uint32_t start = key.consumed;
        const auto grow = [&] { std::ofstream(input, std::ios::app) << std::string(20000, 'q'); };
        if (!whileEncrypting)
            grow();
        bool grown = !whileEncrypting;
        // Appends only on the first progress call, so the file grows once after encryption has
        // begun.
        const BlockProgress progress = [&](std::int64_t, std::int64_t) {
            if (!grown)
                grow();
            grown = true;
            return false;
        };
        PadFault fault;
        AuthFailure auth;
        EXPECT_FALSE(authenticated ? EncryptFileAuthenticated(Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                                              input, output, key, progress, &auth, size)
                                   : EncryptFile(Direction::Encrypt, false, "pw", qm::kBuiltInParameters, input, output,
                                                 key, progress, &fault, size));
        // The authenticated form reports its pad fault inside AuthFailure, so it is copied out and
        // one set of checks serves both forms.
        if (authenticated)
            fault = auth.pad;
        EXPECT_EQ(fault.kind, PadFault::Kind::InputGrew);
        EXPECT_FALSE(fs::exists(output)) << "nothing of it is kept";
        EXPECT_LE(key.consumed, start + padBytes) << "no pad read beyond the reservation";

        // Another program, from another folder, starts after the reservation.
        Settings other = startIn("b", dir.file("k.pad"));
        // A program in folder b reserves after the failed encryption and must get pad past the
        // whole earlier reservation, none of the pad the failed run may have read.
        ASSERT_EQ(ReserveKeyPad(other, ini("b"), other.keys[0], 100, 100).status, ReserveStatus::Reserved);
        EXPECT_GE(other.keys[0].consumed, start + padBytes);
    }
}

} // namespace
