#pragma once
// Records what the key history shows, in place of the main window.

#include <string>
#include <vector>

#include "ops/KeyUi.h"

namespace qmtest {

struct ShownMessage {
    std::string text;
    std::string caption;
    qm::MessageIcon icon;
};

class FakeKeyUi : public qm::KeyUi {
public:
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
