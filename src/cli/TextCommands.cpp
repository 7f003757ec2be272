// text-encrypt and text-decrypt: standard input to standard output in the editor's form, the
// bytes taken and given as they are.

#include "app/KeyReservation.h"
#include "armor/Ascii6Text.h"
#include "cli/Commands.h"
#include "cli/KeyChecks.h"
#include "cli/PasswordInput.h"
#include "cli/TerminalBatchUi.h"
#include "files/EditorCipher.h"
#include "files/PadFaultText.h"
#include "files/PadReservation.h"
#include "files/KeyOffsetCheck.h"
#include "platform/SecureWipe.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

constexpr std::int64_t kHeaderSize = kEditorCipherHeaderSize;
// One buffer of the engine holds the text and the key header.
constexpr std::int64_t kMaxCipherBytes = std::numeric_limits<std::int32_t>::max();

constexpr OptionSpec kTextOptions[] = {{"password-file", true}};
constexpr OptionSpec kTextDecryptOptions[] = {{"force", false}, {"password-file", true}};

constexpr char kTextEncryptHelp[] =
    "Usage: quillmark-cli text-encrypt [--password-file FILE] < PLAIN > CIPHER\n"
    "\n"
    "Encrypts standard input with the current key, as the editor encrypts its text, and writes\n"
    "the cipher text as ASCII-6-bit lines of 40 characters with CR LF. The bytes of standard\n"
    "input are taken as they are. Empty input gives empty output and asks for no password.\n"
    "The password is asked twice on the terminal, or read from the first line of FILE.\n";

constexpr char kTextDecryptHelp[] =
    "Usage: quillmark-cli text-decrypt [--force] [--password-file FILE] < CIPHER > PLAIN\n"
    "\n"
    "Decrypts ASCII-6-bit cipher text from standard input in any line layout (characters\n"
    "outside the alphabet are ignored) and writes all decrypted bytes as they are.\n"
    "Cipher text whose key header points at or beyond the end of the key (almost surely\n"
    "another password or key) is refused unless --force is given; with --force no key is erased.\n";

// Reads past the stdio buffer straight into bytes, which grows by moving into a larger buffer
// and wiping the old one: plaintext read here leaves no copy behind.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t kBlock = 65536;
    bytes.reserve(kBlock);
    for (;;) {
        if (bytes.capacity() - bytes.size() < kBlock) {
            std::vector<std::uint8_t> larger;
            larger.reserve(2 * bytes.capacity());
            larger.assign(bytes.begin(), bytes.end());
            WipeContainer(bytes);
            bytes.swap(larger);
        }
        const std::size_t filled = bytes.size();
        bytes.resize(filled + kBlock);
        const ssize_t n = ::read(STDIN_FILENO, bytes.data() + filled, kBlock);
        bytes.resize(filled + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            PrintError("cannot read standard input");
            return false;
        }
        if (static_cast<std::int64_t>(bytes.size()) > kMaxCipherBytes) {
            PrintError("standard input is too large (at most 2 GiB)");
            return false;
        }
        if (n == 0)
            return true;
    }
}

} // namespace

int RunTextEncryptCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "text-encrypt", args, kTextOptions, kTextEncryptHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (!parsed->operands.empty())
        return UsageError("text-encrypt", "text-encrypt takes no file names; it reads standard input");

    std::vector<std::uint8_t> plain;
    const WipeOnExit wipePlain(plain);
    if (!ReadStandardInput(plain))
        return kExitFailed;
    if (plain.empty())
        return kExitOk;
    if (static_cast<std::int64_t>(plain.size()) > kMaxCipherBytes - kHeaderSize) {
        PrintError("standard input is too large (at most 2 GiB)");
        return kExitFailed;
    }
    if (!HaveCurrentKey(context))
        return kExitFailed;
    // The desktop program or another run may have moved on: checked now for an early answer,
    // and again under the lock once the password is in.
    RaiseKeyPositions(context.settings, context.settingsPath);
    KeyRecord& key = context.settings.keys[0];
    RaiseFromRecord(key);
    const auto length = static_cast<std::int32_t>(plain.size());
    if (RefuseShortKey(length, key, "standard input"))
        return kExitFailed;

    SecretText password;
    if (!ReadPassword(parsed->value("password-file"), PasswordEntry::Twice, password))
        return kExitFailed;
    if (!ReserveKeyPadOrRefuse(context, length, BufferPadReservation(length), "standard input"))
        return kExitFailed;
    std::string cipherText;
    PadFault fault;
    const bool encrypted =
        EncryptTextBytes(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()),
                         password.view(), context.settings.ConsumeKey, key, cipherText, &fault);
    password.wipe();
    // The reservation is on the disk already; this records where the key really ended.
    SaveKeyState(context);
    if (!encrypted) {
        const PadFaultMessage refusal = DescribePadFault(fault);
        PrintError("encryption failed: " +
                   (fault ? EnglishText(refusal.id, refusal.argument) : KeyFailureReason(key)));
        return kExitFailed;
    }
    return WriteStandardOutput(cipherText) ? kExitOk : kExitFailed;
}

int RunTextDecryptCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "text-decrypt", args, kTextDecryptOptions, kTextDecryptHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (!parsed->operands.empty())
        return UsageError("text-decrypt", "text-decrypt takes no file names; it reads standard input");

    std::vector<std::uint8_t> text;
    if (!ReadStandardInput(text))
        return kExitFailed;
    if (text.empty())
        return kExitOk;
    const std::vector<std::uint8_t> cipher =
        Ascii6DecodeText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (static_cast<std::int64_t>(cipher.size()) < kHeaderSize) {
        PrintError("standard input holds no cipher text");
        return kExitFailed;
    }
    if (!HaveCurrentKey(context))
        return kExitFailed;
    KeyRecord& key = context.settings.keys[0];

    SecretText password;
    if (!ReadPassword(parsed->value("password-file"), PasswordEntry::Once, password))
        return kExitFailed;
    // A header beyond the key's end means another password or key: decrypting would print
    // garbage and, with consumption on, erase unused pad for nothing.
    const bool doubtful = !HeaderWithinKey(password.view(), cipher.data(), key);
    if (doubtful && !parsed->has("force")) {
        PrintError("the cipher text's key header points beyond the end of the key: most likely a wrong password "
                   "or the wrong key (--force decrypts it all the same)");
        return kExitFailed;
    }
    std::string plain;
    const WipeOnExit wipePlain(plain);
    const int consume = doubtful ? 0 : context.settings.ConsumeKey;
    const bool decrypted = DecryptCipherBytes(cipher, password.view(), consume, key, plain);
    password.wipe();
    if (!decrypted) {
        PrintError("decryption failed: " + KeyFailureReason(key));
        return kExitFailed;
    }
    return WriteStandardOutput(plain) ? kExitOk : kExitFailed;
}

} // namespace qm
