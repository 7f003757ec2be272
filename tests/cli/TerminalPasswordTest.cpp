// Passwords typed on the terminal: without echo, twice for encryption, compared exactly, and
// turned into the same bytes as the desktop program makes of them.

#include "cli/CliTestSupport.h"

#include "engine/Encrypt.h"

#include <filesystem>

namespace qmtest {
namespace {

using TerminalPasswordTest = CliTest;

TEST_F(TerminalPasswordTest, TypedTwiceWithoutEchoAndComparedExactly)
{
    useNewKey(4096);
    writeFile(path("a.txt"), std::string("typed"));

    // The repeated answer is a different string from kPasswordUtf8, so encryption must fail with
    // exit 1 and leave no a.txt.qmk.
    CliResult result = RunCliOnTerminal(folder(), {"encrypt", "a.txt"},
                                        {{"Password: ", kPasswordUtf8},
                                         {"Repeat password: ",
                                          "gr\xC3\xBC\xC3\x9F"
                                          "e \xE2\x82\xAC"}});
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.out.find("the two passwords differ"), std::string::npos) << result.out;
    EXPECT_FALSE(std::filesystem::exists(path("a.txt.qmk")));

    result = RunCliOnTerminal(folder(), {"encrypt", "a.txt"},
                              {{"Password: ", kPasswordUtf8}, {"Repeat password: ", kPasswordUtf8}});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    // The test takes "Gr" in the shown output as the sign of an echoed password.
    EXPECT_EQ(result.out.find("Gr"), std::string::npos) << "the password was echoed: " << result.out;

    qm::KeyRecord key = libraryKey();
    // Decrypting with the library and the Windows-1252 password shows that the typed UTF-8
    // password became the same bytes.
    ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, kPasswordWin1252, qm::kBuiltInParameters,
                                path("a.txt.qmk"), path("library.out"), key));
    EXPECT_EQ(readFile(path("library.out")), readFile(path("a.txt")));

    // Decryption asks only once, with no repeat prompt, and writes the plain text to ~a.txt.
    result = RunCliOnTerminal(folder(), {"decrypt", "a.txt.qmk"}, {{"Password: ", kPasswordUtf8}});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out.find("Repeat"), std::string::npos);
    EXPECT_EQ(readFile(path("~a.txt")), readFile(path("a.txt")));
}

} // namespace
} // namespace qmtest
