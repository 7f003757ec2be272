/*
 * Keeps the settings' key array as a most recently used list with entry 0 current. Choosing a key
 * either rotates its entry to the front or shifts the others down and puts a new entry there. Both
 * ways raise the entry's consumed to the pad record (RaiseFromRecord) and note the choice
 * (NoteKeyChosen). Key box lines are built from KeyLabel and a half note, and a selected line is
 * turned back into an entry by matching the path before " (". The UI functions combine these steps
 * with measuring, refilling the box, read-only warnings and saving the settings. Each loop uses
 * keyCount only after it is clamped to 0 .. kMaxKeys.
 */
#include "ops/KeyHistory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/HistoryMerge.h"
#include "app/IniText.h"
#include "ops/ByteCountText.h"
#include "ops/PadLedger.h"
#include "texts/Texts.h"

namespace qm {

namespace {

std::size_t ValidCount(const Settings& settings)
{
    // keyCount comes from the settings file and may be out of range. Clamping keeps every loop
    // inside keys: -3 gives 0, and a value over kMaxKeys gives kMaxKeys.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(settings.keyCount, 0, kMaxKeys));
}

// Moves entry i to slot 0, entries 0 .. i - 1 one slot down.
void MoveToFront(Settings& settings, std::size_t i)
{
    // Rotates the range [0, i + 1): with i = 2, A B C D becomes C A B D. With i = 0 nothing
    // changes.
    std::rotate(settings.keys.begin(), settings.keys.begin() + static_cast<std::ptrdiff_t>(i),
                settings.keys.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

std::ptrdiff_t FindExactEntry(const Settings& settings, std::string_view path)
{
    const std::size_t count = ValidCount(settings);
    for (std::size_t i = 0; i < count; ++i)
        if (settings.keys[i].path == path)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// A key box line may have been cut at a " (" inside its path, so a path that only begins with
// the line's text is taken when no path equals it.
std::ptrdiff_t FindBoxLineEntry(const Settings& settings, std::string_view path)
{
    // An empty path never reaches the prefix search, where it would match every entry.
    if (const std::ptrdiff_t exact = FindExactEntry(settings, path); exact >= 0 || path.empty())
        return exact;
    const std::size_t count = ValidCount(settings);
    for (std::size_t i = 0; i < count; ++i)
        if (settings.keys[i].path.starts_with(path))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// The path a chosen key file is kept under: links resolved, "." and ".." gone.
std::string CanonicalKeyPath(std::string_view path)
{
    std::error_code error;
    const std::filesystem::path chosen(path);
    std::filesystem::path canonical = std::filesystem::canonical(chosen, error);
    // canonical fails for a path that does not exist. Then the path is made absolute and
    // normalized without resolving links, and if that fails too the text is kept as given.
    if (error)
        canonical = std::filesystem::absolute(chosen, error).lexically_normal();
    return error ? std::string(path) : canonical.string();
}

// The settings file keeps a path in double quotes on one line and reads it back cut to a fixed
// length; a path that would not come back the same would lose its pad position.
bool CanStoreKeyPath(std::string_view path)
{
    return !path.empty() && path.size() <= kMaxKeyPathLength && !HoldsLineBreak(path) &&
           path.find('"') == std::string_view::npos;
}

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // A call with a null buffer only measures. A length of 0 or an error gives an empty string.
    // The extra byte holds the terminating null and is cut off after writing.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

bool UseKeyFile(Settings& settings, std::string_view path)
{
    if (path.empty())
        return false;
    // Exact match only; prefixes are tried only by SelectKeyBoxLine.
    const std::ptrdiff_t found = FindExactEntry(settings, path);
    if (found >= 0) {
        MoveToFront(settings, static_cast<std::size_t>(found));
        // Another program, working directory or spelling of the path may have spent it since.
        RaiseFromRecord(settings.keys[0]);
        NoteKeyChosen(settings.keys[0].path);
        return true;
    }
    if (!CanStoreKeyPath(path))
        return false;
    NoteKeyChosen(std::string(path));
    // Moves slots 0 .. n-2 down one, so the last array slot's entry is lost and slot 0 is left
    // moved-from. The next line resets it.
    std::move_backward(settings.keys.begin(), settings.keys.end() - 1, settings.keys.end());
    KeyRecord& key = settings.keys[0];
    key = KeyRecord{};
    key.path = std::string(path);
    MeasureKey(key);
    // A key dropped from the history, or used under another path, continues where it was.
    RaiseFromRecord(key);
    // Grows by one up to kMaxKeys: a full history stays full.
    settings.keyCount = static_cast<std::int32_t>(std::min(ValidCount(settings) + 1, kMaxKeys));
    return true;
}

std::vector<std::string> KeyPaths(const Settings& settings)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < ValidCount(settings); ++i)
        paths.push_back(settings.keys[i].path);
    return paths;
}

std::string KeyLabel(const KeyRecord& key)
{
    // A zero size shows 0% instead of dividing by zero. Example: 512 of 2048 bytes consumed shows
    // " 25.00%".
    const double percent = key.size == 0 ? 0.0 : static_cast<double>(key.consumed) * 100.0 / key.size;
    // "%%" prints the percent sign. Any writable value other than 1 adds " - rd".
    return Format("%s (%s / %s, %5.2f%%%s)", key.path.c_str(), FormatByteCount(key.consumed).c_str(),
                  FormatByteCount(key.size).c_str(), percent, key.writable == 1 ? "" : " - rd");
}

std::optional<KeyHalfNote> HalfNoteOf(const KeyRecord& key)
{
    const KeySplit split = KeyHalf(key);
    if (split.half == PadHalf::Whole)
        return std::nullopt;
    return KeyHalfNote{split.half == PadHalf::First ? Str::KeyBoxFirstHalf : Str::KeyBoxSecondHalf,
                       FormatByteCount(static_cast<std::int64_t>(split.middle))};
}

std::string KeyLine(const KeyRecord& key, const std::function<std::string(Str, const std::string&)>& word)
{
    const std::optional<KeyHalfNote> note = HalfNoteOf(key);
    // A whole key gets no note.
    return KeyLabel(key) + (note ? word(note->id, note->middle) : std::string());
}

std::vector<std::string> MeasureKeyLabels(Settings& settings,
                                          const std::function<std::string(Str, const std::string&)>& word)
{
    std::vector<std::string> labels;
    const std::size_t count = ValidCount(settings);
    for (std::size_t i = 0; i < count; ++i) {
        KeyRecord& key = settings.keys[i];
        // Each entry is measured and raised before its line is built, so the line shows the raised
        // position.
        MeasureKey(key);
        RaiseFromRecord(key);
        labels.push_back(KeyLine(key, word));
    }
    return labels;
}

void FillKeyBox(Settings& settings, KeyUi& ui)
{
    ui.setKeyLines(
        MeasureKeyLabels(settings, [&ui](Str id, const std::string& argument) { return ui.text(id, argument); }));
}

std::string KeyPathFromBoxLine(std::string_view line)
{
    // No " (" found: the whole line is the path.
    return std::string(line.substr(0, line.find(" (")));
}

std::string KeyPathForBoxLine(const Settings& settings, std::string_view line)
{
    const std::size_t count = ValidCount(settings);
    const std::string* best = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = settings.keys[i].path;
        // The path must be followed by " (". Example: with entries "/k" and "/k (2)" and the line
        // "/k (2) (1 KiB / ...)", both match and the longer "/k (2)" wins.
        const bool labelOf = line.starts_with(path) && line.substr(path.size()).starts_with(" (");
        if (labelOf && (!best || path.size() > best->size()))
            best = &path;
    }
    return best ? *best : KeyPathFromBoxLine(line);
}

bool UseChosenKeyFile(Settings& settings, std::string_view path)
{
    return UseKeyFile(settings, CanonicalKeyPath(path));
}

void SelectKeyBoxLine(Settings& settings, std::string_view line, KeyUi& ui)
{
    const std::string path = KeyPathForBoxLine(settings, line);
    // The prefix fallback for cut lines is used here only.
    const std::ptrdiff_t found = FindBoxLineEntry(settings, path);
    if (found >= 0) {
        MoveToFront(settings, static_cast<std::size_t>(found));
        RaiseFromRecord(settings.keys[0]);
        NoteKeyChosen(settings.keys[0].path);
    } else {
        // If UseKeyFile refuses the path, entry 0 stays as it was and the warning below concerns
        // that entry.
        UseKeyFile(settings, path);
    }
    WarnReadOnlyKey(settings, settings.keys[0], ui);
}

bool ChooseKeyFile(Settings& settings, std::string_view path, const std::string& settingsPath, KeyUi& ui)
{
    bool taken = UseChosenKeyFile(settings, path);
    if (taken) {
        FillKeyBox(settings, ui);
        WarnReadOnlyKey(settings, settings.keys[0], ui);
        // After a successful choice, the result becomes whether the settings were saved.
        taken = SaveSettingsNow(settings, settingsPath);
    } else {
        // Never a bare beep: the user learns why the file was not taken.
        ui.beep();
        ui.showMessage(ui.text(Str::KeyPathUnusable, std::string(path)), ui.text(Str::AttentionCaption, {}),
                       MessageIcon::Warning);
    }
    // The status line returns to "ready" whether or not the key was taken.
    ui.setStatus(ui.text(Str::Ready, {}));
    return taken;
}

bool ReportKeyShortage(std::int64_t needed, const KeyRecord& key, KeyEvents& ui)
{
    // A key that is not short causes no message.
    if (!KeyIsShort(needed, key))
        return false;
    ui.reportShortage(needed, key);
    return true;
}

void KeyUi::reportShortage(std::int64_t, const KeyRecord& key)
{
    setStatus(text(Str::KeyShortageStatus, {}));
    // With no key at all there is nothing to extend: the user has to make one first.
    const Str id = key.path.empty() ? Str::NoKeyYet : Str::KeyShortage;
    showMessage(text(id, {}), text(Str::AttentionCaption, {}), MessageIcon::Error);
}

void KeyUi::reportSettingsNotSaved(const std::string& settingsPath)
{
    beep();
    showMessage(text(Str::SettingsNotSaved, settingsPath), text(Str::AttentionCaption, {}), MessageIcon::Warning);
}

bool NeedsReadOnlyWarning(const Settings& settings, const KeyRecord& key)
{
    // Warns only when used bytes are to be erased, the key is not known to be writable and a key
    // is set.
    return settings.ConsumeKey != 0 && key.writable != 1 && !key.path.empty();
}

void WarnReadOnlyKey(const Settings& settings, const KeyRecord& key, KeyUi& ui)
{
    if (!NeedsReadOnlyWarning(settings, key))
        return;
    ui.beep();
    ui.showMessage(ui.text(Str::ReadOnlyKey, key.path), ui.text(Str::AttentionCaption, {}), MessageIcon::Warning);
}

} // namespace qm
