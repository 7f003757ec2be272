#pragma once
// The program's adjustable values and the key history, and their store in the INI file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/KeyRecord.h"
#include "engine/Random.h"

namespace qm {

inline constexpr std::size_t kMaxKeys = 8;
inline constexpr std::size_t kMaxSettingText = 31;    // prefix, suffixes and drop mask
inline constexpr std::size_t kMaxStoredKeyPath = 255; // an FName value read from the file
// The longest key path that survives the settings file (the stored value, quotes included, is
// read back cut to kMaxStoredKeyPath characters).
inline constexpr std::size_t kMaxKeyPathLength = kMaxStoredKeyPath - 1;
inline constexpr std::size_t kMaxWindowPosText = 127;

inline constexpr char kSettingsSection[] = "Quillmark";
inline constexpr char kKeyHistorySection[] = "Key-History";

// Every field is zero until LoadSettings (or DefaultSettings) fills it; fields carry the names
// of their INI keys.
struct Settings {
    std::string DragDropFileMask;
    std::int32_t IncludeSubDirs = 0;
    std::string CipherSuffix;
    std::string AsciiSuffix;
    std::string DecodePrefix;
    std::int32_t DeleteafterOperation = 0;
    std::int32_t ConsumeKey = 0;
    // 1: encryptions write the authenticated form (engine/Authenticated.h), which peers reading
    // only the plain form cannot read. Decryption tells the form by itself, whatever this says.
    std::int32_t Authenticate = 0;
    std::uint32_t RndSeed = 0;
    std::uint32_t RndNum = 0;
    std::uint32_t RndMul = 0;
    std::uint32_t RndAdd = 0;
    std::uint32_t MixWindowSize = 0;
    std::uint32_t MixNumExchg = 0;
    std::uint32_t MixNumPass = 0;
    std::uint32_t RepLimWindowSize = 0;
    // How many files a file command works on side by side: 0 as many as the machine has cores.
    // Not stored: the machine decides, and a run may ask for another number (quillmark-cli --jobs).
    std::int32_t Jobs = 0;
    // The key history: entries 0 .. keyCount - 1 are valid, entry 0 is the current key.
    std::int32_t keyCount = 0;
    std::array<KeyRecord, kMaxKeys> keys{};
};

// The record as a fresh installation has it: every default, an empty history.
Settings DefaultSettings();

// The generator's parameters as the settings hold them (RndMul, RndAdd): what every run that
// draws from the generator is handed when it starts, so a change applies from the next run on.
inline RandomParameters GeneratorParameters(const Settings& settings)
{
    return {settings.RndMul, settings.RndAdd};
}

// The INI file's full path: the working directory at this call, "/", and the program's file
// name (directories stripped) without its extension, followed by ".INI". Empty when the working
// directory cannot be determined or the result would exceed kMaxPath characters; with
// an empty path nothing is read and every save fails, so the program runs on defaults.
std::string SettingsPath(std::string_view programName);
// The same for a given directory (tests, and callers that already know it).
std::string SettingsPath(std::string_view directory, std::string_view programName);

// Resets settings to zero, reads every setting and the key history from the file (defaults for
// missing keys). A missing file gives the defaults.
void LoadSettings(Settings& settings, const std::string& settingsPath);

// Writes every setting and the key history in one atomic file write, keeping the file's other
// lines. The history is merged with the file's: keys that another program made current since
// this process last read or wrote the file are kept, newest first (HistoryMerge.h). A key position is never lowered:
// where the file already holds a higher consumed for the same key path (saved by another instance meanwhile), that
// value stays. False when the file could not be written (the old file is then left intact).
bool SaveSettings(const Settings& settings, const std::string& settingsPath);

// Raises each history key's consumed to the value the file holds for the same path, when that is
// higher. The desktop program and the command-line tool share the file of their working
// directory, so another instance may have spent pad bytes of the same key meanwhile; called
// before pad bytes are spent.
void RaiseKeyPositions(Settings& settings, const std::string& settingsPath);

// The main window's outer rectangle in screen pixels.
struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Clears rect and reads "WindowPos"; true only when four integers were read.
bool LoadWindowPos(const std::string& settingsPath, WindowRect& rect);
bool SaveWindowPos(const std::string& settingsPath, const WindowRect& rect);

// A stored key path without its quotes: leading blanks skipped; after an opening double quote
// the text up to the next double quote (or to the end when there is none); otherwise unchanged.
std::string UnquotePath(std::string_view text);

} // namespace qm
