/*
 * Runs one of the four encrypt and decrypt commands over chosen files, each described by a row of
 * kCommands. RunCryptBatch asks for the files, the password and whether sources go, then opens the
 * progress window and hands the files to processFiles, which takes them in order. Each row gives
 * the dialog title, a filter description (none offers all files), whether the ASCII-6 form is
 * written, mode 1 for encrypting or 0 for decrypting, and the progress texts. Encrypting reserves
 * pad on the disk before any is read; a stop, a refused pad or a declined continuation ends the
 * loop. Afterwards the status line, the saved key state and the key box are updated.
 */
#include "files/CryptBatch.h"

#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "files/CryptFileArmored.h"
#include "files/FileProgress.h"
#include "files/FileUtil.h"
#include "files/NamingSettings.h"
#include "files/OutputNaming.h"
#include "platform/FileIdentity.h"
#include "files/PadFaultText.h"
#include "files/PadReservation.h"

#include <string>
#include <vector>

namespace qm {

namespace {

// Rows in CryptCommand's order, since CryptCommandTable indexes this array by the enum's value.
constexpr CryptCommandParameters kCommands[] = {
    {BatchText::EncryptFilesTitle, std::nullopt, false, 1, BatchText::EncryptingFilesTitle, BatchText::EncryptingFile},
    {BatchText::DecryptFilesTitle, BatchText::CipherFilesDescription, false, 0, BatchText::DecryptingFilesTitle,
     BatchText::DecryptingFile},
    {BatchText::EncryptFilesAscii6Title, std::nullopt, true, 1, BatchText::EncryptingFilesTitle,
     BatchText::EncryptingFile},
    {BatchText::DecryptFilesAscii6Title, BatchText::Ascii6FilesDescription, true, 0, BatchText::DecryptingFilesTitle,
     BatchText::DecryptingFile},
};

const std::string& suffixOf(const CryptCommandParameters& command, const BatchSettings& settings)
{
    return command.ascii6 ? settings.AsciiSuffix : settings.CipherSuffix;
}

std::optional<std::vector<std::string>> chooseFiles(const CryptCommandParameters& command,
                                                    const BatchSettings& settings, BatchUi& ui)
{
    const std::string title = ui.text(command.fileDialogTitle, {});
    if (!command.filterDescription)
        return ui.chooseFiles(title, kAllFilesFilter, kAllFilesMask);
    const std::string& suffix = suffixOf(command, settings);
    return ui.chooseFiles(title, MakeSuffixFilter(ui.text(*command.filterDescription, {}), suffix),
                          MakeSuffixMask(suffix));
}

std::optional<std::string> outputPathFor(const CryptCommandParameters& command, const BatchSettings& settings,
                                         const std::string& input)
{
    const std::string& suffix = suffixOf(command, settings);
    // Encrypting (mode 1) appends the suffix chosen by suffixOf; decrypting builds the name from
    // DecodePrefix and that same suffix.
    return command.mode == 1 ? AppendSuffix(input, suffix) : MakeDecodedName(input, settings.DecodePrefix, suffix);
}

bool runOperation(const CryptCommandParameters& command, const BatchSettings& settings, std::string_view password,
                  const std::string& input, const std::string& output, KeyRecord& key, const BlockProgress& progress,
                  PadFault& fault)
{
    if (command.ascii6)
        return CryptFileArmored(command.mode, settings.ConsumeKey, password, input, output, key, progress, &fault);
    return EncryptFile(command.mode, settings.ConsumeKey, password, input, output, key, progress, &fault);
}

// The files in turn; false when the batch was stopped.
bool processFiles(const CryptCommandParameters& command, const BatchSettings& settings, std::string_view password,
                  const std::vector<std::string>& paths, bool deleteSources, KeyRecord& key, BatchUi& ui)
{
    for (const std::string& input : paths) {
        const std::optional<std::string> output = outputPathFor(command, settings, input);
        ui.progressSetText(ui.text(command.progressText, input));
        // A stop asked in the progress window is seen before this file's output is judged, so the
        // file is left untouched.
        if (ui.progressPump())
            return false;
        // An output that would be the input itself, the key file being read or another key file
        // is refused before anything is opened (and before pad is reserved for it).
        bool ok = IsSeparateOutput(input, output, settings.keyPaths) && !SameFile(*output, key.path);
        // No pad is read before its reservation is on the disk; a key too short, a lock held
        // elsewhere or a reservation that cannot be saved stops the batch.
        std::uint32_t reserved = key.consumed;
        // Only encryption reserves pad; for decryption reserved stays at the current consumed
        // count.
        if (ok && command.mode == 1) {
            const std::int64_t size = FileSize(input);
            const std::int64_t padBytes = FilePadReservation(size);
            if (!ui.reservePad(key, size, padBytes))
                return false;
            // reserved is the consumed value the key reaches once this file's pad is used; it is
            // kept if the file is stopped.
            reserved = ReservedConsumed(key.consumed, padBytes);
        }
        FileProgress progress(ui);
        PadFault fault;
        // The && keeps a refused output from opening anything; the progress object's function lets
        // the operation report blocks and learn of a stop.
        ok = ok && runOperation(command, settings, password, input, *output, key, progress.function(), fault);
        // A stopped file left no output; its source stays, and so does its reservation.
        if (progress.stopped()) {
            KeepPadReservation(key, reserved);
            return false;
        }
        // A refused pad is the key's trouble, not this file's: the next file would meet it too.
        if (fault) {
            ui.reportPadRefusal(PadFaultText(fault, ui), input);
            return false;
        }
        // Only a plain failure asks the person: yes goes on to the next file with this source
        // kept, no ends the batch as stopped.
        if (!ok) {
            if (!ContinueAfterFailure(ui, input))
                return false;
            continue;
        }
        // Sources are deleted only after a success.
        if (deleteSources)
            DeleteSourceAfter(*output, input);
    }
    return true;
}

} // namespace

const CryptCommandParameters& CryptCommandTable(CryptCommand command)
{
    return kCommands[static_cast<int>(command)];
}

void RunCryptBatch(const CryptCommandParameters& command, const BatchSettings& settings, KeyRecord& key, BatchUi& ui)
{
    if (RefuseNamingWithSeparator(settings, ui))
        return;
    bool completed = true;
    // Lets the key state be saved only when some file moved the key's position.
    const std::uint32_t consumedBefore = key.consumed;
    if (const std::optional<std::vector<std::string>> paths = chooseFiles(command, settings, ui)) {
        // The scope is opened before the password is asked and held over the whole batch.
        PasswordScope passwordScope(ui);
        if (const std::optional<std::string_view> password = ui.askPassword()) {
            const bool deleteSources = AskDeleteSources(settings, ui);
            ui.progressOpen(ui.text(command.progressTitle, {}));
            ui.progressResize(kBatchProgressWidth, kBatchProgressHeight);
            ui.beginWaitCursor();
            completed = processFiles(command, settings, *password, *paths, deleteSources, key, ui);
            ui.endWaitCursor();
            ui.progressClose();
        } else {
            // A cancelled password only beeps; completed stays true, so the status reads as ready.
            ui.beep();
        }
    }
    // A cancelled file dialog also ends here with completed still true.
    ui.setStatus(ui.text(completed ? BatchText::Ready : BatchText::OperationCancelled, {}));
    if (key.consumed != consumedBefore)
        ui.saveKeyState();
    ui.fillKeyBox();
}

} // namespace qm
