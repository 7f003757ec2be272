#pragma once
// The "Statistik" command: reads the key file once and shows the statistics of its bytes and of
// their histogram in two message boxes, one after the other.

#include <string>

class QWidget;

namespace qm {

class KeySession;
class KeyWizardUi;

// Shows the wait cursor while reading; a key file that cannot be read gives a beep and no box.
void ShowKeyStatistics(QWidget* owner, KeyWizardUi& ui, const KeySession& session, const std::string& keyPath);

} // namespace qm
