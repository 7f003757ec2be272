/*
 * Tests RunConvertBatch, which turns chosen files into six-bit text or back, driven through a
 * scripted FakeBatchUi. Each test makes files in the BatchFixture folder, scripts the file list
 * and the yes/no answers, runs one batch, and then checks the recorded dialogs, questions and
 * summary along with the files on disk. The parameterised cases turn deletion on and make one file
 * fail, or make each output name equal its input. The last test links an output name to a key file
 * and checks that the key survives.
 */
#include "files/ConvertBatch.h"

#include "armor/Ascii6File.h"
#include "files/BatchFixture.h"
#include "files/FakeBatchUi.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qm;
using qmtest::BatchFixture;
using qmtest::Bytes;
using qmtest::FakeBatchUi;
using qmtest::readFile;

// Builds settings with fixed suffixes and a "~" decode prefix; passing an empty asciiSuffix makes
// each output name equal its input.
BatchSettings ConvertSettings(bool deleteAfterOperation, const std::string& asciiSuffix = ".asc")
{
    BatchSettings settings;
    settings.CipherSuffix = ".qmk";
    settings.AsciiSuffix = asciiSuffix;
    settings.DecodePrefix = "~";
    settings.DeleteafterOperation = deleteAfterOperation ? 1 : 0;
    return settings;
}

class ConvertBatchTest : public BatchFixture {};

TEST_F(ConvertBatchTest, EncodesAndDecodesEveryChosenFile)
{
    // One 3001-byte file and one empty file, so the empty case runs through both directions.
    const std::vector<std::string> plains = {makeFile("a.bin", 3001, 1), makeFile("b", 0, 2)};
    const std::vector<Bytes> originals = {readFile(plains[0]), readFile(plains[1])};

    FakeBatchUi encoding;
    encoding.files = plains;
    RunConvertBatch(ConvertDirection::ToAscii6, ConvertSettings(false), encoding);
    ASSERT_EQ(encoding.fileDialogs.size(), 1u);
    EXPECT_EQ(encoding.fileDialogs[0].kind, BatchKind::Encode);
    // FakeBatchUi renders the description as "#<id>", and MakeSuffixFilter wraps it around the
    // mask; the empty-looking encode suffix yields the "*.*" mask.
    EXPECT_EQ(encoding.fileDialogs[0].filter, "#11119 (*.*)|*.*|");
    EXPECT_EQ(encoding.fileDialogs[0].initialName, "*.*");
    // The 3000 whole bytes give 4000 characters and the last byte gives 2, so 4002 characters; at
    // 40 characters a line that is 101 lines, each ending in CR LF.
    EXPECT_EQ(readFile(file("a.bin.asc")).size(), 4002u + 2u * 101u); // 101 lines with CR LF
    EXPECT_TRUE(readFile(file("b.asc")).empty());

    FakeBatchUi decoding;
    // Decoding takes the encoder's outputs; each result drops ".asc" and gets the "~" prefix, e.g.
    // "a.bin.asc" becomes "~a.bin".
    decoding.files = std::vector<std::string>{file("a.bin.asc"), file("b.asc")};
    RunConvertBatch(ConvertDirection::FromAscii6, ConvertSettings(false), decoding);
    ASSERT_EQ(decoding.fileDialogs.size(), 1u);
    EXPECT_EQ(decoding.fileDialogs[0].kind, BatchKind::Decode);
    EXPECT_EQ(decoding.fileDialogs[0].filter, "#10058 (*.asc)|*.asc|");
    EXPECT_EQ(decoding.fileDialogs[0].initialName, "*.asc");
    EXPECT_EQ(readFile(file("~a.bin")), originals[0]);
    EXPECT_EQ(readFile(file("~b")), originals[1]);

    EXPECT_EQ(encoding.batches, std::vector<BatchKind>{BatchKind::Encode});
    EXPECT_EQ(encoding.started, plains);
    EXPECT_EQ(decoding.batches, std::vector<BatchKind>{BatchKind::Decode});
    EXPECT_EQ(decoding.started, (std::vector<std::string>{file("a.bin.asc"), file("b.asc")}));
    for (const FakeBatchUi* ui : {&encoding, &decoding}) {
        EXPECT_TRUE(ui->questions.empty()); // deletion is off
        EXPECT_EQ(ui->passwordDialogs, 0);
        ASSERT_EQ(ui->summaries.size(), 1u);
        EXPECT_TRUE(ui->summaries[0].started);
        EXPECT_FALSE(ui->summaries[0].cancelled);
        // Both files count as written, the empty one included.
        EXPECT_EQ(ui->summaries[0].written, 2);
        EXPECT_TRUE(ui->failures.empty());
    }
    EXPECT_TRUE(exists("a.bin") && exists("a.bin.asc"));
}

struct ConvertStopCase {
    const char* name;
    std::string asciiSuffix;
    bool unreadableFirst;
    // Answers for the failure questions only; the test puts a yes to the deletion question in
    // front of them.
    std::deque<bool> answersAfterDeletion;
    // Indexes into paths of the files whose failure message must be asked, in order.
    std::vector<int> prompted;
    std::array<bool, 2> sources; // source a, b still there
    std::array<bool, 2> outputs; // output a, b written (suffix not empty)
};

class ConvertBatchStops : public BatchFixture, public ::testing::WithParamInterface<ConvertStopCase> {};

TEST_P(ConvertBatchStops, AsksAfterEveryFailureAndDeletesOnlyConvertedSources)
{
    const ConvertStopCase& c = GetParam();
    const std::vector<std::string> paths = {makeFile("a", 10, 1), makeFile("b", 10, 2)};
    const std::vector<Bytes> originals = {readFile(paths[0]), readFile(paths[1])};
    // On systems where permissions do not hold for the running user, the failing case cannot be
    // set up, so the test is skipped.
    if (c.unreadableFirst && !makeUnreadable(paths[0]))
        GTEST_SKIP() << "file permissions do not bind this user";

    FakeBatchUi ui;
    ui.files = paths;
    ui.answers = c.answersAfterDeletion;
    // The deletion question comes first, before any file is converted, so its answer heads the
    // queue.
    ui.answers.push_front(true);
    RunConvertBatch(ConvertDirection::ToAscii6, ConvertSettings(true, c.asciiSuffix), ui);

    std::vector<std::string> expected = {"delete(2)"};
    for (int i : c.prompted)
        expected.push_back("#10054(" + paths[static_cast<std::size_t>(i)] + ")");
    EXPECT_EQ(ui.questions, expected);
    EXPECT_EQ(ui.summaries.size(), 1u);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(std::filesystem::exists(paths[i]), c.sources[i]);
        // An unreadable source cannot be read back for comparison, so only its existence is
        // checked.
        if (c.sources[i] && !(c.unreadableFirst && i == 0)) {
            EXPECT_EQ(readFile(paths[i]), originals[i]);
        }
        // With an empty suffix the output would be the source itself, so there is no separate
        // output to inspect.
        if (!c.asciiSuffix.empty()) {
            EXPECT_EQ(!readFile(paths[i] + c.asciiSuffix).empty(), c.outputs[i]);
        }
    }
}

// Traces: with a failing first file and a yes, b is converted and deleted while a stays unwritten;
// a no stops before b, so both sources stay and no output exists; with an empty suffix both files
// fail, each is asked, and both stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertBatchStops,
    ::testing::Values(
        ConvertStopCase{"FailingFileThenContinue", ".asc", true, {true}, {0}, {true, false}, {false, true}},
        ConvertStopCase{"FailingFileThenStop", ".asc", true, {false}, {0}, {true, true}, {false, false}},
        ConvertStopCase{"OutputWouldBeInput", "", false, {true, true}, {0, 1}, {true, true}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertBatchTest, OutputOverAKeyFileIsRefused)
{
    const std::string key = makeFile("k.pad", 3000, 4);
    const Bytes pad = readFile(key);
    BatchSettings settings = ConvertSettings(false);
    // The key list starts with a path that does not exist, so the key being protected is not the
    // first entry.
    settings.keyPaths = {file("elsewhere.pad"), key};
    const std::pair<ConvertDirection, std::string> cases[] = {{ConvertDirection::ToAscii6, "a.bin"},
                                                              {ConvertDirection::FromAscii6, "b.asc"}};
    for (const auto& [direction, name] : cases) {
        const std::string input = makeFile(name, 100);
        const std::string output = direction == ConvertDirection::ToAscii6 ? input + ".asc" : file("~b");
        std::filesystem::remove(output);
        // Makes the output name a second name for the key file, so writing the output would change
        // the pad.
        std::filesystem::create_hard_link(key, output);
        FakeBatchUi ui;
        ui.files = std::vector<std::string>{input};
        RunConvertBatch(direction, settings, ui);
        // The refusal is asked as a failure question for the input, and nothing reaches the key.
        EXPECT_EQ(ui.questions, std::vector<std::string>{"#10054(" + input + ")"}) << name;
        EXPECT_EQ(readFile(key), pad) << name;
    }
}

} // namespace
