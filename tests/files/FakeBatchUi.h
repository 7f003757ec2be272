#pragma once
// A scripted stand-in for the windows of the file commands: answers come from the script, and
// everything the commands show is recorded. Texts are "#<number>" or "#<number>(<argument>)",
// so a test sees exactly which string and which path a command chose.

#include "files/BatchUi.h"
#include "files/OutputNaming.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qmtest {

struct ShownBox {
    std::string text;
    std::string caption;
    qm::MessageIcon icon;
    bool operator==(const ShownBox&) const = default;
};

class FakeBatchUi : public qm::BatchUi {
public:
    // The script.
    std::optional<std::vector<std::string>> files; // nothing: the file dialog is cancelled
    std::optional<std::string> password;           // nothing: the password dialog is cancelled
    std::deque<bool> answers;                      // yes/no answers in turn; none left: no
    int cancelFromPump = 0;                        // the first pump (counted from 1) that reports a cancel; 0: never
    double cancelAtShare = 0; // a per-block report at this share of a file or later cancels; 0: never

    // What the commands did.
    struct FileDialog {
        std::string title, filter, initialName;
    };
    std::vector<FileDialog> fileDialogs;
    int passwordDialogs = 0;
    int passwordDiscards = 0;
    std::vector<ShownBox> questions;
    std::vector<ShownBox> messages;
    int beeps = 0;
    std::vector<std::string> progressTitles;
    std::vector<std::string> progressTexts;
    int pumps = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> blocks; // per-block reports: done, total
    int openProgressWindows = 0;
    int waitCursor = 0; // begun and not ended
    std::vector<std::string> statuses;
    std::vector<qm::BatchSummary> summaries;
    int keyBoxFills = 0;

    static std::string Text(qm::Str id, const std::string& argument = {})
    {
        std::string text = "#" + std::to_string(static_cast<int>(id));
        return argument.empty() ? text : text + "(" + argument + ")";
    }

    std::string text(qm::Str id, const std::string& argument) override { return Text(id, argument); }

    // The filter and the mask a dialog would show, with this stand-in's texts.
    std::optional<std::vector<std::string>> chooseFiles(const std::string& title, const qm::FileChoice& choice) override
    {
        fileDialogs.push_back(
            {title, qm::MakeSuffixFilter(Text(choice.description), choice.suffix), qm::MakeSuffixMask(choice.suffix)});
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
    bool askYesNo(const std::string& text, const std::string& caption, qm::MessageIcon icon) override
    {
        questions.push_back({text, caption, icon});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showMessage(const std::string& text, const std::string& caption, qm::MessageIcon icon) override
    {
        messages.push_back({text, caption, icon});
    }
    void beep() override { ++beeps; }
    void progressOpen(const std::string& title) override
    {
        progressTitles.push_back(title);
        ++openProgressWindows;
    }
    void progressSetText(const std::string& text) override { progressTexts.push_back(text); }
    bool progressPump() override
    {
        ++pumps;
        return cancelFromPump > 0 && pumps >= cancelFromPump;
    }
    bool progressBlock(std::int64_t done, std::int64_t total) override
    {
        blocks.emplace_back(done, total);
        return cancelAtShare > 0 && static_cast<double>(done) >= cancelAtShare * static_cast<double>(total);
    }
    void progressClose() override { --openProgressWindows; }
    void beginWaitCursor() override { ++waitCursor; }
    void endWaitCursor() override { --waitCursor; }
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void showSummary(const qm::BatchSummary& summary) override { summaries.push_back(summary); }
    void fillKeyBox() override { ++keyBoxFills; }
};

} // namespace qmtest
