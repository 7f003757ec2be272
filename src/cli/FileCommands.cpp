// encrypt, decrypt, encode, decode and selftest: the desktop program's file commands run over
// the files named on the command line.

#include "cli/Commands.h"
#include "cli/KeyChecks.h"
#include "cli/TerminalBatchUi.h"
#include "files/BatchSteps.h"
#include "files/ConvertBatch.h"
#include "files/OutputNaming.h"
#include "ops/CryptBatch.h"
#include "ops/SelfTest.h"
#include "platform/FileIdentity.h"
#include "platform/FileKind.h"

#include <cstdio>
#include <sys/stat.h>

namespace qm {

namespace {

// Printed as it stands by ParseCommandArgs when encrypt gets --help or -h; RunCrypt picks it or
// kDecryptHelp by direction.
constexpr char kEncryptHelp[] =
    "Usage: quillmark-cli encrypt [--armor] [--authenticate|--no-authenticate] [--delete] [--jobs N]\n"
    "                             [--password-file FILE] FILE...\n"
    "\n"
    "Encrypts each FILE with the current key into FILE + CipherSuffix (\".qmk\"), or with --armor\n"
    "into ASCII-6-bit cipher text FILE + AsciiSuffix (\".asc\"). The password is asked twice.\n"
    "A file for which the key has too little unused key left stops the run before it. With\n"
    "--delete each source is overwritten and deleted once its output is safely on the disk.\n"
    "Prints the name of each output written.\n"
    "--authenticate writes the authenticated form (a Poly1305 tag keyed with 32 more key bytes:\n"
    "a changed byte or a wrong password is found before anything is kept); peers need Quillmark\n"
    "to read it. The setting Authenticate chooses it by default; --no-authenticate overrides.\n"
    "\n"
    "Every output is written to a new owner-only file beside its name and takes that name\n"
    "only when complete; a failure leaves an existing file of the name as it was. Sources\n"
    "that are no regular file (folder, device, pipe, socket) are refused.\n"
    "\n"
    "--delete overwrites the source once with 0x55 in place before removing it. That reaches\n"
    "the data only where the file system writes in place: not old copies kept by SSDs, by\n"
    "copy-on-write file systems (btrfs, ZFS), by snapshots or by backups. Use full-disk\n"
    "encryption for those. A source that is a symbolic link or has other hard links is kept.\n"
    "\n"
    "--jobs N works on up to N files at once (default: as many as the machine has cores). Each\n"
    "file gets the key that --jobs 1, one file after the other, would give it, and messages about\n"
    "the files come in their order. A failure that stops the run, or Ctrl-C, stops the files in\n"
    "work without output; a file already complete keeps its output, and then also its source.\n";

constexpr char kDecryptHelp[] =
    "Usage: quillmark-cli decrypt [--allow-plain] [--armor] [--delete] [--force] [--jobs N] [--password-file FILE]\n"
    "                              FILE...\n"
    "\n"
    "Decrypts each cipher FILE with the current key: the suffix (CipherSuffix, with --armor\n"
    "AsciiSuffix) is dropped and DecodePrefix (\"~\") put in front of the name. Prints the name\n"
    "of each output written.\n"
    "\n"
    "A file whose key header points at or beyond the end of the key was almost surely made\n"
    "with another password or key: it is refused unless --force is given, and even then its\n"
    "cipher file is not deleted and no key is erased. --delete, --jobs: see \"encrypt --help\".\n"
    "\n"
    "With Authenticate=1 in the settings file, a cipher file of the plain form (no tag) is\n"
    "decrypted but not authenticated: a warning says so, and its cipher file is not deleted\n"
    "and its key not erased unless --allow-plain is given.\n";

// encode and decode share kConvertOptions, so both accept the same --delete and --jobs.
constexpr char kEncodeHelp[] =
    "Usage: quillmark-cli encode [--delete] [--jobs N] FILE...\n"
    "\n"
    "Converts each FILE into ASCII-6-bit text FILE + AsciiSuffix, without key or password.\n"
    "--jobs: see \"encrypt --help\".\n";

constexpr char kDecodeHelp[] =
    "Usage: quillmark-cli decode [--delete] [--jobs N] FILE...\n"
    "\n"
    "Converts each ASCII-6-bit text FILE back into bytes: the suffix is dropped and\n"
    "DecodePrefix put in front of the name. --jobs: see \"encrypt --help\".\n";

constexpr char kSelfTestHelp[] =
    "Usage: quillmark-cli selftest [--password-file FILE] FILE...\n"
    "\n"
    "Sends each FILE through encryption and decryption, armored encryption and decryption (each\n"
    "in the standard and the authenticated form), and ASCII-6-bit conversion and back, with the\n"
    "current key, and checks that each comes back byte for byte. The files are only read; no key\n"
    "byte is erased, but the key's used count moves on as for any encryption (four times).\n";

// The encrypt option table; ParseCommandArgs adds --quiet and --verbose, and ParseArgs handles
// --help itself.
constexpr OptionSpec kCryptOptions[] = {{"armor", false},  {"authenticate", false}, {"no-authenticate", false},
                                        {"delete", false}, {"jobs", true},          {"password-file", true}};
// Decrypt takes --force and --allow-plain instead of the authentication switches; RunCrypt reads
// those two only when decrypting.
constexpr OptionSpec kDecryptOptions[] = {{"allow-plain", false}, {"armor", false}, {"delete", false},
                                          {"force", false},       {"jobs", true},   {"password-file", true}};
constexpr OptionSpec kConvertOptions[] = {{"delete", false}, {"jobs", true}};

// More workers than this would only wait for the disk.
constexpr std::uint32_t kMostJobs = 256;
// selftest accepts only a password file besides the common flags.
constexpr OptionSpec kSelfTestOptions[] = {{"password-file", true}};

// --authenticate and --no-authenticate override the setting Authenticate.
bool AuthenticateChosen(const ParsedArgs& args, const Settings& settings)
{
    // --no-authenticate is checked first, so giving both switches turns authentication off;
    // without either, the setting decides and any nonzero value means on.
    if (args.has("no-authenticate"))
        return false;
    return args.has("authenticate") || settings.Authenticate != 0;
}

BatchSettings BatchSettingsFor(CliContext& context, bool deleteSources, std::int32_t jobs)
{
    // Starts from the session's settings for this job count and replaces only the deletion choice.
    BatchSettings settings = context.session().batchSettings(jobs);
    // The deletion question is answered by --delete, whatever the desktop program's setting.
    settings.DeleteafterOperation = deleteSources ? 1 : 0;
    return settings;
}

// --jobs N: from 1 on; without it the setting Jobs (0: as many as the machine has cores).
// Nothing, with a usage error given, for anything else.
std::optional<std::int32_t> JobsChosen(const ParsedArgs& args, const Settings& settings, std::string_view command,
                                       int& exitCode)
{
    const std::optional<std::string> text = args.value("jobs");
    // Without --jobs, the setting Jobs is returned as it stands, without the range check applied
    // to --jobs.
    if (!text)
        return settings.Jobs;
    const std::optional<std::uint32_t> jobs = ParseUnsigned32(*text);
    // ParseUnsigned32 already refuses signs, blanks and values beyond 32 bits; this adds the range
    // 1 to kMostJobs, so "0" or "300" gives exit code 2.
    if (!jobs || *jobs == 0 || *jobs > kMostJobs) {
        exitCode = UsageError(command, "--jobs needs a whole number from 1 to " + std::to_string(kMostJobs));
        return std::nullopt;
    }
    // The cast cannot overflow, since the value is at most 256.
    return static_cast<std::int32_t>(*jobs);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    // Any stat failure, not only a missing file, counts as not existing.
    return ::stat(path.c_str(), &info) == 0;
}

// Why a file's operation failed, worked out afterwards from what can be seen on the disk.
std::string FailureReason(const std::string& input, const std::optional<std::string>& output,
                          const std::vector<std::string>& keyPaths, const KeyRecord* key)
{
    // The checks run in a fixed order and the first match gives the message, so a source that is a
    // folder is reported as such before any read or write check.
    if (IsIrregularSource(input))
        return "not a regular file (a folder, device, pipe or socket)";
    // An empty optional from the output naming is read as a name over the path limit.
    if (!output)
        return "the output name would be longer than the path limit";
    if (!IsSeparateOutput(input, output, keyPaths))
        return "the output name would be the input itself or a key file (see the suffix and prefix settings)";
    if (std::string reason = UnreadableReason(input); !reason.empty())
        return "cannot read it: " + reason;
    // key is null for encode and decode, which use no key file, so this check is skipped for them.
    if (key) {
        if (std::string reason = UnreadableReason(key->path); !reason.empty())
            return "cannot read the key file '" + key->path + "': " + reason;
    }
    if (std::string reason = UnwritableReason(*output); !reason.empty())
        return "cannot write '" + *output + "': " + reason;
    // Reached when every visible check passes, so the cause lies in the file's contents or in an
    // I/O error that is no longer visible.
    return "the file could not be processed (too short, or a read or write error)";
}

// Prints the outputs of the files that succeeded; checks that their sources went when asked.
bool ReportOutputs(const TerminalBatchUi& ui, bool deleteSources,
                   const std::function<std::optional<std::string>(const std::string&)>& outputFor)
{
    // Stays true unless a source that was to be deleted is still there, whatever the reason.
    bool allDeleted = true;
    for (const FileOutcome& outcome : ui.outcomes()) {
        // Failed and stopped files print no output name.
        if (outcome.failed || outcome.stopped)
            continue;
        // The name is formed again from the input with the command's own naming lambda; a name
        // that cannot be formed prints nothing.
        if (const auto output = outputFor(outcome.input))
            PrintLine(*output);
        // A remaining source makes the result false even when it was kept deliberately; only the
        // message is left out then.
        if (deleteSources && Exists(outcome.input)) {
            // A link, a hard-linked source or a doubtful decryption's source was kept on purpose,
            // and the batch has said why.
            if (!outcome.sourceKept && SharingOf(outcome.input) == SharedFile::No)
                PrintError("could not delete the source '" + outcome.input + "'");
            allDeleted = false;
        }
    }
    // The flush surfaces any write error on the listed names, so a full or closed standard output
    // also gives exit code 1.
    return std::fflush(stdout) == 0 && allDeleted;
}

int RunCrypt(CliContext& context, CommandArgs args, Direction direction)
{
    const char* name = direction == Direction::Encrypt ? "encrypt" : "decrypt";
    int exitCode = kExitOk;
    // The option table and help are chosen by direction; the span conversion gives both arms of
    // the conditional the same type.
    const auto parsed =
        ParseCommandArgs(context, name, args,
                         direction == Direction::Encrypt ? std::span<const OptionSpec>(kCryptOptions) : kDecryptOptions,
                         direction == Direction::Encrypt ? kEncryptHelp : kDecryptHelp, exitCode);
    if (!parsed)
        return exitCode;
    // Usage checks come before the key check, so a missing file operand gives exit code 2 even
    // without a key.
    if (parsed->operands.empty())
        return UsageError(name, std::string(name) + " needs at least one file");
    // Runs before --jobs is checked, so with no key a bad --jobs value is reported only as the
    // missing key.
    if (!HaveCurrentKey(context))
        return kExitFailed;

    const std::optional<std::int32_t> jobs = JobsChosen(*parsed, context.settings, name, exitCode);
    if (!jobs)
        return exitCode;
    const bool armor = parsed->has("armor");
    const bool deleteSources = parsed->has("delete");
    BatchSettings settings = BatchSettingsFor(context, deleteSources, *jobs);
    // Only encryption chooses the form; decryption leaves Authenticate as the session's batch
    // settings gave it.
    if (direction == Direction::Encrypt)
        settings.Authenticate = AuthenticateChosen(*parsed, context.settings);
    // A reference into settings, which lives until the function returns, as the lambdas below that
    // capture it by reference require.
    const std::string& suffix = armor ? settings.AsciiSuffix : settings.CipherSuffix;
    // Encryption appends the suffix, as "a.txt" to "a.txt.qmk"; decryption drops it and puts
    // DecodePrefix in front, as "a.txt.qmk" to "~a.txt".
    const auto outputFor = [&](const std::string& input) {
        return direction == Direction::Encrypt ? AppendSuffix(input, suffix)
                                               : MakeDecodedName(input, settings.DecodePrefix, suffix);
    };
    // Entry 0 is present here, since HaveCurrentKey returned true.
    KeyRecord& key = context.settings.keys[0];

    TerminalBatchOptions options;
    options.files = parsed->operands;
    options.passwordFile = parsed->value("password-file");
    // Encryption asks for the password twice and decryption once, as the help texts say.
    options.passwordEntry = direction == Direction::Encrypt ? PasswordEntry::Twice : PasswordEntry::Once;
    options.deleteSources = deleteSources;
    // --force and --allow-plain are in the decrypt table only, and are set only when decrypting.
    options.force = direction == Direction::Decrypt && parsed->has("force");
    options.allowPlain = direction == Direction::Decrypt && parsed->has("allow-plain");
    // The reason is worked out only when asked, from the disk as it is then; the captures by
    // reference stay valid while ui lives, and ui ends with this function.
    options.failureReason = [&](const std::string& input) {
        return FailureReason(input, outputFor(input), settings.keyPaths, &key);
    };
    TerminalBatchUi ui(context, std::move(options));

    // Two switches give four cases: armor selects the ASCII-6-bit variants, and direction selects
    // encrypt or decrypt.
    const CryptCommand command =
        armor ? (direction == Direction::Encrypt ? CryptCommand::EncryptFilesAscii6 : CryptCommand::DecryptFilesAscii6)
              : (direction == Direction::Encrypt ? CryptCommand::EncryptFiles : CryptCommand::DecryptFiles);
    context.session().runCryptBatch(command, settings, ui);
    const bool reported = ReportOutputs(ui, deleteSources, outputFor);
    // Exit 1 when the batch reported trouble, or when the outputs could not all be listed or the
    // sources deleted; 0 otherwise.
    return ui.troubled() || !reported ? kExitFailed : kExitOk;
}

int RunConvert(CliContext& context, CommandArgs args, ConvertDirection direction)
{
    // ToAscii6 is encode; any other direction is taken as decode.
    const bool encode = direction == ConvertDirection::ToAscii6;
    const char* name = encode ? "encode" : "decode";
    int exitCode = kExitOk;
    const auto parsed =
        ParseCommandArgs(context, name, args, kConvertOptions, encode ? kEncodeHelp : kDecodeHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.empty())
        return UsageError(name, std::string(name) + " needs at least one file");
    const std::optional<std::int32_t> jobs = JobsChosen(*parsed, context.settings, name, exitCode);
    if (!jobs)
        return exitCode;
    const bool deleteSources = parsed->has("delete");
    // Converting needs no key, so there is no HaveCurrentKey check, and FailureReason gets a null
    // key.
    const BatchSettings settings = BatchSettingsFor(context, deleteSources, *jobs);
    // Both directions use AsciiSuffix: encode appends it, and decode drops it and adds
    // DecodePrefix.
    const auto outputFor = [&](const std::string& input) {
        return encode ? AppendSuffix(input, settings.AsciiSuffix)
                      : MakeDecodedName(input, settings.DecodePrefix, settings.AsciiSuffix);
    };
    TerminalBatchOptions options;
    options.files = parsed->operands;
    options.deleteSources = deleteSources;
    options.failureReason = [&](const std::string& input) {
        return FailureReason(input, outputFor(input), settings.keyPaths, nullptr);
    };
    TerminalBatchUi ui(context, std::move(options));

    // Unlike RunCrypt, there is no password entry and no Authenticate choice.
    context.session().runConvertBatch(direction, settings, ui);
    const bool reported = ReportOutputs(ui, deleteSources, outputFor);
    return ui.troubled() || !reported ? kExitFailed : kExitOk;
}

} // namespace

// The four public file commands only fix the direction and hand over to RunCrypt or RunConvert.
int RunEncryptCommand(CliContext& context, CommandArgs args)
{
    return RunCrypt(context, args, Direction::Encrypt);
}

int RunDecryptCommand(CliContext& context, CommandArgs args)
{
    return RunCrypt(context, args, Direction::Decrypt);
}

int RunEncodeCommand(CliContext& context, CommandArgs args)
{
    return RunConvert(context, args, ConvertDirection::ToAscii6);
}

int RunDecodeCommand(CliContext& context, CommandArgs args)
{
    return RunConvert(context, args, ConvertDirection::FromAscii6);
}

int RunSelfTestCommand(CliContext& context, CommandArgs args)
{
    int exitCode = kExitOk;
    const auto parsed = ParseCommandArgs(context, "selftest", args, kSelfTestOptions, kSelfTestHelp, exitCode);
    if (!parsed)
        return exitCode;
    if (parsed->operands.empty())
        return UsageError("selftest", "selftest needs at least one file");
    if (!HaveCurrentKey(context))
        return kExitFailed;
    // Entry 0 exists here because HaveCurrentKey returned true.
    KeyRecord& key = context.settings.keys[0];

    TerminalBatchOptions options;
    options.files = parsed->operands;
    options.passwordFile = parsed->value("password-file");
    // There is no output name to check, so once the input and key file pass, the failure is put
    // down to the round trip.
    options.failureReason = [&](const std::string& input) {
        if (std::string reason = UnreadableReason(input); !reason.empty())
            return "cannot read it: " + reason;
        if (std::string reason = UnreadableReason(key.path); !reason.empty())
            return "cannot read the key file '" + key.path + "': " + reason;
        // Wrapped in std::string so that every return gives the lambda the same type.
        return std::string("a round trip did not give back the same bytes");
    };
    TerminalBatchUi ui(context, std::move(options));
    context.session().runSelfTest(ui);
    // No outputs are listed; only the batch's trouble state decides the exit code.
    return ui.troubled() ? kExitFailed : kExitOk;
}

} // namespace qm
