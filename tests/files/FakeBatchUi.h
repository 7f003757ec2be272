#pragma once
// A scripted stand-in for a front end of the file commands: answers come from the script, and
// every question and event is recorded. A message is recorded as "#<number>" or
// "#<number>(<argument>)", so a test sees exactly which text and which path a command chose.

#include "files/BatchUi.h"
#include "files/OutputNaming.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qmtest {

class FakeBatchUi : public qm::BatchUi {
public:
    // The script.
    std::optional<std::vector<std::string>> files; // nothing: the file dialog is cancelled
    std::optional<std::string> password;           // nothing: the password dialog is cancelled
    std::deque<bool> answers;                      // yes/no answers in turn; none left: no
    int cancelFromPump = 0;   // the first check between files (counted from 1) that reports a stop; 0: never
    double cancelAtShare = 0; // a progress report at this share of a file or later stops; 0: never

    // What the commands did.
    struct FileDialog {
        qm::BatchKind kind;
        std::string filter, initialName;
    };
    std::vector<FileDialog> fileDialogs;
    int passwordDialogs = 0;
    int passwordDiscards = 0;
    // Questions in turn: "delete(<count>)", "doubt(<file>)", or the failure's message.
    std::vector<std::string> questions;
    std::vector<std::string> failures; // reported without a question
    std::vector<std::string> warnings; // the message, or "reuse(<file>: <ranges>)"
    std::vector<qm::Message> refusals; // the command's and the ledger's
    std::vector<std::int64_t> shortagesShown;
    int settingsNotSaved = 0;
    std::vector<qm::BatchKind> batches; // started
    unsigned workers = 0;
    std::vector<std::string> started; // files taken up, in turn
    std::vector<std::pair<std::size_t, qm::FileEnd>> ended;
    int pumps = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> blocks; // progress reports: done, total
    std::vector<std::vector<std::string>> inWork;              // the files in work, as they changed
    std::vector<qm::BatchSummary> summaries;

    static std::string Text(qm::Str id, const std::string& argument = {})
    {
        std::string text = "#" + std::to_string(static_cast<int>(id));
        return argument.empty() ? text : text + "(" + argument + ")";
    }
    static std::string Text(const qm::Message& message) { return Text(message.id, message.argument); }

    // The filter and the mask a dialog would show, with this stand-in's texts.
    std::optional<std::vector<std::string>> chooseFiles(qm::BatchKind kind, const qm::FileChoice& choice) override
    {
        fileDialogs.push_back(
            {kind, qm::MakeSuffixFilter(Text(choice.description), choice.suffix), qm::MakeSuffixMask(choice.suffix)});
        return files;
    }
    std::optional<std::string_view> askPassword() override
    {
        ++passwordDialogs;
        if (!password)
            return std::nullopt;
        return std::string_view(*password);
    }
    void discardPassword() override { ++passwordDiscards; }

    bool askDeleteSources(std::size_t count) override { return ask("delete(" + std::to_string(count) + ")"); }
    bool decryptDespiteDoubt(const std::string& file, qm::Doubt) override { return ask("doubt(" + file + ")"); }
    bool acceptPlainForm(const std::string& file) override { return ask("plain(" + file + ")"); }
    bool continueAfterFailure(const std::string&, const qm::Message& failure) override { return ask(Text(failure)); }

    void batchStarted(qm::BatchKind kind, std::size_t, unsigned workerCount) override
    {
        batches.push_back(kind);
        workers = workerCount;
    }
    void fileStarted(std::size_t, const std::string& file) override { started.push_back(file); }
    void fileEnded(std::size_t index, qm::FileEnd end) override { ended.emplace_back(index, end); }
    bool progress(const qm::ProgressSnapshot& snapshot) override
    {
        blocks.emplace_back(snapshot.done, snapshot.total);
        if (inWork.empty() || inWork.back() != snapshot.inWork)
            inWork.push_back(snapshot.inWork);
        return cancelAtShare > 0 &&
               static_cast<double>(snapshot.done) >= cancelAtShare * static_cast<double>(snapshot.total);
    }
    bool stopRequested() override
    {
        ++pumps;
        return cancelFromPump > 0 && pumps >= cancelFromPump;
    }

    void reportFailure(const std::string&, const qm::Message& failure) override { failures.push_back(Text(failure)); }
    void reportWarning(const std::string&, const qm::Message& warning) override { warnings.push_back(Text(warning)); }
    void warnReuse(const std::string& file, const std::string& ranges) override
    {
        warnings.push_back("reuse(" + file + ": " + ranges + ")");
    }
    void reportRefusal(const qm::Message& message) override { refusals.push_back(message); }
    void reportShortage(std::int64_t needed, const qm::KeyRecord&) override { shortagesShown.push_back(needed); }
    void reportLedgerRefusal(const qm::Message& message) override { refusals.push_back(message); }
    void reportSettingsNotSaved(const std::string&) override { ++settingsNotSaved; }
    void batchDone(const qm::BatchSummary& summary) override { summaries.push_back(summary); }

    // The one summary of a command that ran: cancelled or not.
    bool cancelled() const { return !summaries.empty() && summaries.back().cancelled; }

private:
    bool ask(std::string question)
    {
        questions.push_back(std::move(question));
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace qmtest
