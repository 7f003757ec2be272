#pragma once
// The key history: up to eight key files, most recently used first, entry 0 current.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"
#include "ops/KeyMeasure.h"
#include "ops/KeyUi.h"
#include "texts/Texts.h"

namespace qm {

// Makes the key file at path entry 0: the entry whose path equals path exactly, or else a new
// entry, measured, pushing out entry 7 when the history is full. Either way its consumed is
// raised to the user's record of positions, so a key used elsewhere or dropped from the history
// continues where it was. False, changing nothing, when path is empty or would be a new entry
// that the settings file cannot hold (longer than kMaxKeyPathLength, or holding a line break or
// a double quote).
bool UseKeyFile(Settings& settings, std::string_view path);

// UseKeyFile with the path the user chose, canonical (links resolved, "." and ".." removed): the
// browse button and use-key. Never a history entry whose path merely begins with it.
bool UseChosenKeyFile(Settings& settings, std::string_view path);

// The paths of every key file in the history, entry 0 first.
std::vector<std::string> KeyPaths(const Settings& settings);

// One line of the key box: "path (consumed / size, percent%)" with " - rd" for a read-only key.
std::string KeyLabel(const KeyRecord& key);

// The half of a shared key this side encrypts in, as its line in the key box and in `keys` ends:
// KeyBoxFirstHalf or KeyBoxSecondHalf with the middle, counted as the line counts bytes;
// nothing for the whole key.
struct KeyHalfNote {
    Str id;
    std::string middle;
};
std::optional<KeyHalfNote> HalfNoteOf(const KeyRecord& key);

// A key's line in the key box and in `keys`: its KeyLabel with its half's note worded by word.
std::string KeyLine(const KeyRecord& key, const std::function<std::string(Str, const std::string&)>& word);

// Measures every entry, raises it to where its next encryption starts by the record (so that
// every front end shows the same position), and returns their labels, line i for entry i, each
// with its half's note worded by word.
std::vector<std::string> MeasureKeyLabels(Settings& settings,
                                          const std::function<std::string(Str, const std::string&)>& word);

// Measures every entry and shows the labels in the key box with line 0 selected.
void FillKeyBox(Settings& settings, KeyUi& ui);

// The path part of a key box line: the text before the first " (", or the whole line.
std::string KeyPathFromBoxLine(std::string_view line);

// The key path a key box line stands for: the longest entry path that the line begins with,
// followed by " (" (so paths holding " (" themselves are found); else KeyPathFromBoxLine.
std::string KeyPathForBoxLine(const Settings& settings, std::string_view line);

// A line was picked in the key box: makes its key current and warns when it is read-only. Only
// here a path that begins with the line's text is taken when none equals it (a cut line).
// The box and the file are left as they are.
void SelectKeyBoxLine(Settings& settings, std::string_view line, KeyUi& ui);

// A key file was chosen with the browse button: makes it current, refills the box, warns when
// it is read-only, saves the settings and shows "Bereit.". A path the history refuses gives a
// beep and changes nothing. True when the key was taken and the settings saved.
bool ChooseKeyFile(Settings& settings, std::string_view path, const std::string& settingsPath, KeyUi& ui);

// Reports a shortage on the status line and in a message box; true when short (the caller
// then abandons the encryption).
bool ReportKeyShortage(std::int64_t needed, const KeyRecord& key, KeyEvents& ui);

// True when used key bytes are to be erased but the key file cannot be written.
bool NeedsReadOnlyWarning(const Settings& settings, const KeyRecord& key);

// Beeps and shows the read-only warning with the key's path when it applies.
void WarnReadOnlyKey(const Settings& settings, const KeyRecord& key, KeyUi& ui);

} // namespace qm
