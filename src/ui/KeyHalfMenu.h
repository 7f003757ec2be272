#pragma once
// The key box's context menu: which half of a pad shared with one other person this side
// encrypts in. Decryption reads anywhere, so files keep their format; only encryptions are kept
// apart.

namespace qm {

class MainDialog;

// Gives the window's key box the menu; the window calls it once while it builds its controls.
void InstallKeyHalfMenu(MainDialog& window);

} // namespace qm
