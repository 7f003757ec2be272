// Wrong usage ends with exit status 2 and touches nothing; every command explains itself.

#include "cli/CliTestSupport.h"

#include <filesystem>

namespace qmtest {
namespace {

using UsageTest = CliTest;

// Each argument list is a malformed invocation: no command, an unknown command or option, an
// option without its value, a missing file argument, a key source the command rejects, or a
// numeric option outside the accepted range (the window values sit just below zero and just at
// 2^32).
TEST_F(UsageTest, WrongUsageExitsWithTwoAndWritesNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"--ini"},
        {"encrypt"},
        {"encrypt", "--nope", "f"},
        {"decrypt", "--password-file"},
        {"text-encrypt", "file.txt"},
        {"use-key"},
        {"key"},
        {"key", "shuffle", "k.pad"},
        {"key", "create", "k.pad", "disk:/dev/sda"},
        {"key", "create", "k.pad", "rnd:1:2:3"},
        {"key", "create", "k.pad", "rnd:1:4294967295"},
        {"key", "mix", "k.pad", "--passes", "many"},
        {"key", "normalize", "k.pad", "--window", "-1"},
        {"key", "normalize", "k.pad", "--window", "4294967296"},
    };
    // The arguments are joined with spaces into a trace label, so any failing expectation names
    // the invocation that caused it.
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        const CliResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2);
        // The error text must point the user at --help; streaming result.err shows what was
        // written instead.
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
        // Standard output must stay empty, so usage complaints go only to the error stream.
        EXPECT_EQ(result.out, "");
    }
    // Only the password file of the fixture is there: no settings file, no key file.
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        EXPECT_EQ(entry.path().filename(), "pw");
}

// The program and every command, including the key subcommand mix, must answer help with exit 0;
// decrypt is checked with the short -h form.
TEST_F(UsageTest, HelpForTheProgramAndEveryCommand)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                                      {"encrypt", "--help"},
                                                                                      {"decrypt", "-h"},
                                                                                      {"encode", "--help"},
                                                                                      {"decode", "--help"},
                                                                                      {"text-encrypt", "--help"},
                                                                                      {"text-decrypt", "--help"},
                                                                                      {"keys", "--help"},
                                                                                      {"use-key", "--help"},
                                                                                      {"key", "--help"},
                                                                                      {"key", "mix", "--help"},
                                                                                      {"selftest", "--help"},
                                                                                      {"generator-test", "--help"}}) {
        // Only the first argument is traced, so the two key entries share the label "key".
        SCOPED_TRACE(args[0]);
        const CliResult result = cli(args);
        EXPECT_EQ(result.exitCode, 0);
        // rfind at position 0 matches only at the very start, so the output must begin with the
        // usage line rather than merely contain it.
        EXPECT_EQ(result.out.rfind("Usage: quillmark-cli", 0), 0u) << result.out;
    }
}

} // namespace
} // namespace qmtest
