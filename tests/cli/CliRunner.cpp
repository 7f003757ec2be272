/*
 * Runs the built command-line program as a child process inside a test folder and collects what it
 * printed and how it ended. RunCli feeds standard input from a file and sends standard output and
 * error to files placed beside the folder. It can interrupt the child with a signal once output or
 * a named file appears, or kill it after a time limit. RunCliOnTerminal instead gives the child a
 * pseudo terminal and types lines in answer to expected prompts, so all output arrives in one
 * stream. Exit codes are taken only from a normal exit.
 */
#include "cli/CliRunner.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qmtest {

namespace {

std::string ReadAll(const std::string& path)
{
    // A missing or unreadable file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

off_t SizeOf(const std::string& path)
{
    struct stat info {};
    // A failed stat counts as size 0, so a capture file not yet created reads as no output.
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

bool AnyFileNamed(const std::string& pathStart)
{
    const std::filesystem::path start(pathStart);
    std::error_code error;
    // The error_code overload turns a missing folder into an empty loop, giving false rather than
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(start.parent_path(), error)) {
        // A prefix match: the start "doc" would find "doc.bin.qmk".
        if (entry.path().filename().string().starts_with(start.filename().string()))
            return true;
    }
    return false;
}

} // namespace

CliResult RunCli(const std::string& folder, const CliRun& run)
{
    // The captured streams live beside the folder, so the program's own files stay alone in it.
    const std::string inPath = folder + ".stdin";
    const std::string outPath = folder + ".stdout";
    const std::string errPath = folder + ".stderr";
    {
        // The inner scope closes the stream, so the input is fully written before the child opens
        // it.
        std::ofstream in(inPath, std::ios::binary | std::ios::trunc);
        in << run.input;
    }
    std::vector<std::string> argv{QUILLMARK_CLI};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    std::vector<char*> pointers;
    // The pointers point into argv's strings, so argv must not change before execv; the trailing
    // null ends the list as execv requires.
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid(); // no controlling terminal: /dev/tty cannot be opened
        // The files are opened before chdir, so a relative folder still resolves against the
        // test's own working directory.
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // On any failure the child leaves with code 127 through _exit, which skips the exit
        // handlers and stdio buffers copied from the parent.
        if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    CliResult result;
    // fork failed, so the default result is returned without waiting.
    if (child < 0)
        return result;
    if (run.interruptSignal) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.interruptAfterMs);
        const auto ready = [&] {
            if (!run.interruptOnceNamed.empty())
                return AnyFileNamed(run.interruptOnceNamed);
            // Without a name to wait for, the first byte on either captured stream counts as
            // ready.
            return SizeOf(outPath) != 0 || SizeOf(errPath) != 0;
        };
        // The signal is sent once ready or at the deadline, whichever comes first; with
        // interruptAfterMs of 200 and no output, that is after about 200 ms.
        while (std::chrono::steady_clock::now() < deadline && !ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(child, run.interruptSignal);
    }
    int status = 0;
    if (!run.interruptSignal && run.killAfterMs > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.killAfterMs);
        // Polls each millisecond; if the child ends in time, this call reaps it and fills status.
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(child, SIGKILL);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Reaps a child still running or just killed; if it was already reaped above, waitpid fails
    // with ECHILD and status keeps the earlier value. It retries only when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A child ended by a signal leaves exitCode as CliResult sets it by default.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // Both captures are read before the three files are removed.
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    ::unlink(inPath.c_str());
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

CliResult RunCliOnTerminal(const std::string& folder, std::vector<std::string> args,
                           const std::vector<TypedLine>& typing)
{
    args.insert(args.begin(), QUILLMARK_CLI);
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    int master = -1;
    // forkpty makes the terminal's slave side the child's standard input, output and error, so
    // result.out gathers both streams and err stays empty.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (::chdir(folder.c_str()) == 0)
            ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    CliResult result;
    if (child < 0)
        return result;
    std::size_t typed = 0;
    std::size_t searchFrom = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Gives up after 20 seconds; each poll waits at most 100 ms, so the deadline is checked often.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watch{master, POLLIN, 0};
        if (::poll(&watch, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // A read error or end of input means the child has closed the terminal.
        if (n <= 0)
            break; // the program has ended and closed the terminal
        result.out.append(buffer, static_cast<std::size_t>(n));
        if (typed < typing.size()) {
            // The whole output so far is searched, so a prompt split over two reads is still
            // found; searchFrom skips past the previously answered prompt, so the same prompt must
            // appear again before the next line is typed.
            const std::size_t at = result.out.find(typing[typed].prompt, searchFrom);
            if (at != std::string::npos) {
                // Lines are typed in order, each once, ending with a newline as pressing Enter
                // would.
                const std::string line = typing[typed].line + "\n";
                if (::write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                    break;
                searchFrom = at + typing[typed].prompt.size();
                ++typed;
            }
        }
    }
    int status = 0;
    // The child is waited for before the master side is closed.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    ::close(master);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace qmtest
