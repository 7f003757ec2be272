// Throughput of the cipher: the fast CipherBytes against the literal one in both directions,
// EncryptBuffer, and EncryptFile and its ASCII-6-bit form end to end on a large file (QUILLMARK_BENCH_FILE_MIB, 256 by
// default; QUILLMARK_BENCH_FILE_RUNS passes, 2 by default), also with the per-block progress reporting of the file
// commands, and that reporting's cost per block alone; the authenticated form of both beside the plain one.

#include "engine/Authenticated.h"
#include "engine/Cipher.h"
#include "engine/Encrypt.h"
#include "engine/LiteralCipher.h" // tests/engine
#include "engine/Pad.h"
#include "engine/Poly1305.h"
#include "files/CryptFileArmored.h"
#include "files/ProgressThrottle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kBufferSize = 1 << 20;

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> data(size);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(generator());
    return data;
}

// Runs of the whole-file benchmarks; 1 for a single measured pass (peak memory).
std::int64_t FileRuns()
{
    const char* text = std::getenv("QUILLMARK_BENCH_FILE_RUNS");
    const long value = text ? std::atol(text) : 0;
    return value > 0 ? value : 2;
}

std::int64_t FileMiB()
{
    const char* text = std::getenv("QUILLMARK_BENCH_FILE_MIB");
    const long value = text ? std::atol(text) : 0;
    return value > 0 ? value : 256;
}

// Encryption never reads past the pad's end, so the pad holds the whole file and then some.
std::size_t PadSize()
{
    return (static_cast<std::size_t>(FileMiB()) + 1) << 20;
}

// A scratch folder with a pad and a large plaintext file written in pieces, removed at exit.
class Scratch {
public:
    Scratch()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qmbench-engine.XXXXXX";
        if (::mkdtemp(templ.data()))
            m_dir = templ;
        writeRandom(pad(), PadSize(), 1);
        writeRandom(plain(), static_cast<std::size_t>(FileMiB()) << 20, 2);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string pad() const { return m_dir + "/key.pad"; }
    std::string plain() const { return m_dir + "/plain.bin"; }
    std::string cipher() const { return m_dir + "/plain.bin.qmk"; }
    std::string back() const { return m_dir + "/back.bin"; }
    std::string armored() const { return m_dir + "/plain.bin.asc"; }
    std::string authenticated() const { return m_dir + "/plain.bin.auth.qmk"; }
    std::string authenticatedArmored() const { return m_dir + "/plain.bin.auth.asc"; }

    qm::KeyRecord key() const
    {
        qm::KeyRecord key;
        key.path = pad();
        key.size = static_cast<std::uint32_t>(PadSize());
        return key;
    }

private:
    static void writeRandom(const std::string& path, std::size_t size, unsigned seed)
    {
        std::ofstream out(path, std::ios::binary);
        const auto block = RandomBytes(1 << 20, seed);
        for (std::size_t done = 0; done < size; done += block.size())
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(std::min(block.size(), size - done)));
    }
    std::string m_dir;
};

const Scratch& scratch()
{
    static const Scratch files;
    return files;
}

void FastCipherBytes(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const auto input = RandomBytes(kBufferSize, 3);
    const auto window = RandomBytes(kBufferSize, 4);
    std::vector<std::uint8_t> output(kBufferSize);
    qm::KeyRecord key;
    qm::CipherContext context;
    qm::InitCipherContext(static_cast<qm::Direction>(mode), "benchmark password", qm::kBuiltInParameters, key,
                          kBufferSize, context);
    std::memcpy(context.window.get(), window.data(), window.size());
    for (auto _ : state) {
        qm::CipherBytes(kBufferSize, input.data(), output.data(), context);
        benchmark::DoNotOptimize(output.data());
    }
    qm::CloseCipherContext(context);
    state.SetBytesProcessed(state.iterations() * kBufferSize);
    state.SetLabel(mode == 1 ? "encrypt" : "decrypt");
}

void LiteralCipherBytes(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const auto input = RandomBytes(kBufferSize, 3);
    const auto window = RandomBytes(kBufferSize, 4);
    std::vector<std::uint8_t> output(kBufferSize);
    qmtest::LiteralCipher cipher(mode, "benchmark password", qm::kBuiltInParameters);
    for (auto _ : state) {
        cipher.cipherBytes(kBufferSize, input.data(), output.data(), window.data());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(state.iterations() * kBufferSize);
    state.SetLabel(mode == 1 ? "encrypt" : "decrypt");
}

void EncryptBufferRoundTrip(benchmark::State& state)
{
    const auto plain = RandomBytes(kBufferSize, 5);
    std::vector<std::uint8_t> cipher(kBufferSize + 4);
    std::vector<std::uint8_t> back(kBufferSize);
    qm::KeyRecord key = scratch().key();
    for (auto _ : state) {
        key.consumed = 0;
        if (qm::EncryptBuffer(qm::Direction::Encrypt, false, "benchmark password", qm::kBuiltInParameters, kBufferSize,
                              plain.data(), cipher.data(), key) < 0 ||
            qm::EncryptBuffer(qm::Direction::Decrypt, false, "benchmark password", qm::kBuiltInParameters,
                              kBufferSize + 4, cipher.data(), back.data(), key) < 0)
            state.SkipWithError("EncryptBuffer failed");
    }
    state.SetBytesProcessed(state.iterations() * 2 * kBufferSize);
}

// The authenticated form's tag alone: Poly1305 over 1 MiB, fed a block of 8192 bytes at a time
// as the file operations feed it.
void Poly1305Tag(benchmark::State& state)
{
    const auto data = RandomBytes(kBufferSize, 6);
    const auto key = RandomBytes(qm::kPoly1305KeySize, 7);
    std::uint8_t tag[qm::kPoly1305TagSize];
    for (auto _ : state) {
        qm::Poly1305 mac;
        bool ok = mac.init(key.data());
        for (std::size_t at = 0; at < data.size(); at += qm::kCipherBlock)
            ok = ok && mac.update(data.data() + at, qm::kCipherBlock);
        if (!(ok && mac.final(tag)))
            state.SkipWithError("Poly1305 failed");
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(state.iterations() * kBufferSize);
}

// EncryptFile, or CryptFileArmored with the same arguments (no progress).
using FileOperation = bool (*)(qm::Direction, bool, std::string_view, const std::string&, const std::string&,
                               qm::KeyRecord&);

bool PlainFile(qm::Direction direction, bool consume, std::string_view password, const std::string& input,
               const std::string& output, qm::KeyRecord& key)
{
    return qm::EncryptFile(direction, consume, password, qm::kBuiltInParameters, input, output, key);
}

bool ArmoredFile(qm::Direction direction, bool consume, std::string_view password, const std::string& input,
                 const std::string& output, qm::KeyRecord& key)
{
    return qm::CryptFileArmored(direction, consume, password, qm::kBuiltInParameters, input, output, key);
}

bool AuthenticatedFile(qm::Direction direction, bool consume, std::string_view password, const std::string& input,
                       const std::string& output, qm::KeyRecord& key)
{
    return qm::EncryptFileAuthenticated(direction, consume, password, qm::kBuiltInParameters, input, output, key);
}

bool AuthenticatedArmoredFile(qm::Direction direction, bool consume, std::string_view password,
                              const std::string& input, const std::string& output, qm::KeyRecord& key)
{
    return qm::CryptFileArmoredAuthenticated(direction, consume, password, qm::kBuiltInParameters, input, output, key);
}

// Encrypts the plaintext file into output, from the pad's start each time.
void EncryptWhole(benchmark::State& state, FileOperation operation, const std::string& output)
{
    qm::KeyRecord key = scratch().key();
    for (auto _ : state) {
        key.consumed = 0;
        if (!operation(qm::Direction::Encrypt, false, "benchmark password", scratch().plain(), output, key))
            state.SkipWithError("encryption failed");
    }
    state.SetBytesProcessed(state.iterations() * (FileMiB() << 20));
}

// Decrypts the cipher file made from the plaintext (made first when the encryption did not run).
void DecryptWhole(benchmark::State& state, FileOperation operation, const std::string& input)
{
    qm::KeyRecord key = scratch().key();
    if (!std::filesystem::exists(input))
        operation(qm::Direction::Encrypt, false, "benchmark password", scratch().plain(), input, key);
    for (auto _ : state) {
        if (!operation(qm::Direction::Decrypt, false, "benchmark password", input, scratch().back(), key))
            state.SkipWithError("decryption failed");
    }
    state.SetBytesProcessed(state.iterations() * (FileMiB() << 20));
}

// The per-block progress function as the file commands give it: a time check per block, and now
// and then a percentage (the window's repaint is not the engine's cost).
qm::BlockProgress ReportingProgress(qm::ProgressThrottle& throttle)
{
    return [&throttle](std::int64_t done, std::int64_t total) {
        if (throttle.due())
            benchmark::DoNotOptimize(qm::PercentDone(done, total));
        return false;
    };
}

bool ReportingFile(qm::Direction direction, bool consume, std::string_view password, const std::string& input,
                   const std::string& output, qm::KeyRecord& key)
{
    qm::ProgressThrottle throttle;
    return qm::EncryptFile(direction, consume, password, qm::kBuiltInParameters, input, output, key,
                           ReportingProgress(throttle));
}

// One call of the progress function, as EncryptFile makes it after each 8192-byte block.
void ProgressPerBlock(benchmark::State& state)
{
    qm::ProgressThrottle throttle;
    const qm::BlockProgress progress = ReportingProgress(throttle);
    std::int64_t done = 0;
    for (auto _ : state) {
        done += qm::kCipherBlock;
        benchmark::DoNotOptimize(progress(done, std::int64_t{1} << 40));
    }
    state.SetBytesProcessed(state.iterations() * qm::kCipherBlock);
}

void EncryptFileEncrypt(benchmark::State& state)
{
    EncryptWhole(state, PlainFile, scratch().cipher());
}
void EncryptFileEncryptReporting(benchmark::State& state)
{
    EncryptWhole(state, ReportingFile, scratch().cipher());
}
void EncryptFileDecrypt(benchmark::State& state)
{
    DecryptWhole(state, PlainFile, scratch().cipher());
}
// The ASCII-6-bit form end to end: the cipher into a temporary file, then the conversion.
void CryptFileArmoredEncrypt(benchmark::State& state)
{
    EncryptWhole(state, ArmoredFile, scratch().armored());
}
void CryptFileArmoredDecrypt(benchmark::State& state)
{
    DecryptWhole(state, ArmoredFile, scratch().armored());
}
// The authenticated form: the same cipher and blocks, plus the Poly1305 tag over the cipher bytes
// and, decrypting, its check before the output is renamed into place.
void EncryptFileAuthenticatedEncrypt(benchmark::State& state)
{
    EncryptWhole(state, AuthenticatedFile, scratch().authenticated());
}
void EncryptFileAuthenticatedDecrypt(benchmark::State& state)
{
    DecryptWhole(state, AuthenticatedFile, scratch().authenticated());
}
void CryptFileArmoredAuthenticatedEncrypt(benchmark::State& state)
{
    EncryptWhole(state, AuthenticatedArmoredFile, scratch().authenticatedArmored());
}
void CryptFileArmoredAuthenticatedDecrypt(benchmark::State& state)
{
    DecryptWhole(state, AuthenticatedArmoredFile, scratch().authenticatedArmored());
}

} // namespace

BENCHMARK(FastCipherBytes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(LiteralCipherBytes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(EncryptBufferRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(Poly1305Tag)->Unit(benchmark::kMillisecond);
BENCHMARK(EncryptFileEncrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(EncryptFileEncryptReporting)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(ProgressPerBlock);
BENCHMARK(EncryptFileDecrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(CryptFileArmoredEncrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(CryptFileArmoredDecrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(EncryptFileAuthenticatedEncrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(EncryptFileAuthenticatedDecrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(CryptFileArmoredAuthenticatedEncrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
BENCHMARK(CryptFileArmoredAuthenticatedDecrypt)->Unit(benchmark::kMillisecond)->Iterations(FileRuns());
