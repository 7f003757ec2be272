// text-encrypt and text-decrypt: standard input to standard output in the editor's form, the
// bytes taken and given as they are.

#include "armor/Ascii6Text.h"
#include "cli/Commands.h"
#include "cli/KeyChecks.h"
#include "cli/PasswordInput.h"
#include "cli/TerminalBatchUi.h"
#include "files/EditorCipher.h"
#include "files/KeyOffsetCheck.h"
#include "files/PadFaultText.h"
#include "ops/PadReservation.h"
#include "ops/TextCrypt.h"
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

constexpr char kDoubtfulHeader[] =
    "the cipher text's key header points beyond the end of the key, or the text runs past it: most likely a "
    "wrong password or the wrong key, or a sender whose key ran past its end and went on at its start (which "
    "reused key)";

constexpr OptionSpec kTextOptions[] = {{"authenticate", false}, {"no-authenticate", false}, {"password-file", true}};
constexpr OptionSpec kTextDecryptOptions[] = {{"force", false}, {"password-file", true}};

constexpr char kTextEncryptHelp[] =
    "Usage: quillmark-cli text-encrypt [--authenticate|--no-authenticate] [--password-file FILE] < PLAIN > CIPHER\n"
    "\n"
    "Encrypts standard input with the current key, as the editor encrypts its text, and writes\n"
    "the cipher text as ASCII-6-bit lines of 40 characters with CR LF. The bytes of standard\n"
    "input are taken as they are. Empty input gives empty output and asks for no password.\n"
    "The password is asked twice on the terminal, or read from the first line of FILE.\n"
    "--authenticate writes the authenticated form (32 more key bytes for a Poly1305 tag); the\n"
    "setting Authenticate chooses it by default, --no-authenticate overrides.\n";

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
    TerminalTextUi ui(*parsed, "standard input");
    std::string cipherText;
    const TextOutcome outcome = context.session().encryptText(
        std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()), ui, cipherText,
        !parsed->has("no-authenticate") && (parsed->has("authenticate") || context.settings.Authenticate));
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

    TerminalTextUi ui(*parsed, "standard input");
    std::string plain;
    const WipeOnExit wipePlain(plain);
    const TextOutcome outcome = context.session().decryptText(cipher, ui, plain);
    if (outcome.auth == AuthError::TagMismatch || outcome.auth == AuthError::UnknownVersion) {
        PrintError("standard input: " + EnglishText(Str::AuthMismatch, {}));
        return kExitFailed;
    }
    if (outcome.result == TextResult::Failed && ui.askedPassword() && !ui.reportedFailure())
        PrintError("decryption failed: " + KeyFailureReason(context.settings.keys[0]));
    if (outcome.result != TextResult::Done)
        return kExitFailed;
    if (!outcome.reused.empty())
        PrintError("warning: this message shares key with your own encryptions at " + outcome.reused +
                   ": the same key was used twice, and both messages may be readable by others");
    if (context.verbose && outcome.authenticated)
        PrintError("standard input: authenticated, verified unchanged");
    return WriteStandardOutput(plain) ? kExitOk : kExitFailed;
}

} // namespace qm
