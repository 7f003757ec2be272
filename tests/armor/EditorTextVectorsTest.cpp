/*
 * Checks the codec against known answers from engine.json: each encryptBuffer entry's cipher
 * bytes, given as hex, must encode to the stored editor text, and that text must decode back to
 * them.
 */
#include "armor/Ascii6Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

std::vector<std::uint8_t> fromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    // Digits are read in pairs; a trailing odd digit is ignored, and a non-hex pair makes stoi
    // throw.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

// The editor's cipher text is the laid-out ASCII-6-bit text of the encrypted buffer.
TEST(Ascii6EditorText, MatchesKnownAnswers)
{
    std::ifstream in(QUILLMARK_TEST_DATA "/engine.json");
    ASSERT_TRUE(in) << "missing engine.json";
    const nlohmann::json vectors = nlohmann::json::parse(in);
    // An empty list would let the loop pass without checking anything.
    ASSERT_FALSE(vectors.at("encryptBuffer").empty());
    for (const auto& entry : vectors.at("encryptBuffer")) {
        const std::vector<std::uint8_t> cipher = fromHex(entry.at("cipherHex").get<std::string>());
        const std::string editorText = entry.at("editorText").get<std::string>();
        EXPECT_EQ(qm::Ascii6EncodeBytes(cipher), editorText);
        EXPECT_EQ(qm::Ascii6DecodeText(editorText), cipher);
    }
}

} // namespace
