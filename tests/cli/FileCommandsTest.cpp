// encrypt, decrypt, encode, decode and selftest run as a user runs them.

#include "cli/CliTestSupport.h"

#include "armor/Ascii6File.h"
#include "engine/Encrypt.h"

#include <filesystem>

namespace qmtest {
namespace {

using FileCommandsTest = CliTest;

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Cipher files of the command line decrypt through the very calls the desktop program makes,
// with the password turned into the same bytes; and the command line decrypts them again.
TEST_F(FileCommandsTest, RoundTripInBothFormsAgreesWithTheLibrary)
{
    useNewKey(1 << 16);
    const auto plain = SampleBytes(20000, 1); // spans three cipher blocks
    for (const bool armor : {false, true}) {
        SCOPED_TRACE(armor ? "armored" : "binary");
        writeFile(path("doc.bin"), plain);
        const std::string cipherName = armor ? "doc.bin.asc" : "doc.bin.qmk";
        std::vector<std::string> args{"encrypt", "--password-file", "pw", "doc.bin"};
        if (armor)
            args.insert(args.begin() + 1, "--armor");
        CliResult result = cli(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, cipherName + "\n");

        qm::KeyRecord key = libraryKey();
        std::string binary = path(cipherName);
        if (armor) {
            binary = path("unwrapped");
            ASSERT_TRUE(qm::Ascii6DecodeFile(path(cipherName), binary));
        }
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, kPasswordWin1252, qm::kBuiltInParameters, binary,
                                    path("library.out"), key));
        EXPECT_EQ(readFile(path("library.out")), plain);

        std::filesystem::remove(path("doc.bin"));
        args[0] = "decrypt";
        args.back() = cipherName;
        result = cli(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "~doc.bin\n");
        EXPECT_EQ(readFile(path("~doc.bin")), plain);
    }
}

// Every encryption's key position reaches the settings file at once, exactly where the
// library left it.
TEST_F(FileCommandsTest, SettingsFileRecordsTheAdvancedPosition)
{
    useNewKey(1 << 16);
    writeFile(path("a.bin"), SampleBytes(10000, 2));
    qm::KeyRecord expected = libraryKey();
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, kPasswordWin1252, qm::kBuiltInParameters, path("a.bin"),
                                path("library.qmk"), expected));
    ASSERT_GT(expected.consumed, 0u);

    const CliResult result = cli({"encrypt", "--password-file", "pw", "a.bin"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const qm::Settings saved = savedSettings();
    ASSERT_EQ(saved.keyCount, 1);
    EXPECT_EQ(saved.keys[0].path, path("k.pad"));
    EXPECT_EQ(saved.keys[0].consumed, expected.consumed);
    EXPECT_EQ(readFile(path("a.bin.qmk")), readFile(path("library.qmk")));
}

TEST_F(FileCommandsTest, FileThatDoesNotFitTheKeyIsRefused)
{
    struct Case {
        std::size_t fileSize;
        int exitCode;
    };
    for (const Case c : {Case{100, 0}, Case{101, 1}}) {
        SCOPED_TRACE(c.fileSize);
        useNewKey(100, "small" + std::to_string(c.fileSize) + ".pad");
        const auto plain = SampleBytes(c.fileSize, 3);
        writeFile(path("f.bin"), plain);
        std::filesystem::remove(path("f.bin.qmk"));
        const CliResult result = cli({"encrypt", "--delete", "--password-file", "pw", "f.bin"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.exitCode == 0)
            continue;
        EXPECT_NE(result.err.find("not enough unused key"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(Exists(path("f.bin.qmk")));
        EXPECT_EQ(readFile(path("f.bin")), plain);
        EXPECT_EQ(savedSettings().keys[0].consumed, 0u);
    }
}

TEST_F(FileCommandsTest, FailedFileIsNamedAndTheOthersAreDoneAndDeleted)
{
    useNewKey(1 << 16);
    writeFile(path("a.txt"), std::string("first"));
    writeFile(path("b.txt"), std::string("second"));
    const CliResult result = cli({"encrypt", "--delete", "--password-file", "pw", "a.txt", "missing.txt", "b.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "a.txt.qmk\nb.txt.qmk\n");
    EXPECT_NE(result.err.find("missing.txt: cannot read it"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(path("a.txt")));
    EXPECT_FALSE(Exists(path("b.txt")));

    const CliResult back = cli({"decrypt", "--password-file", "pw", "a.txt.qmk", "b.txt.qmk"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(readFile(path("~a.txt")), (std::vector<std::uint8_t>{'f', 'i', 'r', 's', 't'}));
}

TEST_F(FileCommandsTest, ConversionsRoundTripWithoutKey)
{
    const auto bytes = SampleBytes(3001, 4);
    writeFile(path("data.bin"), bytes);
    CliResult result = cli({"encode", "data.bin"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "data.bin.asc\n");
    result = cli({"decode", "data.bin.asc", "nothing.asc"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "~data.bin\n");
    EXPECT_NE(result.err.find("nothing.asc"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(path("~data.bin")), bytes);
}

// Spent pad (a run of 0xFF, as consumption leaves it) is never used: where an encryption would
// start in it, the encryption starts after it; where the engine meets it inside a long file, the
// file is refused with the position, and nothing is printed as written.
TEST_F(FileCommandsTest, SpentKeyIsSkippedOrRefusedWithItsPosition)
{
    auto pad = SampleBytes(64 * 1024, 9);
    std::fill(pad.begin(), pad.begin() + 30000, 0xFF);
    writeFile(path("k.pad"), pad);
    ASSERT_EQ(cli({"use-key", "k.pad"}).exitCode, 0);
    CliResult result = cli({"text-encrypt", "--password-file", "pw"}, std::string(2000, 'x'));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(cli({"text-decrypt", "--password-file", "pw"}, result.out).out, std::string(2000, 'x'));
    EXPECT_NE(cli({"keys"}).out.find("k.pad (31.2 KB / 64.0 KB"), std::string::npos) << cli({"keys"}).out;

    auto longPad = SampleBytes(3 << 20, 9);
    std::fill(longPad.begin() + (2 << 20), longPad.begin() + (2 << 20) + 100, 0xFF);
    writeFile(path("long.pad"), longPad);
    ASSERT_EQ(cli({"use-key", "long.pad"}).exitCode, 0);
    writeFile(path("a.bin"), SampleBytes(5 << 19, 5));
    result = cli({"encrypt", "--password-file", "pw", "a.bin"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("a.bin: the key is spent from position 2097152 on"), std::string::npos) << result.err;
}

TEST_F(FileCommandsTest, SelfTestReportsPassAndFailure)
{
    useNewKey(1 << 18); // two runs of four encryptions of a.bin
    writeFile(path("a.bin"), SampleBytes(5000, 5));
    writeFile(path("empty"), std::string());
    CliResult result = cli({"selftest", "--password-file", "pw", "a.bin", "empty"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Test passed.\n");

    result = cli({"selftest", "--password-file", "pw", "a.bin", "missing"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("missing: cannot read it"), std::string::npos) << result.err;
}

// Ctrl-C inside a long file stops it there: no output, the source and the files after it left
// alone, and the pad reserved for the file stays reserved.
TEST_F(FileCommandsTest, InterruptInsideAFileLeavesNoOutput)
{
    constexpr std::size_t kSize = 16u << 20; // takes the engine well over a tenth of a second
    useNewKey(kSize + (1 << 16));
    const auto plain = SampleBytes(kSize, 6);
    writeFile(path("big.bin"), plain);
    writeFile(path("next.bin"), std::string("next"));

    CliRun run{{"encrypt", "--delete", "--jobs", "1", "--password-file", "pw", "big.bin", "next.bin"}, {}};
    run.interruptSignal = SIGINT;
    run.interruptAfterMs = 5000;
    run.interruptOnceNamed = path("big.bin.qmk"); // the encryption has begun: its temporary is there
    const CliResult result = RunCli(folder(), run);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(path("big.bin.qmk")));
    EXPECT_FALSE(Exists(path("next.bin.qmk")));
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("big.bin.qmk")) << "a temporary was left";
    EXPECT_EQ(readFile(path("big.bin")), plain);
    EXPECT_TRUE(Exists(path("next.bin")));
    const std::uint32_t reserved = (kSize / 8192 + 1) * 8192;
    EXPECT_EQ(savedSettings().keys[0].consumed, reserved);
}

// Side by side, Ctrl-C stops every file in work: none leaves an output, every source stays, and
// both reservations stay; the file waiting for a worker is left alone.
TEST_F(FileCommandsTest, InterruptSideBySideStopsEveryFileInWork)
{
    constexpr std::size_t kSize = 16u << 20;
    useNewKey(3 * kSize);
    const auto first = SampleBytes(kSize, 6);
    const auto second = SampleBytes(kSize, 7);
    writeFile(path("big1.bin"), first);
    writeFile(path("big2.bin"), second);
    writeFile(path("next.bin"), std::string("next"));

    CliRun run{{"encrypt", "--delete", "--jobs", "2", "--password-file", "pw", "big1.bin", "big2.bin", "next.bin"}, {}};
    run.interruptSignal = SIGINT;
    run.interruptAfterMs = 5000;
    run.interruptOnceNamed = path("big2.bin.qmk"); // the second has begun, the first runs on
    const CliResult result = RunCli(folder(), run);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("interrupted; the files in progress left no output"), std::string::npos) << result.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        EXPECT_EQ(entry.path().filename().string().find(".qmk"), std::string::npos) << entry.path();
    EXPECT_EQ(readFile(path("big1.bin")), first);
    EXPECT_EQ(readFile(path("big2.bin")), second);
    EXPECT_TRUE(Exists(path("next.bin")));
    const std::uint32_t reserved = (kSize / 8192 + 1) * 8192;
    EXPECT_EQ(savedSettings().keys[0].consumed, 2 * reserved);
    // Each stopped file is named with its own cost.
    for (const char* name : {"big1.bin", "big2.bin"})
        EXPECT_NE(result.err.find("'" + std::string(name) + "' was stopped: " + std::to_string(reserved) + " bytes"),
                  std::string::npos)
            << result.err;
}

// --jobs 1 works one file after the other, exactly as the library encrypts each file from where
// the one before it ended; side by side gives the same bytes.
TEST_F(FileCommandsTest, JobsGiveTheBytesOfOneFileAfterTheOther)
{
    const std::vector<std::size_t> sizes = {20000, 0, 100, 70000, 8192};
    const auto pad = SampleBytes(1 << 20, 98);
    writeFile(path("one.pad"), pad);
    writeFile(path("two.pad"), pad);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        names.push_back("f" + std::to_string(i));
        writeFile(path(names.back()), SampleBytes(sizes[i], static_cast<unsigned>(i)));
    }
    const auto encrypt = [&](const std::string& key, const std::string& jobs) {
        ASSERT_EQ(cli({"use-key", key}).exitCode, 0);
        std::vector<std::string> args = {"encrypt", "--jobs", jobs, "--password-file", "pw"};
        args.insert(args.end(), names.begin(), names.end());
        const CliResult result = cli(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::string listed;
        for (const std::string& name : names)
            listed += name + ".qmk\n";
        EXPECT_EQ(result.out, listed) << "in the files' order";
    };

    encrypt("one.pad", "1");
    qm::KeyRecord key = libraryKey("one.pad");
    std::vector<std::vector<std::uint8_t>> outputs;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        outputs.push_back(readFile(path(name + ".qmk")));
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, kPasswordWin1252, qm::kBuiltInParameters, path(name),
                                    path("library.qmk"), key));
        EXPECT_EQ(outputs.back(), readFile(path("library.qmk")));
        std::filesystem::remove(path(name + ".qmk"));
    }

    encrypt("two.pad", "2");
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(readFile(path(names[i] + ".qmk")), outputs[i]) << names[i];
    EXPECT_EQ(savedSettings().keys[0].consumed, key.consumed);

    for (const char* jobs : {"0", "x", "257"}) {
        const CliResult result = cli({"encode", "--jobs", jobs, "f0"});
        EXPECT_EQ(result.exitCode, 2) << jobs;
        EXPECT_NE(result.err.find("--jobs needs a whole number"), std::string::npos) << result.err;
    }
}

} // namespace
} // namespace qmtest
