// The authenticated form as ASCII-6-bit text: armored files and the editor's text are one form,
// and a changed text yields nothing, also where the marker itself was hit.

#include "files/BatchFixture.h"

#include "armor/Ascii6File.h"
#include "armor/Ascii6Text.h"
#include "engine/Authenticated.h"
#include "files/CryptFileArmored.h"
#include "files/EditorCipher.h"
#include "files/KeyOffsetCheck.h"
#include "ops/PadReservation.h"

namespace qmtest {
namespace {

using AuthenticatedArmorTest = BatchFixture;
using qm::AuthError;
using qm::AuthFailure;

// Reads the armored output as text, so it can be compared with the editor's string and searched by
// position.
std::string ReadText(const std::string& path)
{
    const Bytes bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

TEST_F(AuthenticatedArmorTest, ArmoredFileAndEditorTextAreOneForm)
{
    const Bytes bytes = PatternBytes(1000, 3);
    const std::string plain(bytes.begin(), bytes.end());
    makeFile("plain", 1000, 3);
    // Starting at 500 rather than 0 shows that each reservation below is added on top of what was
    // already consumed.
    m_key.consumed = 500;
    // The file path and the text path each get their own copy of the key, both starting at 500;
    // that is why the two outputs can be compared byte for byte.
    qm::KeyRecord fileKey = m_key;
    AuthFailure failure;
    ASSERT_TRUE(qm::CryptFileArmoredAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                                  file("plain"), file("plain.asc"), fileKey, {}, &failure));
    EXPECT_EQ(fileKey.consumed, 500 + qm::AuthenticatedFilePadReservation(1000));
    const std::string armored = ReadText(file("plain.asc"));
    EXPECT_EQ(armored.substr(0, 16), "QuillmarkAuthedA");
    EXPECT_TRUE(qm::IsAuthenticatedArmoredFile(file("plain.asc")));
    // Leading blanks do not hide the marker, so text pasted with indentation is still recognized
    // as the authenticated form.
    EXPECT_TRUE(qm::IsAuthenticatedText("  " + armored));

    qm::KeyRecord textKey = m_key;
    std::string text;
    ASSERT_TRUE(qm::EncryptTextBytesAuthenticated(plain, "pw", qm::kBuiltInParameters, 0, textKey, text, &failure));
    // The same plain bytes, password and key start give the same armored text, so the editor's
    // form and the file form are one.
    EXPECT_EQ(text, armored);
    EXPECT_EQ(static_cast<std::int64_t>(text.size()), qm::EditorCipherTextLengthAuthenticated(1000));
    // The text path reserves pad through the buffer function, and the file path above through the
    // file function; each is checked against its own rule.
    EXPECT_EQ(textKey.consumed, 500 + qm::AuthenticatedBufferPadReservation(1000));

    // The check for a likely wrong password finds the key header behind the marker.
    ASSERT_TRUE(qm::Ascii6DecodeFile(file("plain.asc"), file("plain.qmk")));
    for (const bool armoredFile : {true, false}) {
        const std::string name = file(armoredFile ? "plain.asc" : "plain.qmk");
        // Both the armored file and the binary copy decoded from it let the key header be found
        // with the right password and not with a wrong one.
        EXPECT_TRUE(qm::CipherFileWithinKey("pw", qm::kBuiltInParameters, name, armoredFile, m_key)) << armoredFile;
        EXPECT_FALSE(qm::CipherFileWithinKey("wrong", qm::kBuiltInParameters, name, armoredFile, m_key)) << armoredFile;
    }
    EXPECT_TRUE(qm::TextHeaderWithinKey(text, "pw", qm::kBuiltInParameters, m_key));
    EXPECT_FALSE(qm::TextHeaderWithinKey(text, "wrong", qm::kBuiltInParameters, m_key));

    // Either way back, told by the text itself.
    bool authenticated = false;
    ASSERT_TRUE(qm::DecryptFileArmoredEitherForm(false, "pw", qm::kBuiltInParameters, file("plain.asc"), file("back"),
                                                 m_key, {}, &failure, &authenticated));
    EXPECT_TRUE(authenticated);
    EXPECT_EQ(readFile(file("back")), bytes);
    std::string restored;
    ASSERT_TRUE(qm::DecryptTextBytesEitherForm(text, "pw", qm::kBuiltInParameters, 0, m_key, restored, &failure,
                                               &authenticated));
    EXPECT_TRUE(authenticated);
    EXPECT_EQ(restored, plain);
    EXPECT_TRUE(temporaryLeftovers().empty());
}

TEST_F(AuthenticatedArmorTest, PlainArmoredDataStillDecryptsAsItWas)
{
    makeFile("plain", 100, 4);
    qm::KeyRecord key = m_key;
    ASSERT_TRUE(qm::CryptFileArmored(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, file("plain"),
                                     file("plain.asc"), key));
    EXPECT_FALSE(qm::IsAuthenticatedArmoredFile(file("plain.asc")));
    bool authenticated = true;
    // A null failure pointer is accepted here, while the authenticated flag, set to true
    // beforehand, must come back false for a plain-form file.
    ASSERT_TRUE(qm::DecryptFileArmoredEitherForm(false, "pw", qm::kBuiltInParameters, file("plain.asc"), file("back"),
                                                 m_key, {}, nullptr, &authenticated));
    EXPECT_FALSE(authenticated);
    EXPECT_EQ(readFile(file("back")), PatternBytes(100, 4));

    AuthFailure failure;
    EXPECT_FALSE(qm::CryptFileArmoredAuthenticated(qm::Direction::Decrypt, false, "pw", qm::kBuiltInParameters,
                                                   file("plain.asc"), file("back2"), m_key, {}, &failure));
    // The authenticated-only call refuses a plain-form file with NotAuthenticated and leaves no
    // partial output behind.
    EXPECT_EQ(failure.error, AuthError::NotAuthenticated);
    EXPECT_FALSE(exists("back2"));
}

// A changed character in the marker, the header, the body or the tag: refused as changed data,
// no output, the pad unchanged although consumption is on.
TEST_F(AuthenticatedArmorTest, ChangedTextIsRefusedWithoutOutputOrPadErased)
{
    const std::string plain = "Treffen um acht am Bahnhof.";
    std::string text;
    qm::KeyRecord sender = m_key;
    // The sender encrypts from a copy, while decryption below uses m_key, so every attempt reads
    // the same key state.
    ASSERT_TRUE(qm::EncryptTextBytesAuthenticated(plain, "pw", qm::kBuiltInParameters, 0, sender, text));
    const Bytes pad = readFile(m_key.path);
    // Positions 0 and 3 lie inside the 16-character marker; the last one lies four characters from
    // the end of the text.
    const std::size_t positions[] = {0, 3, 17, 30, text.size() - 4};
    for (const std::size_t at : positions) {
        SCOPED_TRACE(at);
        std::string changed = text;
        // Flipping between 'B' and 'C' always changes the character, even where it already was one
        // of them.
        changed[at] = changed[at] == 'B' ? 'C' : 'B';
        writeFile(file("changed.asc"), changed);
        AuthFailure failure;
        // Unlike the earlier tests, the first argument here is true (and 1 in the text call). The
        // pad check further down shows that a refused text still leaves every pad byte as it was.
        EXPECT_FALSE(qm::DecryptFileArmoredEitherForm(true, "pw", qm::kBuiltInParameters, file("changed.asc"),
                                                      file("back"), m_key, {}, &failure));
        EXPECT_EQ(failure.error, AuthError::TagMismatch);
        EXPECT_FALSE(exists("back"));
        // Starting non-empty proves that a refusal clears the output string and does not just
        // leave it untouched.
        std::string restored = "left";
        EXPECT_FALSE(
            qm::DecryptTextBytesEitherForm(changed, "pw", qm::kBuiltInParameters, 1, m_key, restored, &failure));
        EXPECT_EQ(failure.error, AuthError::TagMismatch);
        EXPECT_TRUE(restored.empty());
        // ASSERT ends the loop at the first changed pad, since later positions would then start
        // from a changed pad and prove nothing.
        ASSERT_EQ(readFile(m_key.path), pad);
    }
    EXPECT_TRUE(temporaryLeftovers().empty());
}

} // namespace
} // namespace qmtest
