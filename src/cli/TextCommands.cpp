// text-encrypt and text-decrypt: standard input to standard output in the editor's form. The
// terminal's UTF-8 text becomes the pad's Windows-1252 with CR LF and back, as the editor writes
// it, so a text reads the same in the desktop program, here and at a peer; --bytes passes the
// bytes as they are.

#include "armor/Ascii6Stream.h"
#include "armor/Ascii6Text.h"
#include "cli/Commands.h"
#include "cli/KeyChecks.h"
#include "cli/PasswordInput.h"
#include "cli/SpoolFile.h"
#include "cli/TerminalBatchUi.h"
#include "engine/BufferStream.h"
#include "files/EditorCipher.h"
#include "files/KeyOffsetCheck.h"
#include "files/PadFaultText.h"
#include "ops/PadReservation.h"
#include "ops/TextCrypt.h"
#include "platform/SecureWipe.h"
#include "platform/TerminalText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

constexpr std::int64_t kHeaderSize = kEditorCipherHeaderSize;
// One buffer of the engine holds the text and the key header.
constexpr std::int64_t kMaxCipherBytes = std::numeric_limits<std::int32_t>::max();

constexpr char kDoubtfulHeader[] =
    "the cipher text's key header points beyond the end of the key, or the text runs past it: most likely a "
    "wrong password or the wrong key, or a sender whose key ran past its end and went on at its start (which "
    "reused key)";

constexpr OptionSpec kTextOptions[] = {
    {"authenticate", false}, {"bytes", false}, {"no-authenticate", false}, {"password-file", true}};
constexpr OptionSpec kTextDecryptOptions[] = {{"bytes", false}, {"force", false}, {"password-file", true}};

constexpr char kTextEncryptHelp[] =
    "Usage: quillmark-cli text-encrypt [--authenticate|--no-authenticate] [--bytes] [--password-file FILE]\n"
    "                                  < PLAIN > CIPHER\n"
    "\n"
    "Encrypts standard input with the current key, as the editor encrypts its text, and writes\n"
    "the cipher text as ASCII-6-bit lines of 40 characters with CR LF. Standard input is UTF-8\n"
    "text: it is encrypted as Windows-1252 with CR LF line ends, as the editor does; a character\n"
    "that Windows-1252 cannot hold is refused with its line and column, and nothing is spent.\n"
    "--bytes encrypts the bytes of standard input as they are. Empty input gives empty output\n"
    "and asks for no password.\n"
    "The password is asked twice on the terminal, or read from the first line of FILE.\n"
    "--authenticate writes the authenticated form (32 more key bytes for a Poly1305 tag); the\n"
    "setting Authenticate chooses it by default, --no-authenticate overrides.\n";

constexpr char kTextDecryptHelp[] =
    "Usage: quillmark-cli text-decrypt [--bytes] [--force] [--password-file FILE] < CIPHER > PLAIN\n"
    "\n"
    "Decrypts ASCII-6-bit cipher text from standard input in any line layout (characters\n"
    "outside the alphabet are ignored) and writes the text as UTF-8: the decrypted Windows-1252\n"
    "bytes converted, CR LF written as LF. --bytes writes the decrypted bytes as they are.\n"
    "Cipher text whose key header points at or beyond the end of the key (almost surely\n"
    "another password or key) is refused unless --force is given; with --force no key is erased.\n";

constexpr std::size_t kInputPiece = 65536;
// Cipher bytes laid out at a time: whole lines of 30 bytes.
constexpr std::size_t kFileBlockForLines = 2184 * kAscii6LineBytes;

// Standard input in pieces, past the stdio buffer (which would keep a copy of the plaintext):
// each piece handed to take, which false stops. 0 when all was read, else the exit code.
int ReadStandardInput(const std::function<bool(std::string_view)>& take)
{
    std::vector<char> piece(kInputPiece);
    const WipeOnExit wipePiece(piece);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            PrintError("cannot read standard input");
            return kExitFailed;
        }
        if (n == 0)
            return kExitOk;
        if (!take(std::string_view(piece.data(), static_cast<std::size_t>(n))))
            return kExitFailed;
    }
}

// Appends to the spool, refusing what one text cannot hold (its cipher text is one engine buffer).
bool Spool(SpoolFile& spool, std::string_view bytes, std::int64_t limit)
{
    if (spool.size() + static_cast<std::int64_t>(bytes.size()) > limit) {
        PrintError("standard input is too large (at most 2 GiB)");
        return false;
    }
    if (!spool.append(bytes.data(), bytes.size())) {
        PrintError("cannot write a temporary file (TMPDIR or /tmp): " + std::string(std::strerror(errno)));
        return false;
    }
    return true;
}

// The whole spool in memory, for the authenticated form, whose tag is checked over all of it.
bool LoadSpool(const SpoolFile& spool, std::vector<std::uint8_t>& bytes)
{
    bytes.resize(static_cast<std::size_t>(spool.size()));
    if (!spool.readAt(0, bytes.data(), bytes.size())) {
        PrintError("cannot read back a temporary file");
        return false;
    }
    return true;
}

// Cipher bytes laid out as ASCII-6-bit lines as they come, whole lines at a time, so the text
// is the one Ascii6EncodeBytes makes of all of them.
class LineWriter {
public:
    bool add(const std::uint8_t* bytes, std::size_t count)
    {
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        if (m_pending.size() < kChunk)
            return true;
        const std::size_t whole = m_pending.size() / kAscii6LineBytes * kAscii6LineBytes;
        return write(whole);
    }
    bool finish() { return write(m_pending.size()); }

private:
    static constexpr std::size_t kChunk = 300 * kAscii6LineBytes;
    bool write(std::size_t count)
    {
        std::string text(static_cast<std::size_t>(Ascii6TextLength(static_cast<std::int64_t>(count))), '\0');
        text.resize(Ascii6EncodeLines(m_pending.data(), static_cast<std::int32_t>(count), text.data()));
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
        return count == 0 || WriteStandardOutput(text);
    }
    std::vector<std::uint8_t> m_pending;
};

// The command line's side of the text flow: the password from the terminal or a file, the
// answers of --force, English messages on standard error.
class TerminalTextUi : public TextCryptUi {
public:
    TerminalTextUi(const ParsedArgs& args, std::string what) : m_args(args), m_what(std::move(what)) {}

    bool askedPassword() const { return m_asked; }
    bool reportedFailure() const { return m_reported; }

    std::optional<std::string_view> askPassword(bool twice) override
    {
        m_asked = true;
        if (!ReadPassword(m_args.value("password-file"), twice ? PasswordEntry::Twice : PasswordEntry::Once,
                          m_password)) {
            m_asked = false; // ReadPassword said why
            return std::nullopt;
        }
        return m_password.view();
    }
    void discardPassword() override { m_password.wipe(); }
    void reportShortage(std::int64_t needed, const KeyRecord& key) override
    {
        m_reported = true;
        RefuseShortKey(needed, key, m_what);
    }
    void reportLedgerRefusal(const PadFaultMessage& message) override
    {
        m_reported = true;
        ReportLedgerFailure(message);
    }
    void reportSettingsNotSaved(const std::string& settingsPath) override { ReportSettingsNotSaved(settingsPath); }
    bool decryptDespiteDoubt() override
    {
        if (m_args.has("force"))
            return true;
        PrintError(std::string(kDoubtfulHeader) + " (--force decrypts it all the same)");
        return false;
    }

private:
    const ParsedArgs& m_args;
    std::string m_what;
    SecretText m_password;
    bool m_asked = false;
    bool m_reported = false;
};

} // namespace

int RunTextEncryptCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "text-encrypt", args, kTextOptions, kTextEncryptHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (!parsed->operands.empty())
        return UsageError("text-encrypt", "text-encrypt takes no file names; it reads standard input");

    // The pad's text, as the editor would encrypt it, spooled until its length is known: refused
    // before anything is asked or spent. The spool holds plaintext and is overwritten at the end.
    SpoolFile spool;
    spool.wipeOnClose();
    if (!spool.isOpen()) {
        PrintError("cannot create a temporary file (TMPDIR or /tmp): " + std::string(std::strerror(errno)));
        return kExitFailed;
    }
    const bool bytes = parsed->has("bytes");
    TerminalToPadText toPad;
    std::string converted;
    const WipeOnExit wipeConverted(converted);
    // Room for the most a piece can become (every LF a CR LF, and a carried sequence), so the
    // buffer never moves and leaves no copy of the plaintext behind.
    converted.reserve(2 * kInputPiece + 16);
    const auto refused = [&] {
        PrintError("standard input, " + DescribeRefusedCharacter(toPad) +
                   ": Windows-1252, the code page of the editor's text, cannot hold it; nothing was encrypted "
                   "(--bytes encrypts the bytes as they are)");
        return false;
    };
    const int read = ReadStandardInput([&](std::string_view piece) {
        if (bytes)
            return Spool(spool, piece, kMaxCipherBytes - kHeaderSize);
        converted.clear();
        if (!toPad.feed(piece, converted))
            return refused();
        return Spool(spool, converted, kMaxCipherBytes - kHeaderSize);
    });
    if (read != kExitOk)
        return read;
    if (!bytes && !toPad.finish()) {
        refused();
        return kExitFailed;
    }
    if (spool.size() == 0)
        return kExitOk;
    if (!HaveCurrentKey(context))
        return kExitFailed;
    const bool authenticate =
        !parsed->has("no-authenticate") && (parsed->has("authenticate") || context.settings.Authenticate);
    TerminalTextUi ui(*parsed, "standard input");
    TextOutcome outcome;
    std::string cipherText;
    if (authenticate) {
        std::vector<std::uint8_t> plain;
        const WipeOnExit wipePlain(plain);
        if (!LoadSpool(spool, plain))
            return kExitFailed;
        outcome = context.session().encryptText(
            std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()), ui, cipherText, true);
    } else {
        // The cipher text goes to a spool of its own and out only once all of it was made, so a
        // failure leaves nothing on standard output, as ever.
        SpoolFile cipherSpool;
        outcome = context.session().encryptTextRun(
            spool.size(), false, ui,
            [&](std::string_view password, RandomParameters generator, bool consume, KeyRecord& key, TextOutcome& run) {
                if (!cipherSpool.isOpen())
                    return false;
                std::uint8_t header[4] = {};
                BufferStream stream;
                bool ok = stream.open(Direction::Encrypt, consume, password, generator, spool.size(), key, header) &&
                          cipherSpool.append(header, sizeof header);
                std::vector<std::uint8_t> block(kCipherBlock);
                const WipeOnExit wipeBlock(block);
                CipherDigester digest;
                for (std::int64_t done = 0; ok && stream.nextBlockSize() > 0;) {
                    const auto n = static_cast<std::size_t>(stream.nextBlockSize());
                    ok = spool.readAt(done, block.data(), n) && stream.process(block.data(), block.data()) &&
                         cipherSpool.append(block.data(), n);
                    digest.add(block.data(), n);
                    done += static_cast<std::int64_t>(n);
                }
                run.cipherDigest = digest.value();
                return stream.close(&run.fault) && ok;
            });
        if (outcome.result == TextResult::Done) {
            LineWriter lines;
            std::vector<std::uint8_t> block(kFileBlockForLines);
            bool written = true;
            for (std::int64_t at = 0; written && at < cipherSpool.size();) {
                const auto n = static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), cipherSpool.size() - at));
                written = cipherSpool.readAt(at, block.data(), n) && lines.add(block.data(), n);
                at += static_cast<std::int64_t>(n);
            }
            return written && lines.finish() ? kExitOk : kExitFailed;
        }
    }
    if (outcome.result != TextResult::Done) {
        if (outcome.fault)
            PrintError("encryption failed: " + EnglishText(DescribePadFault(outcome.fault)));
        else if (outcome.result == TextResult::Failed && ui.askedPassword() && !ui.reportedFailure())
            PrintError("encryption failed: " + KeyFailureReason(context.settings.keys[0]));
        return kExitFailed;
    }
    return WriteStandardOutput(cipherText) ? kExitOk : kExitFailed;
}

int RunTextDecryptCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed =
        ParseCommandArgs(context, "text-decrypt", args, kTextDecryptOptions, kTextDecryptHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (!parsed->operands.empty())
        return UsageError("text-decrypt", "text-decrypt takes no file names; it reads standard input");

    // The cipher bytes (no secret) spooled until their length is known: the message's pad is
    // recorded for its length before any of it is read.
    SpoolFile spool;
    if (!spool.isOpen()) {
        PrintError("cannot create a temporary file (TMPDIR or /tmp): " + std::string(std::strerror(errno)));
        return kExitFailed;
    }
    Ascii6Decoder decoder;
    std::vector<std::uint8_t> decoded(Ascii6Decoder::maxFeedOutput(kInputPiece) + 3);
    bool anyInput = false;
    const int read = ReadStandardInput([&](std::string_view piece) {
        anyInput = true;
        const std::size_t n = decoder.feed(piece.data(), piece.size(), decoded.data());
        return Spool(spool, std::string_view(reinterpret_cast<const char*>(decoded.data()), n), kMaxCipherBytes);
    });
    if (read != kExitOk)
        return read;
    const std::size_t tail = decoder.finish(decoded.data());
    if (!Spool(spool, std::string_view(reinterpret_cast<const char*>(decoded.data()), tail), kMaxCipherBytes))
        return kExitFailed;
    if (!anyInput)
        return kExitOk;
    if (spool.size() < kHeaderSize) {
        PrintError("standard input holds no cipher text");
        return kExitFailed;
    }
    if (!HaveCurrentKey(context))
        return kExitFailed;

    std::vector<std::uint8_t> start(static_cast<std::size_t>(std::min<std::int64_t>(spool.size(), kAuthPrefixSize)));
    if (!spool.readAt(0, start.data(), start.size())) {
        PrintError("cannot read back a temporary file");
        return kExitFailed;
    }
    const bool asBytes = parsed->has("bytes");
    PadToTerminalText toTerminal;
    std::string text;
    const WipeOnExit wipeText(text);
    text.reserve(3 * static_cast<std::size_t>(kCipherBlock) + 16); // never moved: no stray copy
    // Decrypted bytes out as they come: as they are, or as the terminal's text.
    const auto give = [&](const char* bytes, std::size_t count) {
        if (asBytes)
            return WriteStandardOutput(std::string_view(bytes, count));
        text.clear();
        toTerminal.feed(std::string_view(bytes, count), text);
        return WriteStandardOutput(text);
    };
    TerminalTextUi ui(*parsed, "standard input");
    TextOutcome outcome;
    std::string plain;
    const WipeOnExit wipePlain(plain);
    bool written = true;
    if (IsAuthenticatedForm(start)) {
        // Its tag is checked over all of it before any plaintext may go out: held in memory.
        std::vector<std::uint8_t> cipher;
        if (!LoadSpool(spool, cipher))
            return kExitFailed;
        outcome = context.session().decryptText(cipher, ui, plain);
    } else {
        // The digest of the cipher data tells one's own message read back from another one.
        CipherDigester digest;
        std::vector<std::uint8_t> block(kCipherBlock);
        for (std::int64_t at = kHeaderSize; at < spool.size();) {
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), spool.size() - at));
            if (!spool.readAt(at, block.data(), n)) {
                PrintError("cannot read back a temporary file");
                return kExitFailed;
            }
            digest.add(block.data(), n);
            at += static_cast<std::int64_t>(n);
        }
        outcome = context.session().decryptTextRun(
            start, spool.size(), digest.value(), ui,
            [&](std::string_view password, RandomParameters generator, bool consume, KeyRecord& key, TextOutcome&) {
                std::uint8_t header[4];
                std::memcpy(header, start.data(), sizeof header);
                BufferStream stream;
                bool ok = stream.open(Direction::Decrypt, consume, password, generator, spool.size() - kHeaderSize, key,
                                      header);
                std::vector<std::uint8_t> block(kCipherBlock);
                const WipeOnExit wipeBlock(block);
                for (std::int64_t at = kHeaderSize; ok && stream.nextBlockSize() > 0;) {
                    const auto n = static_cast<std::size_t>(stream.nextBlockSize());
                    ok = spool.readAt(at, block.data(), n) && stream.process(block.data(), block.data());
                    if (ok && !give(reinterpret_cast<const char*>(block.data()), n))
                        ok = written = false;
                    at += static_cast<std::int64_t>(n);
                }
                return stream.close() && ok;
            });
    }
    if (outcome.auth == AuthError::TagMismatch || outcome.auth == AuthError::UnknownVersion) {
        PrintError("standard input: " + EnglishText(Str::AuthMismatch, {}));
        return kExitFailed;
    }
    if (!written)
        return kExitFailed; // WriteStandardOutput said why
    if (outcome.result == TextResult::Failed && ui.askedPassword() && !ui.reportedFailure())
        PrintError("decryption failed: " + KeyFailureReason(context.settings.keys[0]));
    if (outcome.result != TextResult::Done)
        return kExitFailed;
    if (!outcome.reused.empty())
        PrintError("warning: this message shares key with your own encryptions at " + outcome.reused +
                   ": the same key was used twice, and both messages may be readable by others");
    if (outcome.cutToKey > 0)
        PrintError("warning: standard input: " +
                   EnglishText(Str::DecryptionCutToKey, std::to_string(outcome.cutToKey)));
    if (context.verbose && outcome.authenticated)
        PrintError("standard input: authenticated, verified unchanged");
    for (std::size_t at = 0; at < plain.size(); at += static_cast<std::size_t>(kCipherBlock)) {
        if (!give(plain.data() + at, std::min(plain.size() - at, static_cast<std::size_t>(kCipherBlock))))
            return kExitFailed;
    }
    if (!asBytes) {
        text.clear();
        toTerminal.finish(text);
        if (!WriteStandardOutput(text))
            return kExitFailed;
    }
    return kExitOk;
}

} // namespace qm
