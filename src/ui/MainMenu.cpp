#include "ui/MainMenu.h"

#include "ui/CommandIds.h"
#include "ui/Strings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace qm {

namespace {

struct MenuItem {
    int id; // 0 for a separator
    const char* text;
};

struct MenuDefinition {
    const char* title;
    std::initializer_list<MenuItem> items;
};

// The menu bar, item by item. The texts after a tab name the editor's own keys, in German as the
// editor's context menu names them; the window's one shortcut of its own is F1 for the help.
const MenuDefinition kMenus[] = {
    {"&Datei",
     {{CmdLoadText, "&Öffnen .."},
      {CmdSaveText, "&Speichern unter.."},
      {0, nullptr},
      {CmdEncryptText, "&Verschlüsseln"},
      {CmdDecryptText, "&Entschlüsseln"},
      {0, nullptr},
      {CmdClose, "&Schliessen"}}},
    {"&Bearbeiten",
     {{CmdUndo, "&Rückgängig\tStrg+Z"},
      {0, nullptr},
      {CmdCut, "&Ausschneiden\tStrg+X"},
      {CmdCopy, "&Kopieren\tStrg+C"},
      {CmdPaste, "&Einfügen\tStrg+V"},
      {0, nullptr},
      {CmdSelectAll, "Alles &markieren"},
      {0, nullptr},
      {CmdClear, "&Löschen"}}},
    {"&Kryptographie",
     {{CmdKeyWizard, "&Schlüssel Generator .."},
      {0, nullptr},
      {CmdEncryptFiles, "Datei(en) &verschlüsseln .."},
      {CmdDecryptFiles, "Datei(en) &entschlüsseln .."},
      {0, nullptr},
      {CmdEncryptFilesAscii6, "Datei(en) verschlüsseln (ASCII-6 Bit) .."},
      {CmdDecryptFilesAscii6, "Datei(en) entschlüsseln (ASCII-6 Bit) .."},
      {0, nullptr},
      {CmdToAscii6, "Datei(en) umwandeln: &Binär--> ASCII-6 Bit .."},
      {CmdFromAscii6, "Datei(en) umwandeln: &ASCII-6 Bit --> Binär .."}}},
    {"&Einstellungen",
     {{CmdSettings, "&Einstellungen ..."},
      {0, nullptr},
      {CmdSelfTest, "&Testen (verschlüsseln/entschlüsseln/kodieren) .."}}},
    // The about box also stands here, as the window system gives no portable system menu.
    {"&?", {{CmdHelp, nullptr}, {CmdAbout, "&Info über .."}}},
};

} // namespace

std::map<int, QAction*> BuildMainMenu(QMenuBar* menuBar, const std::function<void(int)>& run,
                                      const std::function<void()>& opened)
{
    std::map<int, QAction*> actions;
    for (const MenuDefinition& definition : kMenus) {
        QMenu* menu = menuBar->addMenu(QString::fromUtf8(definition.title));
        QObject::connect(menu, &QMenu::aboutToShow, menu, opened);
        for (const MenuItem& item : definition.items) {
            if (!item.id) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text ? QString::fromUtf8(item.text) : Text(Str::HelpMenuItem));
            const int id = item.id;
            if (id == CmdHelp) {
                // F1 opens the help wherever the focus is in the main window.
                action->setShortcut(QKeySequence(Qt::Key_F1));
                action->setShortcutContext(Qt::WindowShortcut);
            }
            QObject::connect(action, &QAction::triggered, menu, [run, id] { run(id); });
            actions[id] = action;
        }
    }
    return actions;
}

} // namespace qm
