// The file batches with several workers: the same pad ranges and bytes as one worker gives, a
// stop that ends every file in work without output, and a failure's question that holds the
// batch until it is answered.

#include "armor/Ascii6File.h"
#include "engine/Encrypt.h"
#include "files/BatchFixture.h"
#include "files/ConvertBatch.h"
#include "files/CryptFileArmored.h"
#include "files/KeyOffsetCheck.h"
#include "ops/CryptBatch.h"
#include "ops/FakeLedgerBatchUi.h"
#include "ops/PadReservation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

using namespace qm;
using qmtest::BatchFixture;
using qmtest::Bytes;
using qmtest::FakeLedgerBatchUi;
using qmtest::readFile;

// Password given to every batch run through the fake UI and used again to read each cipher's span
// back from its header.
constexpr char kPassword[] = "Geheim 123";
// Under the thread checker every byte costs about ten times as much: files of an eighth of the
// size last as long, which is all the stop and failure cases need of their size.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kSlowdown = 8;
#else
constexpr std::size_t kSlowdown = 1;
#endif
constexpr std::int32_t kJobs = 3; // more workers than this machine may have cores: they still share

// Fixed suffixes and prefix let tests name the outputs in advance: "f0" encrypts to "f0.qmk" or
// "f0.asc", and a decrypted or decoded output is "~f0" in the same folder; Jobs is the worker
// count under test.
BatchSettings Settings(std::int32_t jobs)
{
    BatchSettings settings;
    settings.CipherSuffix = ".qmk";
    settings.AsciiSuffix = ".asc";
    settings.DecodePrefix = "~";
    settings.Jobs = jobs;
    return settings;
}

class ParallelBatch : public BatchFixture {
protected:
    // Fills the fake UI's file list and password and runs the crypt batch on the fixture key,
    // passing the fake for both interfaces RunCryptBatch takes; callers then read m_key.consumed
    // to see how far the run moved the key position.
    void run(CryptCommand command, const BatchSettings& settings, FakeLedgerBatchUi& ui,
             const std::vector<std::string>& files)
    {
        ui.files = files;
        ui.password = kPassword;
        RunCryptBatch(CryptCommandTable(command), settings, m_key, ui, ui);
    }
};

// ---- the same ranges and bytes as one worker, in every form ----

struct FormCase {
    // Suffix of the generated test name.
    const char* name;
    // Picks the armored commands and the ".asc" suffix instead of the binary ones and ".qmk".
    bool ascii6;
    // Copied into BatchSettings::Authenticate; decryption then expects one verified file per file
    // written, and none when off.
    bool authenticate;
};

// Parameterized by FormCase, so each of the four instantiated forms runs the same comparison of
// one worker against several.
class ParallelBatchForms : public ParallelBatch, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ParallelBatchForms, RangesInTheBatchsOrderSameBytesAsOneWorkerAndEveryOutputDecrypts)
{
    const FormCase& c = GetParam();
    // A 2 MiB key covers the eight files below, whose sizes add up to about 318000 bytes.
    useKey(2 << 20);
    const Bytes pad = readFile(m_key.path);
    // Sizes include empty, one byte and 8192, each file seeded with i + 1 so no two share content;
    // the list order is the batch order that the pad ranges must follow.
    const std::vector<std::size_t> sizes = {70000, 0, 100, 9000, 200000, 1, 8192, 30000};
    std::vector<std::string> plains;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        plains.push_back(makeFile("f" + std::to_string(i), sizes[i], static_cast<unsigned>(i + 1)));
    const std::string suffix = c.ascii6 ? ".asc" : ".qmk";
    const CryptCommand encrypt = c.ascii6 ? CryptCommand::EncryptFilesAscii6 : CryptCommand::EncryptFiles;
    const CryptCommand decrypt = c.ascii6 ? CryptCommand::DecryptFilesAscii6 : CryptCommand::DecryptFiles;

    // One worker, the key left whole: the reference.
    BatchSettings one = Settings(1);
    // The single-worker run leaves ConsumeKey at its default and restores nothing, so its outputs
    // and final position form the reference.
    one.Authenticate = c.authenticate;
    FakeLedgerBatchUi first;
    run(encrypt, one, first, plains);
    // Key position after the reference run; the parallel run, started again from 0, must end at
    // exactly this value.
    const std::uint32_t oneEnd = m_key.consumed;
    std::vector<Bytes> reference;
    for (const std::string& plain : plains)
        reference.push_back(readFile(plain + suffix));

    // Side by side from the same start, erasing the pad it uses.
    m_key.consumed = 0;
    // Jobs and ConsumeKey are the only changes from the reference settings, so any byte difference
    // in the outputs comes from running side by side; m_key.consumed was reset to 0 just above.
    BatchSettings many = one;
    many.Jobs = kJobs;
    // Makes the workers erase the pad they use, which is checked below against the snapshot taken
    // before any run.
    many.ConsumeKey = 1;
    FakeLedgerBatchUi encrypting;
    run(encrypt, many, encrypting, plains);
    EXPECT_FALSE(encrypting.cancelled());
    // Reservations are compared as a sequence, so workers finishing in another order must still
    // reserve in the order of the file list.
    EXPECT_EQ(encrypting.reservations, first.reservations) << "reserved in the batch's order";
    EXPECT_EQ(m_key.consumed, oneEnd);

    // Expected start of each file's range: 0 for f0, then the previous start plus
    // FilePadReservation of the previous file's size, so the ranges are contiguous and never
    // overlap.
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < plains.size(); ++i) {
        SCOPED_TRACE(plains[i]);
        const std::string cipher = plains[i] + suffix;
        EXPECT_EQ(readFile(cipher), reference[i]);
        // Reads the pad offset back from the written cipher, which needs the password and the
        // armored flag to parse it.
        const std::optional<CipherSpan> span = ReadCipherSpan(kPassword, qm::kBuiltInParameters, cipher, c.ascii6);
        ASSERT_TRUE(span);
        EXPECT_EQ(span->offset, next) << "each range starts where the one before it ends";
        next += static_cast<std::uint32_t>(FilePadReservation(static_cast<std::int64_t>(sizes[i])));
    }
    // Workers erased their disjoint ranges of the one key file, and nothing else of it.
    const Bytes erased = readFile(m_key.path);
    // Erasing overwrites in place, so the key file keeps its length.
    ASSERT_EQ(erased.size(), pad.size());
    // Everything before the reference end position must be 0xFF and everything after it must equal
    // the original pad byte for byte.
    const std::size_t used = oneEnd;
    EXPECT_TRUE(std::all_of(erased.begin(), erased.begin() + static_cast<std::ptrdiff_t>(used),
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::equal(erased.begin() + static_cast<std::ptrdiff_t>(used), erased.end(),
                           pad.begin() + static_cast<std::ptrdiff_t>(used)));

    // Decrypted side by side, from the pad as it was.
    qmtest::writeFile(m_key.path, pad);
    // The pad was restored from the snapshot just above, because the encrypting run erased the
    // ranges these ciphers need.
    std::vector<std::string> ciphers;
    for (const std::string& plain : plains) {
        ciphers.push_back(plain + suffix);
        // The plain files are kept as ".orig" for the comparison below; decrypted outputs go to
        // "~f<i>".
        std::filesystem::rename(plain, plain + ".orig");
    }
    FakeLedgerBatchUi decrypting;
    run(decrypt, many, decrypting, ciphers);
    EXPECT_FALSE(decrypting.cancelled());
    ASSERT_EQ(decrypting.summaries.size(), 1u);
    EXPECT_EQ(decrypting.summaries[0].written, static_cast<int>(plains.size()));
    // Every file counts as verified when authentication is on, and none when it is off.
    EXPECT_EQ(decrypting.summaries[0].verified, c.authenticate ? static_cast<int>(plains.size()) : 0);
    EXPECT_TRUE(decrypting.questions.empty());
    for (std::size_t i = 0; i < plains.size(); ++i)
        EXPECT_EQ(readFile(file("~f" + std::to_string(i))), readFile(plains[i] + ".orig")) << plains[i];
    // No worker may leave a temporary file behind after a run without failures.
    EXPECT_TRUE(temporaryLeftovers().empty());
}

// Four forms: binary or armored, each with authentication off and on; the name field becomes the
// test name.
INSTANTIATE_TEST_SUITE_P(Forms, ParallelBatchForms,
                         ::testing::Values(FormCase{"Binary", false, false}, FormCase{"Ascii6", true, false},
                                           FormCase{"BinaryAuthenticated", false, true},
                                           FormCase{"Ascii6Authenticated", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parallel ToAscii6 output must match a single-file Ascii6EncodeFile byte for byte, and the
// parallel decode must give back each original.
TEST_F(ParallelBatch, ConversionsSideBySideGiveTheSameFiles)
{
    std::vector<std::string> plains;
    for (std::size_t i = 0; i < 6; ++i)
        plains.push_back(makeFile("p" + std::to_string(i), i * 40000 + 3, static_cast<unsigned>(i + 1)));
    FakeLedgerBatchUi encoding;
    encoding.files = plains;
    RunConvertBatch(ConvertDirection::ToAscii6, Settings(kJobs), encoding);
    EXPECT_FALSE(encoding.cancelled());
    std::vector<std::string> texts;
    for (const std::string& plain : plains) {
        ASSERT_TRUE(Ascii6EncodeFile(plain, plain + ".one"));
        EXPECT_EQ(readFile(plain + ".asc"), readFile(plain + ".one")) << plain;
        texts.push_back(plain + ".asc");
    }
    FakeLedgerBatchUi decoding;
    decoding.files = texts;
    RunConvertBatch(ConvertDirection::FromAscii6, Settings(kJobs), decoding);
    for (std::size_t i = 0; i < plains.size(); ++i)
        EXPECT_EQ(readFile(file("~p" + std::to_string(i))), readFile(plains[i])) << plains[i];
}

// ---- a stop while two large files are in work ----

enum class Kind { Encrypt, DecryptArmored, Encode };

class ParallelBatchStop : public ParallelBatch, public ::testing::WithParamInterface<Kind> {};

TEST_P(ParallelBatchStop, EndsEveryFileInWorkWithoutOutputKeepingSourcesAndReservations)
{
    const Kind kind = GetParam();
    // Large enough that neither file ends before the progress window is looked at (a tenth of
    // a second in); the conversion is the fastest.
    const std::size_t kSize = (kind == Kind::Encode ? 96u << 20 : 24u << 20) / kSlowdown;
    // Without the thread checker the files are 96 MiB for conversion and 24 MiB otherwise, and
    // under it 12 MiB and 3 MiB; the key is three times the file size.
    useKey(3 * kSize);
    std::vector<std::string> inputs, outputs;
    for (const char* name : {"a", "b"}) {
        // The first letter's character code is the seed, so "a" and "b" differ.
        const std::string plain = makeFile(name, kSize, name[0]);
        if (kind == Kind::DecryptArmored) {
            // A copy of the key record prepares the armored inputs, so nothing done to it during
            // preparation reaches m_key, from which the batch itself starts.
            KeyRecord scratch = m_key;
            ASSERT_TRUE(CryptFileArmored(Direction::Encrypt, false, kPassword, qm::kBuiltInParameters, plain,
                                         plain + ".asc", scratch));
            inputs.push_back(plain + ".asc");
            outputs.push_back(file(std::string("~") + name));
        } else {
            inputs.push_back(plain);
            outputs.push_back(plain + (kind == Kind::Encrypt ? ".qmk" : ".asc"));
        }
    }
    inputs.push_back(makeFile("c", 100, 3)); // waits for a worker that never comes free
    outputs.push_back(inputs.back() + (kind == Kind::Encrypt ? ".qmk" : ".asc"));
    std::vector<Bytes> sources;
    for (const std::string& input : inputs)
        sources.push_back(readFile(input));

    // Two workers: "a" and "b" take both, so "c" can only wait.
    BatchSettings settings = Settings(2);
    // With deletion asked for and answered yes, a surviving source shows that a stopped file never
    // reaches deletion.
    settings.DeleteafterOperation = 1;
    FakeLedgerBatchUi ui;
    ui.answers = {true}; // delete the sources: none may go
    // The fake UI stops the batch once progress reaches this share of the work.
    ui.cancelAtShare = 0.2;
    if (kind == Kind::Encode) {
        ui.files = inputs;
        RunConvertBatch(ConvertDirection::ToAscii6, settings, ui);
    } else {
        run(kind == Kind::Encrypt ? CryptCommand::EncryptFiles : CryptCommand::DecryptFilesAscii6, settings, ui,
            inputs);
    }

    EXPECT_TRUE(ui.cancelled());
    ASSERT_FALSE(ui.inWork.empty());
    // The last snapshot of files in work must hold both large files, which shows the stop came
    // while both were running.
    EXPECT_EQ(ui.inWork.back(), (std::vector<std::string>{inputs[0], inputs[1]})) << "both files shown in work";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]);
        EXPECT_FALSE(std::filesystem::exists(outputs[i]));
        // Each source, the waiting "c" included, is unchanged byte for byte.
        EXPECT_EQ(readFile(inputs[i]), sources[i]);
    }
    EXPECT_TRUE(ui.failures.empty() && ui.warnings.empty());
    // Apart from the deletion question, no question may come from a stopped file.
    EXPECT_TRUE(ui.questions.size() == 1u) << "only the deletion question";
    EXPECT_TRUE(temporaryLeftovers().empty());
    // A directory scan for ".qmtmp" names catches temporaries that temporaryLeftovers might not.
    for (const auto& entry : std::filesystem::directory_iterator(file("")))
        EXPECT_EQ(entry.path().filename().string().find(".qmtmp"), std::string::npos) << "a temporary was left";
    ASSERT_EQ(ui.summaries.size(), 1u);
    EXPECT_EQ(ui.summaries[0].written, 0);
    // Each stopped file is named with its own cost.
    ASSERT_EQ(ui.summaries[0].stopped.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ui.summaries[0].stopped[i].path, inputs[i]);
        // Only encryption reserves pad, so a stopped decryption or conversion is reported with a
        // cost of 0.
        EXPECT_EQ(ui.summaries[0].stopped[i].pad, kind == Kind::Encrypt ? FilePadReservation(kSize) : 0);
    }
    if (kind == Kind::Encrypt) {
        EXPECT_EQ(ui.reservations.size(), 2u) << "the third file never started";
        // The stop gives no pad back: both reservations stay in the key position.
        EXPECT_EQ(m_key.consumed, 2 * FilePadReservation(kSize)) << "both reservations kept";
    }
}

// The instantiation's name lambda maps each Kind to a readable test name.
INSTANTIATE_TEST_SUITE_P(Kinds, ParallelBatchStop, ::testing::Values(Kind::Encrypt, Kind::DecryptArmored, Kind::Encode),
                         [](const auto& info) {
                             return std::string(info.param == Kind::Encrypt          ? "Encrypt"
                                                : info.param == Kind::DecryptArmored ? "DecryptArmored"
                                                                                     : "Encode");
                         });

// ---- a failed file's question ----

struct FailureCase {
    // Answer the fake UI gives to the failure's question.
    const char* name;
    bool goOn;
    // Whether "a", "b", "c" and "d" should each end with a ".qmk" output.
    std::array<bool, 4> outputs;
    // Only compared with "#10051": the batch must end cancelled exactly when the case carries that
    // value.
    const char* status;
};

class ParallelBatchFailure : public ParallelBatch, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ParallelBatchFailure, ItsQuestionComesOnceAndTheBatchGoesOnOrStopsAsAnswered)
{
    const FailureCase& c = GetParam();
    // A 16 MiB key, enough for all four files.
    useKey(16 << 20);
    // The first file is long, so the second fails while it runs; nothing may start meanwhile.
    const std::vector<std::string> paths = {makeFile("a", (8 << 20) / kSlowdown, 1), makeFile("b", 100, 2),
                                            makeFile("c", 100, 3), makeFile("d", 100, 4)};
    // Making a file unreadable can fail when permissions do not bind the running user; the test is
    // then skipped, not failed.
    if (!makeUnreadable(paths[1]))
        GTEST_SKIP() << "file permissions do not bind this user";
    FakeLedgerBatchUi ui;
    ui.answers = {c.goOn};
    // Two workers: "a" runs long while "b" fails at once, which would free a worker for "c" unless
    // the question holds it.
    run(CryptCommand::EncryptFiles, Settings(2), ui, paths);

    // Exactly one question, naming "b", however many workers see the failure.
    EXPECT_EQ(ui.questions, std::vector<std::string>{"#10054(" + paths[1] + ")"});
    EXPECT_EQ(ui.cancelled(), std::string(c.status) == "#10051");
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(std::filesystem::exists(paths[i] + ".qmk"), c.outputs[i]) << paths[i];
    // After a no only "a" and "b" reserved, so "c" did not reserve while the question was open.
    EXPECT_EQ(ui.reservations.size(), c.goOn ? 4u : 2u) << "no file started before the answer";
}

INSTANTIATE_TEST_SUITE_P(Answers, ParallelBatchFailure,
                         ::testing::Values(FailureCase{"Yes", true, {true, false, true, true}, "#10043"},
                                           FailureCase{"No", false, {true, false, false, false}, "#10051"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
