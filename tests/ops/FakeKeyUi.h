#pragma once
// Records what the key history shows, in place of the main window.

#include <string>
#include <vector>

#include "ops/KeyUi.h"
#include "texts/Texts.h"

namespace qmtest {

struct ShownMessage {
    std::string text;
    std::string caption;
    qm::MessageIcon icon;
};

class FakeKeyUi : public qm::KeyUi {
public:
    // The desktop's wording, so that what is shown reads as the person would see it.
    std::string text(qm::Str id, const std::string& argument) override
    {
        std::string text = qm::GermanText(id);
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, argument);
        return text;
    }
    void setKeyLines(const std::vector<std::string>& lines) override { keyLines = lines; }
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void beep() override { ++beeps; }
    void showMessage(const std::string& text, const std::string& caption, qm::MessageIcon icon) override
    {
        messages.push_back({text, caption, icon});
    }

    std::vector<std::string> keyLines;
    std::vector<std::string> statuses;
    std::vector<ShownMessage> messages;
    int beeps = 0;
};

} // namespace qmtest
