#pragma once
// What the file commands (batch encryption, conversion, self-test) need of the user: the window
// layer implements it, the tests script it. Texts travel by their string numbers (texts/Texts.h),
// worded by the user interface: German in the desktop, English in the command-line companion.

#include "files/BatchSummary.h"
#include "files/MessageIcon.h"
#include "texts/Texts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A message by its string number, and the "%s" of its text.
struct PadFaultMessage {
    Str id;
    std::string argument;
};

// Where a file of a batch whose files run side by side stands, when the batch turns to it.
enum class FileTurn {
    Steps,    // its steps before or after follow: what is asked or shown concerns this file
    Stopped,  // the batch stopped inside it, or before it was done: it left no output
    LeftAsIs, // it was complete when the batch stopped: its output stays, its source too
};

// Which files a file dialog offers: those whose names end in suffix, named by description
// (the adapter words both); kAllFiles offers every file.
struct FileChoice {
    Str description;
    std::string suffix;
};
inline const FileChoice kAllFiles{Str::AllFilesDescription, ".*"};

class BatchUi {
public:
    virtual ~BatchUi() = default;

    // The text of a string number (UTF-8) with its "%s" replaced by argument.
    virtual std::string text(Str id, const std::string& argument) = 0;

    // An open-file dialog over the main window with multiple selection, existing files only,
    // offering choice. The chosen full paths in the dialog's order, or nothing when cancelled.
    virtual std::optional<std::vector<std::string>> chooseFiles(const std::string& title, const FileChoice& choice) = 0;

    // The password dialog. The password stays in the window layer's one buffer, valid until
    // discardPassword() wipes it; nothing when cancelled.
    virtual std::optional<std::string_view> askPassword() = 0;
    virtual void discardPassword() = 0;

    // A question box with yes and no; true for yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // A message box with one OK button.
    virtual void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // The default beep.
    virtual void beep() = 0;

    // The progress window, owned by the main window, which stays disabled while it is open.
    virtual void progressOpen(const std::string& title) = 0;
    virtual void progressSetText(const std::string& text) = 0;
    // Dispatches pending window messages; true once the user asked to cancel.
    virtual bool progressPump() = 0;
    // Called after every block of the current file with how far its operation is (done of total,
    // in any unit). Shows it and dispatches pending messages now and then, cheaply enough to be
    // called per block; true once the user asked to cancel.
    virtual bool progressBlock(std::int64_t done, std::int64_t total) = 0;
    virtual void progressClose() = 0;

    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;
    virtual void setStatus(const std::string& text) = 0;
    // Files side by side only (one file at a time is named by its progress text): the batch turns
    // to file index (from 0, in the batch's order), inputPath. What follows until the next turn
    // concerns this file.
    virtual void turnTo(std::size_t index, const std::string& inputPath, FileTurn turn)
    {
        (void)index, (void)inputPath, (void)turn;
    }
    // After a batch that ran: how many outputs it wrote and where, and what a stop cost. Shown
    // without a click; the status line keeps its own text.
    virtual void showSummary(const BatchSummary& summary) { (void)summary; }

    // Rebuilds the key box from the key history.
    virtual void fillKeyBox() = 0;
    // The pad ledger refused what a file needed (message says why; a short key is Str::KeyShortage,
    // needed bytes being wanted): nothing of the file was encrypted or decrypted, and the batch
    // ends. reservation: it was an encryption's reservation, so the file never started.
    virtual void reportLedgerRefusal(const PadFaultMessage& message, std::int64_t needed, bool reservation)
    {
        (void)needed, (void)reservation;
        beep();
        showMessage(text(message.id, message.argument), text(Str::ErrorCaption, {}), MessageIcon::Error);
    }
    // The key's position could not be written to the settings file at settingsPath (the record of
    // positions holds it all the same).
    virtual void reportSettingsNotSaved(const std::string& settingsPath)
    {
        beep();
        showMessage(text(Str::SettingsNotSaved, settingsPath), text(Str::AttentionCaption, {}), MessageIcon::Warning);
    }
    // Shows the warning that the message just decrypted shares pad with one's own encryptions.
    virtual void warnReuse(const std::string& ranges)
    {
        showMessage(text(Str::PadReused, ranges), text(Str::WarningCaption, {}), MessageIcon::Warning);
    }

    // An encryption refused the key's pad (text says why) while inputPath was processed; the
    // batch stops after this.
    virtual void reportPadRefusal(const std::string& text, const std::string& inputPath)
    {
        (void)inputPath;
        beep();
        showMessage(text, this->text(Str::ErrorCaption, {}), MessageIcon::Error);
    }
};

// The settings the file commands read.
struct BatchSettings {
    std::string CipherSuffix;
    std::string AsciiSuffix;
    std::string DecodePrefix;
    std::int32_t ConsumeKey = 0;
    std::int32_t DeleteafterOperation = 0;
    // Every key file of the history: no output may be written over one of them.
    std::vector<std::string> keyPaths;
    std::int32_t Authenticate = 0; // encryptions write the authenticated form
    // How many files run side by side: 0 as many as the machine has cores. One runs them one
    // after another on the calling thread, as the batches always did; the desktop program and
    // the command line ask for the cores.
    std::int32_t Jobs = 1;
};

} // namespace qm
