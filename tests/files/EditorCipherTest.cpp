// The editor's text cipher: the length the editor checks beforehand is the length it gets.

#include "files/BatchFixture.h"

#include "armor/Ascii6Text.h"
#include "files/EditorCipher.h"

namespace qmtest {
namespace {

using EditorCipherTest = BatchFixture;

TEST_F(EditorCipherTest, PredictedLengthMatchesTheCipherTextAndItDecryptsBack)
{
    // Sizes around the 3-byte groups and the 40-character lines of the layout.
    for (const std::size_t size : {1u, 2u, 3u, 25u, 26u, 27u, 28u, 29u, 30u, 1000u}) {
        SCOPED_TRACE(size);
        const Bytes bytes = PatternBytes(size, static_cast<unsigned>(size));
        const std::string plain(bytes.begin(), bytes.end());
        const std::uint32_t start = m_key.consumed;
        std::string text;
        ASSERT_TRUE(qm::EncryptTextBytes(plain, "pw", qm::kBuiltInParameters, 0, m_key, text));
        EXPECT_EQ(static_cast<std::int64_t>(text.size()), qm::EditorCipherTextLength(static_cast<std::int64_t>(size)));
        EXPECT_EQ(m_key.consumed, start + size);

        std::string restored;
        ASSERT_TRUE(qm::DecryptTextBytes(text, "pw", qm::kBuiltInParameters, 0, m_key, restored));
        EXPECT_EQ(restored, plain);
    }
}

TEST_F(EditorCipherTest, TextWithoutAKeyHeaderIsRefused)
{
    std::string plain = "left alone";
    EXPECT_FALSE(qm::DecryptTextBytes("", "pw", qm::kBuiltInParameters, 0, m_key, plain));
    EXPECT_FALSE(qm::DecryptTextBytes("AbC", "pw", qm::kBuiltInParameters, 0, m_key, plain)); // fewer than 4 bytes
    EXPECT_TRUE(plain.empty());
}

} // namespace
} // namespace qmtest
