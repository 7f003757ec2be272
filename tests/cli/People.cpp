/*
 * Runs the command line program in a child process as one Person, with standard input from a file,
 * standard output and error sent to files in the person's home, HOME and XDG_STATE_HOME replaced,
 * and the working folder as current directory. The parent polls until the child ends or the
 * deadline passes, then reads the output files back. WithPassword builds the arguments that make a
 * command read the person's password file.
 */
#include "cli/People.h"

#include "cli/CliTestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qmtest {

namespace {

std::string ReadText(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

} // namespace

CliResult RunAs(const Person& who, std::vector<std::string> args, const std::string& input, int killAfterMs)
{
    const std::string inPath = who.home + "/.stdin";
    const std::string outPath = who.home + "/.stdout";
    const std::string errPath = who.home + "/.stderr";
    writeFile(inPath, input);
    std::vector<std::string> argv{QUILLMARK_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    // Every inherited HOME and XDG_STATE_HOME is dropped, so the two values appended below are the
    // only ones the child sees.
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("HOME=") && !text.starts_with("XDG_STATE_HOME="))
            env.emplace_back(text);
    }
    env.push_back("HOME=" + who.home);
    env.push_back("XDG_STATE_HOME=" + who.state());
    // The pointers point into argv and env, so both vectors must stay unchanged and alive until
    // execve.
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (std::string& s : strings)
            result.push_back(s.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);

    const pid_t child = ::fork();
    // setsid puts the child in a new session with no controlling terminal, so it cannot prompt on
    // the test's terminal.
    if (child == 0) {
        ::setsid();
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit code 127 marks a child that could not open its files or enter the working folder.
        if (in < 0 || out < 0 || err < 0 || ::chdir(who.work.c_str()) != 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    CliResult result;
    if (child < 0)
        return result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs);
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        // waitpid is retried after EINTR; any other error ends the wait.
        if (done == child || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            // The killed child is reaped; since it did not exit normally, exitCode keeps its
            // default value.
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}

// args with who's password file after the command's name.
// Texts go as bytes: these messages are random bytes, not a terminal's text.
std::vector<std::string> WithPassword(const Person& who, std::vector<std::string> args)
{
    // For {"text-encrypt"} the result is {"text-encrypt", "--bytes", "--password-file", pw},
    // because --bytes goes in afterwards at index 1, just ahead of --password-file.
    args.insert(args.begin() + 1, {"--password-file", who.passwordFile()});
    if (args[0].starts_with("text-"))
        args.insert(args.begin() + 1, "--bytes");
    return args;
}

} // namespace qmtest
