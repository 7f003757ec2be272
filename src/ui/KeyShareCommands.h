#pragma once
// The desktop side of a pad for two: handing a copy over from the key generator, taking the half
// a chosen copy's mark names, and ending a key from the key box's context menu.

#include "files/MessageIcon.h"

#include <QString>

#include <string>

class QWidget;

namespace qm {

class KeySession;
class KeyWizardUi;
class MainDialog;
struct MarkResult;

// "Kopie für eine zweite Person...": asks for the folder, writes and checks the copy with its
// mark, and says what became of it (with the fingerprint).
void ShareKeyFromWizard(QWidget* owner, KeyWizardUi& ui, KeySession& session, const std::string& keyPath);

// What to tell the person after a key was chosen and its mark looked at; empty text for nothing.
struct MarkMessage {
    QString text;
    MessageIcon icon = MessageIcon::Information;
};
MarkMessage MarkOutcomeMessage(const MarkResult& result);

// The current key, just chosen with the browse button: takes the half its mark names and says so.
void TakeHalfFromMark(MainDialog& window);

// "Schlüssel vernichten...": asks ("Nein" the default), then overwrites and removes the current key.
void DestroyCurrentKey(MainDialog& window);

// "Fingerabdruck: K7M2-9QXD-4RTA" for the key, or empty when it cannot be read.
QString FingerprintText(const KeySession& session, const std::string& keyPath);

} // namespace qm
