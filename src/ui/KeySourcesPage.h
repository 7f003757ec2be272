#pragma once
// Second page of the key generator: the list of key sources (files and pseudo-random runs) and
// the two commands that write the key file from it or append it to the key file.

#include "keygen/AssembleKey.h"
#include "ui/KeyWizardPage.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace qm {

class KeySourceList;

class KeySourcesPage : public KeyWizardPage {
    Q_OBJECT
public:
    explicit KeySourcesPage(KeyWizard& wizard);

    // Shows the bare key path.
    void entered() override;

    KeySourceList* sourceList() const { return m_list; }
    QLabel* keyLine() const { return m_keyLine; }
    QPushButton* addFilesButton() const { return m_addFiles; }
    QPushButton* addRandomButton() const { return m_addRandom; }
    QPushButton* addSystemRandomButton() const { return m_addSystemRandom; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* extendButton() const { return m_extend; }

public slots:
    // "&Dateien hinzufügen...".
    void addFiles();
    // "&Zufallszahlen hinzufügen...".
    void addRandomRun();
    // "&Systemzufall hinzufügen...".
    void addSystemRandom();
    // "&Neu erstellen" (extend false) and "Zum Schlüssel &hinzufügen" (extend true).
    void writeKey(bool extend);
    // Files and folders chosen or dropped: entries for each, the drag-and-drop dialog before the
    // first folder only.
    void addPaths(const QStringList& paths);

private:
    // The key path followed by the size the list would give.
    void showProjectedSize();
    // False when the count would not fit the signed count that assembly reads (after a message).
    bool acceptCount(std::uint32_t count);
    // Before writing a key without system random: true when the user wants it anyway.
    bool confirmWithoutSystemRandom(const std::vector<std::string>& entries);
    void reportAssemblyFailure(AssemblyFailure failure);
    // True unless the entry's source (the same file, the same seed) is listed already and the
    // user does not want it twice.
    bool mayAdd(const std::string& entry);

    QLabel* m_keyLine = nullptr;
    KeySourceList* m_list = nullptr;
    QPushButton* m_addFiles = nullptr;
    QPushButton* m_addRandom = nullptr;
    QPushButton* m_addSystemRandom = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_extend = nullptr;
};

} // namespace qm
