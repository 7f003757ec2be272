#pragma once
// What the key history needs to show things to the user; the main window implements it. Texts
// travel by their string numbers (texts/Texts.h), worded by the user interface.

#include "files/BatchUi.h"
#include "files/MessageIcon.h"
#include "texts/Texts.h"

#include <string>
#include <vector>

namespace qm {

// The key's events (shortage, settings not saved) are those of the batches' port, so a front end
// has one way to show them; here they are worded through text() into the window's own boxes.
class KeyUi : public KeyEvents {
public:
    // The text of a string number (UTF-8) with its "%s" replaced by argument.
    virtual std::string text(Str id, const std::string& argument) = 0;

    // Replaces the key box's lines and selects line 0 (nothing when there are no lines).
    virtual void setKeyLines(const std::vector<std::string>& lines) = 0;
    virtual void setStatus(const std::string& text) = 0;
    // The default beep.
    virtual void beep() = 0;
    // A message box with one OK button.
    virtual void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;

    // The status line says so, and a box which of the two: no key at all, or one too short.
    void reportShortage(std::int64_t needed, const KeyRecord& key) override;
    void reportSettingsNotSaved(const std::string& settingsPath) override;
};

} // namespace qm
