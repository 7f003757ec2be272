#pragma once
// Third page of the key generator: mixes the key file, eliminates repeated bytes and shows
// statistics about it.

#include "ops/KeyRefine.h"
#include "texts/Texts.h"
#include "ui/KeyWizardPage.h"

#include <cstdint>

class QLabel;
class QPushButton;

namespace qm {

class KeyRefinePage : public KeyWizardPage {
    Q_OBJECT
public:
    explicit KeyRefinePage(KeyWizard& wizard);

    // Shows the key path with the key file's size, measured now.
    void entered() override;

    QLabel* keyLine() const { return m_keyLine; }
    QPushButton* mixButton() const { return m_mix; }
    QPushButton* normalizeButton() const { return m_normalize; }
    QPushButton* statisticsButton() const { return m_statistics; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* shareButton() const { return m_share; }

public slots:
    // "&Mischen".
    void mix();
    // "&Normalisieren".
    void normalize();
    // "Statistik".
    void showStatistics();
    // "Schlüssel &prüfen".
    void checkKey();
    // "&Kopie für eine zweite Person...".
    void shareKey();

private:
    // True, after telling the user, when the key is partly used.
    bool refusePartlyUsedKey();
    void reportPartlyUsed(std::int64_t position);
    // The end of a mixing or normalizing: done names the text of a run that went through.
    void showRefineOutcome(const RefineOutcome& outcome, bool stopped, Str done);
    void reportFailure();

    QLabel* m_keyLine = nullptr;
    QPushButton* m_mix = nullptr;
    QPushButton* m_normalize = nullptr;
    QPushButton* m_statistics = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_share = nullptr;
};

} // namespace qm
