#pragma once
// The main window's menu bar, item by item, each item running its command by number.

#include <QString>

#include <functional>
#include <map>

class QAction;
class QMenuBar;

namespace qm {

// Fills the menu bar; run receives the command number of a chosen item, and opened is called
// each time one of the menus opens. Returns the items by command number.
std::map<int, QAction*> BuildMainMenu(QMenuBar* menuBar, const std::function<void(int)>& run,
                                      const std::function<void()>& opened);

} // namespace qm
