#pragma once
// The texts that the settings store and the key history show, with their string numbers.
// UTF-8; the window layer shows them as they stand.

namespace qm {

enum class AppText {
    ChooseKeyTitle = 10012,    // title of the key file dialog
    KeyShortage = 10033,       // message box text
    Attention = 10034,         // caption
    Ready = 10043,             // status line
    KeyShortageStatus = 10048, // status line
    ReadOnlyKey = 10055,       // message box text, "%s" is the key path
    NoKeyYet = 11604,          // message box text: the shortage when there is no key at all
    NoKeyHint = 11605,         // the empty key box
    KeyPathUnusable = 11614,   // message box text, "%s" is the key path the history refused
};

const char* AppString(AppText id);

// Filter of the key file dialog.
inline constexpr char kKeyFileFilter[] = "Schüssel Dateien (*.pad)|*.pad|Alle Dateien (*.*)|*.*|";
inline constexpr char kKeyFileDefaultExtension[] = "*.pad";

} // namespace qm
