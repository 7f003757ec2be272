/*
 * Gives the key box a context menu with three checkable choices (whole pad, first half, second
 * half) and an entry that destroys the current key. The menu is built anew on each request, with
 * the session's current half checked, and only when the first key entry exists and has a path.
 * Choosing a half asks the session to switch, warns when that half is in use or names the failure,
 * then saves the settings and refreshes the key box.
 */
#include "ui/KeyHalfMenu.h"

#include "ops/KeySession.h"
#include "ops/LedgerMessages.h"
#include "ui/KeyShareCommands.h"
#include "ui/MainDialog.h"
#include "ui/Strings.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

namespace qm {

namespace {

// The save and the refresh run on every outcome, including a half in use and a failure.
void ChooseHalf(MainDialog& window, PadHalf half)
{
    const HalfResult result = window.session().chooseHalf(half);
    if (result.change == HalfChange::HalfInUse) {
        window.beep();
        window.message(Text(Str::KeyHalfInUse), Text(Str::AttentionCaption), MessageIcon::Warning);
    } else if (result.change == HalfChange::Failed) {
        window.beep();
        // The half's status and failed path are wrapped as a reservation result, with zero and
        // empty for the other two fields, so the reservation's own failure texts are reused.
        const PadFaultMessage failure = ReserveFailureMessage({result.status, result.failedPath, 0, {}});
        window.message(Text(failure.id, QString::fromStdString(failure.argument)), Text(Str::ErrorCaption),
                       MessageIcon::Error);
    }
    // Saved at once: quillmark-cli and the next start read the position from the settings file.
    if (!window.session().save())
        window.reportSettingsNotSaved();
    window.refreshKeyBox();
}

} // namespace

void InstallKeyHalfMenu(MainDialog& window)
{
    QComboBox* box = window.keyBox();
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the box as context object the connection ends when the box is destroyed; the window is
    // captured by reference.
    QObject::connect(box, &QComboBox::customContextMenuRequested, box, [&window, box](const QPoint& at) {
        if (window.settings().keyCount <= 0 || window.settings().keys[0].path.empty())
            return;
        // A stack menu run with exec: the group is parented to it, so both are gone once the menu
        // closes.
        QMenu menu(box);
        // An action group is exclusive by default, so checking one half unchecks the others.
        auto* group = new QActionGroup(&menu);
        const PadHalf current = window.session().currentHalf();
        const std::pair<PadHalf, Str> choices[] = {{PadHalf::Whole, Str::KeyHalfWhole},
                                                   {PadHalf::First, Str::KeyHalfFirst},
                                                   {PadHalf::Second, Str::KeyHalfSecond}};
        for (const auto& [half, text] : choices) {
            QAction* action = menu.addAction(Text(text));
            action->setCheckable(true);
            action->setChecked(half == current);
            group->addAction(action);
            // Each action captures its own half by value, so the three entries stay distinct after
            // the loop.
            QObject::connect(action, &QAction::triggered, box, [&window, half = half] { ChooseHalf(window, half); });
        }
        menu.addSeparator();
        QObject::connect(menu.addAction(Text(Str::KeyDestroyMenu)), &QAction::triggered, box,
                         [&window] { DestroyCurrentKey(window); });
        // The request gives the point in the box's coordinates; the menu needs screen coordinates.
        menu.exec(box->mapToGlobal(at));
    });
}

} // namespace qm
