#pragma once
// The "Schlüssel &prüfen" command of the key generator's third page: checks the key file (its
// unused part when it is in the key history) with a progress window that can stop it, then shows
// the grades in a message box.

#include <string>

class QWidget;

namespace qm {

class KeyWizardUi;
struct KeyCheckWords;
class KeySession;
struct Settings;

// The German words of the result box.
KeyCheckWords GermanKeyCheckWords();

void RunKeyCheck(QWidget* owner, KeyWizardUi& ui, KeySession& session, const std::string& keyPath);

} // namespace qm
