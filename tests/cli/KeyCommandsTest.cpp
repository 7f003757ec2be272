// keys, use-key, the key generator commands and the generator test.

#include "cli/CliTestSupport.h"
#include "ops/KeyFingerprint.h"

#include "engine/Random.h"
#include "keygen/EliminateRepetitions.h"
#include "keygen/KeyStatistics.h"
#include "keygen/MixKey.h"
#include "keygen/StatisticsText.h"
#include "ops/KeyHistory.h"

#include <filesystem>

namespace qmtest {
namespace {

using KeyCommandsTest = CliTest;

// Gives the bytes that an "rnd:seed:count" source is expected to add: count values below 256,
// drawn with the built-in parameters from a state that starts at seed.
std::vector<std::uint8_t> RandomRun(std::uint32_t seed, std::size_t count)
{
    qm::RandomState state = seed;
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(qm::RandomBelow(state, 256, qm::kBuiltInParameters));
    return bytes;
}

// Appends b to a copy of a, to build the expected key from its sources in order.
std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(KeyCommandsTest, KeyBuiltFromFileAndRunServesAnEncryption)
{
    const auto source = SampleBytes(3000, 6);
    writeFile(path("source.bin"), source);
    CliResult result = cli({"key", "create", "k.pad", "file:source.bin", "rnd:7:100"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 3000 bytes from the file plus 100 from the run give 3100.
    EXPECT_EQ(result.out, "k.pad: 3100 bytes\n");
    // The key is the file's bytes followed by the run's bytes, in the order the sources were
    // named.
    EXPECT_EQ(readFile(path("k.pad")), Joined(source, RandomRun(7, 100)));
    // The run's numbers are the new defaults, as the desktop program's dialog keeps them.
    EXPECT_EQ(savedSettings().RndSeed, 7u);
    EXPECT_EQ(savedSettings().RndNum, 100u);

    // An existing key file is replaced only on request; extending takes the defaults.
    result = cli({"key", "create", "k.pad", "rnd:1:10"});
    // Running create on an existing key without --force fails, and the error names the option.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("--force"), std::string::npos) << result.err;
    // The empty seed in "rnd::50" takes the saved seed 7, so the 50 bytes are the first 50 of the
    // same run that create used.
    result = cli({"key", "extend", "k.pad", "rnd::50"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(path("k.pad")), Joined(Joined(source, RandomRun(7, 100)), RandomRun(7, 50)));
    // Extending a key that does not exist fails and must not create the file.
    EXPECT_EQ(cli({"key", "extend", "nothing.pad", "rnd:1:10"}).exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(path("nothing.pad")));

    ASSERT_EQ(cli({"use-key", "k.pad"}).exitCode, 0);
    // The password comes from the file pw. The cipher text arrives on standard output and is fed
    // back to text-decrypt.
    result = cli({"text-encrypt", "--password-file", "pw"}, "secret");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(cli({"text-decrypt", "--password-file", "pw"}, result.out).out, "secret");
}

// A folder gives its files that match the settings' mask, in name order, subfolders after.
TEST_F(KeyCommandsTest, FolderSourceTakesTheMatchingFiles)
{
    std::filesystem::create_directories(path("src/sub"));
    const auto a = SampleBytes(10, 1);
    const auto c = SampleBytes(20, 2);
    writeFile(path("src/a.bin"), a);
    writeFile(path("src/b.txt"), SampleBytes(30, 3));
    writeFile(path("src/sub/c.bin"), c);
    // The mask *.bin leaves out b.txt, and sub/c.bin comes after the files directly in src.
    writeFile(path("quillmark.INI"), std::string("[Quillmark]\r\nDragDropFileMask=*.bin\r\n"));
    const CliResult result = cli({"key", "create", "k.pad", "file:src"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(path("k.pad")), Joined(a, c));
}

TEST_F(KeyCommandsTest, KeyHistoryListsAsTheKeyBoxAndKeepsPositions)
{
    useNewKey(4096, "a.pad");
    // "twelve bytes" is 12 bytes long, so the first key's consumed position becomes 12.
    ASSERT_EQ(cli({"text-encrypt", "--password-file", "pw"}, "twelve bytes").exitCode, 0);
    useNewKey(8192, "b.pad");
    // Choosing a.pad again puts it first in the key list, ahead of b.pad, which was chosen later.
    CliResult result = cli({"use-key", "a.pad"});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    qm::Settings saved = savedSettings();
    ASSERT_EQ(saved.keyCount, 2);
    EXPECT_EQ(saved.keys[0].path, path("a.pad"));
    EXPECT_EQ(saved.keys[0].consumed, 12u);
    // The library builds labels from the saved settings, and these are the same text the CLI must
    // print.
    const std::vector<std::string> labels =
        qm::MeasureKeyLabels(saved, [](qm::Str, const std::string&) { return std::string(); }); // no half: no note
    // use-key prints only the label of the chosen key.
    EXPECT_EQ(result.out, labels[0] + "\n");
    // Each line ends in the key's fingerprint, the name of its bytes.
    const auto fingerprint = [&](const std::string& name) {
        return " - fingerprint " + qm::FormatFingerprint(*qm::DigestOfFile(path(name)));
    };
    // keys prints every entry in list order, each label followed by its fingerprint.
    EXPECT_EQ(cli({"keys"}).out, labels[0] + fingerprint("a.pad") + "\n" + labels[1] + fingerprint("b.pad") + "\n");

    result = cli({"use-key", "missing.pad"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("missing.pad"), std::string::npos);
    // A failed use-key leaves the key list as it was.
    EXPECT_EQ(savedSettings().keyCount, 2);
}

TEST_F(KeyCommandsTest, ReadOnlyKeyWarnsOnlyWhenKeyBytesAreToBeErased)
{
    writeFile(path("f.txt"), std::string("text"));
    // With no key chosen yet, encryption fails before it touches the file.
    CliResult result = cli({"encrypt", "--password-file", "pw", "f.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no key file chosen yet"), std::string::npos) << result.err;

    writeFile(path("k.pad"), SampleBytes(100, 9));
    // owner_read alone makes the key file read-only, even for its owner.
    std::filesystem::permissions(path("k.pad"), std::filesystem::perms::owner_read);
    for (const int consume : {0, 1}) {
        SCOPED_TRACE(consume);
        writeFile(path("quillmark.INI"), "[Quillmark]\r\nConsumeKey=" + std::to_string(consume) + "\r\n");
        result = cli({"use-key", "k.pad"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The read-only warning appears only with ConsumeKey=1, when used pad bytes would be
        // erased. The " - rd)" mark in the label appears either way.
        EXPECT_EQ(result.err.find("is read-only") != std::string::npos, consume == 1) << result.err;
        EXPECT_NE(result.out.find(" - rd)"), std::string::npos) << result.out;
    }
}

// Mixing and normalizing give the library's bytes, and the parameters and the advanced seed
// are kept in the settings file.
TEST_F(KeyCommandsTest, MixAndNormalizeKeepTheirParametersAndSeed)
{
    const auto key = SampleBytes(20000, 7);
    writeFile(path("k.pad"), key);
    writeFile(path("expected.pad"), key);

    // The library's MixKey runs on a copy from seed 5 to give the expected bytes. The state it
    // leaves behind is the seed the settings must hold afterwards.
    qm::RandomState state = 5;
    ASSERT_TRUE(qm::MixKey(path("expected.pad"), 2, 1000, 300, state, qm::kBuiltInParameters, {}));
    CliResult result =
        cli({"key", "mix", "k.pad", "--passes", "2", "--window", "1000", "--exchanges", "300", "--seed", "5"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The CLI's mix must match the library's result byte for byte.
    EXPECT_EQ(readFile(path("k.pad")), readFile(path("expected.pad")));
    qm::Settings saved = savedSettings();
    EXPECT_EQ(saved.MixNumPass, 2u);
    EXPECT_EQ(saved.MixWindowSize, 1000u);
    EXPECT_EQ(saved.MixNumExchg, 300u);
    EXPECT_EQ(saved.RndSeed, state);

    // Normalizing continues from the saved seed.
    ASSERT_TRUE(qm::EliminateRepetitions(path("expected.pad"), 1000, state, qm::kBuiltInParameters, {}));
    result = cli({"key", "normalize", "k.pad", "--window", "1000"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(path("k.pad")), readFile(path("expected.pad")));
    saved = savedSettings();
    EXPECT_EQ(saved.RepLimWindowSize, 1000u);
    EXPECT_EQ(saved.RndSeed, state);

    // Mixing a missing key fails, and the error names the file.
    result = cli({"key", "mix", "missing.pad"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("missing.pad"), std::string::npos);
}

// A key used in part (under any spelling) is neither mixed nor normalized.
TEST_F(KeyCommandsTest, PartlyUsedKeyIsNeitherMixedNorNormalized)
{
    useNewKey(40000);
    // Encrypting "secret" spends 6 pad bytes, which is why the error reports position 6.
    ASSERT_EQ(cli({"text-encrypt", "--password-file", "pw"}, "secret").exitCode, 0);
    const auto pad = readFile(path("k.pad"));
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"key", "mix", "k.pad"}, std::vector<std::string>{"key", "normalize", "./k.pad"}}) {
        const CliResult result = cli(command);
        EXPECT_EQ(result.exitCode, 1) << command[1];
        EXPECT_NE(result.err.find("is partly used (position 6): mixing or normalizing would move used bytes"),
                  std::string::npos)
            << result.err;
        // A refused command leaves the key's bytes as they were.
        EXPECT_EQ(readFile(path("k.pad")), pad);
    }
}

// The user's record of positions counts too: a settings file that never saw the key (another
// working directory) does not make a used key look fresh.
TEST_F(KeyCommandsTest, KeyUsedFromAnotherFolderIsNotMixed)
{
    useNewKey(40000);
    ASSERT_EQ(cli({"text-encrypt", "--password-file", "pw"}, "secret").exitCode, 0);
    const auto pad = readFile(path("k.pad"));
    std::filesystem::create_directories(path("elsewhere"));
    // RunCli in "elsewhere" reads that folder's own settings, which hold no record of the key. The
    // refusal must therefore come from the user's record of positions.
    const CliResult result = RunCli(path("elsewhere"), {"key", "mix", "../k.pad"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("is partly used (position 6)"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(path("k.pad")), pad);
}

// The key file as its own source is refused and left whole; a folder holding it gives its other
// files.
TEST_F(KeyCommandsTest, KeyIsNeverItsOwnSource)
{
    const auto pad = SampleBytes(5000, 4);
    const auto a = SampleBytes(10, 1);
    std::filesystem::create_directories(path("src"));
    writeFile(path("src/a.bin"), a);
    writeFile(path("k.pad"), pad);
    // The hard link gives the key a second name inside src, and that name must also be recognized
    // as the key itself.
    std::filesystem::create_hard_link(path("k.pad"), path("src/k.bin"));
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"key", "create", "--force", "k.pad", "file:k.pad"},
          std::vector<std::string>{"key", "extend", "k.pad", "file:./k.pad"},
          std::vector<std::string>{"key", "extend", "k.pad", "file:src/k.bin"}}) {
        const CliResult result = cli(command);
        EXPECT_EQ(result.exitCode, 1) << command.back();
        EXPECT_NE(result.err.find("is the key file itself"), std::string::npos) << result.err;
        // Each refused command leaves the key file whole.
        EXPECT_EQ(readFile(path("k.pad")), pad) << command.back();
    }
    // Extending from the folder takes a.bin and skips k.bin, the key's other name, so the key
    // grows by exactly a.
    const CliResult result = cli({"key", "extend", "k.pad", "file:src"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(path("k.pad")), Joined(pad, a));
}

TEST_F(KeyCommandsTest, StatisticsPrintBothTexts)
{
    writeFile(path("k.pad"), SampleBytes(10000, 8));
    qm::KeyStatistics data;
    qm::KeyStatistics histogram;
    // The library's statistics of the same file, collected with a histogram, give the expected
    // text.
    ASSERT_TRUE(qm::CollectKeyStatistics(path("k.pad"), data, &histogram));
    const CliResult result = cli({"key", "stats", "k.pad"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The output is the data statistics, then the histogram statistics, then a fingerprint line.
    EXPECT_EQ(result.out, qm::FormatDataStatistics(data) + qm::FormatHistogramStatistics(histogram) +
                              "Fingerprint: " + qm::FormatFingerprint(*qm::DigestOfFile(path("k.pad"))) + "\n");
    EXPECT_EQ(cli({"key", "stats", "missing.pad"}).exitCode, 1);
}

// A generator that never reaches every value runs until interrupted, then shows its last report.
TEST_F(KeyCommandsTest, GeneratorTestStopsOnInterrupt)
{
    // These RndMul and RndAdd values give a generator whose test never ends on its own.
    writeFile(path("quillmark.INI"), std::string("[Quillmark]\r\nRndMul=1\r\nRndAdd=0\r\n"));
    CliRun run{{"generator-test"}, {}};
    // SIGINT arrives after 1000 ms, and it is the only thing that ends this run.
    run.interruptSignal = SIGINT;
    run.interruptAfterMs = 1000;
    const CliResult result = RunCli(folder(), run);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // The last report counts 1 value seen. Exit code 1 and "interrupted" on stderr show that the
    // interrupt ended the run.
    EXPECT_NE(result.out.find("nBits = 1 of 16777216"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("interrupted"), std::string::npos);
}

} // namespace
} // namespace qmtest
