#include "app/Settings.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/HistoryMerge.h"
#include "app/IniFile.h"
#include "app/IniText.h"
#include "app/WindowPosText.h"
#include "engine/Random.h"
#include "platform/FileLock.h"
#include "platform/PathLimit.h"

namespace qm {

namespace {

constexpr char kDefaultMask[] = "*.*";
constexpr char kDefaultCipherSuffix[] = ".qmk";
constexpr char kDefaultAsciiSuffix[] = ".asc";
constexpr char kDefaultDecodePrefix[] = "~";
constexpr std::uint32_t kDefaultRndNum = 1048576;
constexpr std::uint32_t kDefaultMixWindowSize = 8192;
constexpr std::uint32_t kDefaultMixNumExchg = 0x4000;
constexpr std::uint32_t kDefaultMixNumPass = 4;
constexpr std::uint32_t kDefaultRepLimWindowSize = 64;

constexpr char kWindowPosKey[] = "WindowPos";

std::string Unsigned(std::uint32_t value)
{
    return std::to_string(value);
}
std::string Unsigned(std::int32_t value)
{
    return std::to_string(static_cast<std::uint32_t>(value));
}

std::string IndexKey(int n)
{
    return "Index" + std::to_string(n);
}
std::string FNameKey(int n)
{
    return "FName" + std::to_string(n);
}

std::int32_t ReadFlag(const IniFile& ini, const char* key, std::int32_t defaultValue)
{
    return static_cast<std::int32_t>(ini.readInt(kSettingsSection, key, static_cast<std::uint32_t>(defaultValue)));
}

void LoadKeyHistory(const IniFile& ini, Settings& settings)
{
    settings.keyCount = 0;
    for (int n = 1; n <= static_cast<int>(kMaxKeys); ++n) {
        KeyRecord& key = settings.keys[static_cast<std::size_t>(settings.keyCount)];
        key.consumed = ini.readInt(kKeyHistorySection, IndexKey(n), 0);
        key.path = UnquotePath(ini.readString(kKeyHistorySection, FNameKey(n), "", kMaxStoredKeyPath));
        // A path holding a line break (a lone CR inside the line) could never be written back,
        // so it would vanish silently on the next save; it is no key the history can keep.
        if (!key.path.empty() && !HoldsLineBreak(key.path))
            ++settings.keyCount;
    }
    // Slots past the history hold nothing, so entry 0 of an empty history is all zero.
    for (std::size_t i = static_cast<std::size_t>(settings.keyCount); i < kMaxKeys; ++i)
        settings.keys[i] = KeyRecord{};
}

// The key path that a stored FName value reads back as.
std::string ReadBackKeyPath(std::string_view stored)
{
    return UnquotePath(TrimBlanks(stored).substr(0, kMaxStoredKeyPath));
}

// Quoted as usual; bare when quotes would change the path on reading it back (a hand-edited path
// holding a double quote), since a changed path would part the key from its pad position.
std::string StoredKeyPath(const std::string& path)
{
    std::string quoted = "\"" + path + "\"";
    if (ReadBackKeyPath(quoted) != path && ReadBackKeyPath(path) == path)
        return path;
    return quoted;
}

void StoreKeyHistory(IniFile& ini, const Settings& settings)
{
    const int count = settings.keyCount < 0 ? 0 : std::min<int>(settings.keyCount, kMaxKeys);
    for (int n = 1; n <= static_cast<int>(kMaxKeys); ++n) {
        if (n <= count) {
            const KeyRecord& key = settings.keys[static_cast<std::size_t>(n - 1)];
            ini.writeString(kKeyHistorySection, IndexKey(n), Unsigned(key.consumed));
            ini.writeString(kKeyHistorySection, FNameKey(n), StoredKeyPath(key.path));
        } else {
            ini.deleteKey(kKeyHistorySection, IndexKey(n));
            ini.deleteKey(kKeyHistorySection, FNameKey(n));
        }
    }
}

// Raises each key of settings to the position saved holds for the same path, when that is higher.
// A path that stands in a history more than once (only a hand-edited file does that) pairs its
// occurrences in order, so that saving a file just loaded changes nothing.
void RaiseFrom(const Settings& saved, Settings& settings)
{
    const int count = std::clamp<int>(settings.keyCount, 0, kMaxKeys);
    for (int i = 0; i < count; ++i) {
        KeyRecord& key = settings.keys[static_cast<std::size_t>(i)];
        int earlier = 0;
        for (int k = 0; k < i; ++k)
            earlier += settings.keys[static_cast<std::size_t>(k)].path == key.path;
        for (int j = 0; j < saved.keyCount; ++j) {
            const KeyRecord& other = saved.keys[static_cast<std::size_t>(j)];
            if (other.path == key.path && earlier-- == 0) {
                key.consumed = std::max(key.consumed, other.consumed);
                break;
            }
        }
    }
}

} // namespace

Settings DefaultSettings()
{
    Settings settings;
    settings.DragDropFileMask = kDefaultMask;
    settings.IncludeSubDirs = 1;
    settings.CipherSuffix = kDefaultCipherSuffix;
    settings.AsciiSuffix = kDefaultAsciiSuffix;
    settings.DecodePrefix = kDefaultDecodePrefix;
    settings.DeleteafterOperation = 0;
    settings.ConsumeKey = 0;
    settings.Authenticate = 0;
    settings.RndSeed = kDefaultRndSeed;
    settings.RndNum = kDefaultRndNum;
    settings.RndMul = kDefaultRndMul;
    settings.RndAdd = kDefaultRndAdd;
    settings.MixWindowSize = kDefaultMixWindowSize;
    settings.MixNumExchg = kDefaultMixNumExchg;
    settings.MixNumPass = kDefaultMixNumPass;
    settings.RepLimWindowSize = kDefaultRepLimWindowSize;
    return settings;
}

std::string SettingsPath(std::string_view directory, std::string_view programName)
{
    const std::size_t slash = programName.rfind('/');
    std::string_view name = slash == std::string_view::npos ? programName : programName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    if (directory.empty() || name.empty())
        return {};
    std::string path(directory);
    if (path.back() != '/')
        path += '/';
    path += name;
    path += ".INI";
    // A cut path would name some other file; without a path the program runs on defaults.
    return path.size() <= kMaxPath ? path : std::string();
}

std::string SettingsPath(std::string_view programName)
{
    std::vector<char> buffer(4096);
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    return SettingsPath(std::string_view(buffer.data()), programName);
}

void LoadSettings(Settings& settings, const std::string& settingsPath)
{
    settings = Settings{};
    const IniFile ini(settingsPath);
    const Settings defaults = DefaultSettings();
    const char* section = kSettingsSection;

    settings.RndSeed = ini.readInt(section, "RndSeed", defaults.RndSeed);
    settings.RndNum = ini.readInt(section, "RndNum", defaults.RndNum);
    settings.RndMul = ini.readInt(section, "RndMul", defaults.RndMul);
    settings.RndAdd = ini.readInt(section, "RndAdd", defaults.RndAdd);

    settings.MixWindowSize = ini.readInt(section, "MixWindowSize", defaults.MixWindowSize);
    settings.MixNumExchg = ini.readInt(section, "MixNumExchg", defaults.MixNumExchg);
    settings.MixNumPass = ini.readInt(section, "MixNumPass", defaults.MixNumPass);
    settings.RepLimWindowSize = ini.readInt(section, "RepLimWindowSize", defaults.RepLimWindowSize);
    settings.DeleteafterOperation = ReadFlag(ini, "DeleteafterOperation", defaults.DeleteafterOperation);
    settings.ConsumeKey = ReadFlag(ini, "ConsumeKey", defaults.ConsumeKey);
    settings.IncludeSubDirs = ReadFlag(ini, "IncludeSubDirs", defaults.IncludeSubDirs);
    settings.Authenticate = ReadFlag(ini, "Authenticate", defaults.Authenticate);

    settings.DecodePrefix = ini.readString(section, "DecodePrefix", defaults.DecodePrefix, kMaxSettingText);
    settings.CipherSuffix = ini.readString(section, "CipherSuffix", defaults.CipherSuffix, kMaxSettingText);
    settings.AsciiSuffix = ini.readString(section, "AsciiSuffix", defaults.AsciiSuffix, kMaxSettingText);
    settings.DragDropFileMask = ini.readString(section, "DragDropFileMask", defaults.DragDropFileMask, kMaxSettingText);

    LoadKeyHistory(ini, settings);
    NoteHistorySeen(settingsPath, settings);
}

bool SaveSettings(const Settings& settings, const std::string& settingsPath)
{
    IniFile ini(settingsPath);
    const char* section = kSettingsSection;
    ini.writeString(section, "RndSeed", Unsigned(settings.RndSeed));
    ini.writeString(section, "RndNum", Unsigned(settings.RndNum));
    ini.writeString(section, "RndMul", Unsigned(settings.RndMul));
    ini.writeString(section, "RndAdd", Unsigned(settings.RndAdd));
    ini.writeString(section, "MixWindowSize", Unsigned(settings.MixWindowSize));
    ini.writeString(section, "MixNumExchg", Unsigned(settings.MixNumExchg));
    ini.writeString(section, "MixNumPass", Unsigned(settings.MixNumPass));
    ini.writeString(section, "RepLimWindowSize", Unsigned(settings.RepLimWindowSize));
    ini.writeString(section, "DeleteafterOperation", Unsigned(settings.DeleteafterOperation));
    ini.writeString(section, "ConsumeKey", Unsigned(settings.ConsumeKey));
    ini.writeString(section, "DecodePrefix", settings.DecodePrefix);
    ini.writeString(section, "CipherSuffix", settings.CipherSuffix);
    ini.writeString(section, "AsciiSuffix", settings.AsciiSuffix);
    ini.writeString(section, "IncludeSubDirs", Unsigned(settings.IncludeSubDirs));
    ini.writeString(section, "DragDropFileMask", settings.DragDropFileMask);
    // Behind the older settings: a file written before it existed keeps its lines in place.
    ini.writeString(section, "Authenticate", Unsigned(settings.Authenticate));
    // Another instance may have saved a position further on meanwhile; lowering it would hand
    // its pad bytes out again.
    Settings onFile;
    LoadKeyHistory(ini, onFile);
    // A key that another program made current meanwhile (quillmark-cli use-key) stays in the
    // history, in the place its time gives it.
    AdoptOthersChoices(settingsPath, onFile);
    const Settings merged = MergedKeyHistory(settings, onFile, settingsPath);
    Settings toStore;
    toStore.keyCount = merged.keyCount;
    toStore.keys = merged.keys;
    RaiseFrom(onFile, toStore);
    StoreKeyHistory(ini, toStore);
    if (!ini.save())
        return false;
    NoteHistorySeen(settingsPath, toStore);
    return true;
}

void RaiseKeyPositions(Settings& settings, const std::string& settingsPath)
{
    Settings onFile;
    LoadKeyHistory(IniFile(settingsPath), onFile);
    RaiseFrom(onFile, settings);
}

bool LoadWindowPos(const std::string& settingsPath, WindowRect& rect)
{
    rect = WindowRect{};
    const IniFile ini(settingsPath);
    return ScanWindowPos(ini.readString(kSettingsSection, kWindowPosKey, "", kMaxWindowPosText), rect);
}

bool SaveWindowPos(const std::string& settingsPath, const WindowRect& rect)
{
    IniFile ini(settingsPath);
    // Changes of others are dated by the file's time, which this write is about to move on.
    Settings onFile;
    LoadKeyHistory(ini, onFile);
    AdoptOthersChoices(settingsPath, onFile);
    ini.writeString(kSettingsSection, kWindowPosKey,
                    std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.width) +
                        " " + std::to_string(rect.height));
    return ini.save();
}

std::string UnquotePath(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
        text = text.substr(0, text.find('"'));
    }
    return std::string(text);
}

} // namespace qm
