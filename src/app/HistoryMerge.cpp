/*
 * Keeps process-wide notes of when keys were chosen here and of which key history each settings
 * file held when last seen, and uses them to merge the history in memory with the file's history
 * on save. NoteHistorySeen stores a file's key order as the baseline. AdoptOthersChoices compares
 * a later read against that baseline and stamps keys that are new or moved up with the file's
 * modification time. MergedKeyHistory copies the notes under the lock and passes them to
 * MergeKeyHistories, which builds the result. AdoptOthersChoices records nothing for a settings
 * path until NoteHistorySeen has run for it.
 */
#include "app/HistoryMerge.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace qm {

namespace {

// All three maps are guarded by mutex; chosenHere is keyed by key path alone, so it is shared by
// every settings path.
struct Notes {
    std::mutex mutex;
    std::map<std::string, HistoryTime> chosenHere;                             // by key path
    std::map<std::string, std::vector<std::string>> lastSeen;                  // by settings path
    std::map<std::string, std::map<std::string, HistoryTime>> chosenElsewhere; // by settings path
};

Notes& TheNotes()
{
    // A function-local static, built once on first use with thread-safe initialisation, so every
    // caller gets the same notes.
    static Notes notes;
    return notes;
}

HistoryTime Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Seconds and nanoseconds joined into one count: 2 s and 5 ns give 2000000005, the same unit
    // ModifiedAt uses.
    return static_cast<HistoryTime>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

HistoryTime ModifiedAt(const std::string& path)
{
    struct stat info {};
    // When the file cannot be stat'ed, the current time stands in for its modification time.
    if (::stat(path.c_str(), &info) != 0)
        return Now();
    return static_cast<HistoryTime>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::vector<std::string> Paths(const Settings& settings)
{
    std::vector<std::string> paths;
    // A damaged count cannot index past keys: -3 gives no paths, and anything above kMaxKeys gives
    // kMaxKeys.
    const int count = std::clamp<int>(settings.keyCount, 0, kMaxKeys);
    for (int i = 0; i < count; ++i)
        paths.push_back(settings.keys[static_cast<std::size_t>(i)].path);
    return paths;
}

HistoryTime TimeOf(const std::map<std::string, HistoryTime>& times, const std::string& path)
{
    const auto found = times.find(path);
    // 0 means no time, which sorts below every real stamp.
    return found == times.end() ? 0 : found->second;
}

} // namespace

void NoteKeyChosen(const std::string& keyPath)
{
    Notes& notes = TheNotes();
    const std::lock_guard guard(notes.mutex);
    // Strictly increasing, so two choices within one clock tick keep their order.
    HistoryTime at = Now();
    // Example: if Now() gives 100 and some entry already holds 100, the new choice gets 101.
    // Choosing the same key again also lands above its own old time.
    for (const auto& [path, time] : notes.chosenHere)
        at = std::max(at, time + 1);
    notes.chosenHere[keyPath] = at;
}

void NoteHistorySeen(const std::string& settingsPath, const Settings& onFile)
{
    Notes& notes = TheNotes();
    const std::lock_guard guard(notes.mutex);
    notes.lastSeen[settingsPath] = Paths(onFile);
}

void AdoptOthersChoices(const std::string& settingsPath, const Settings& onFile)
{
    Notes& notes = TheNotes();
    const std::lock_guard guard(notes.mutex);
    const auto seen = notes.lastSeen.find(settingsPath);
    const std::vector<std::string> now = Paths(onFile);
    // Never seen: nothing to compare with, so nothing counts as another program's choice.
    if (seen == notes.lastSeen.end() || seen->second == now)
        return;
    // One stamp for the whole comparison; the rank offset below separates the keys.
    const HistoryTime at = ModifiedAt(settingsPath);
    const std::vector<std::string>& before = seen->second;
    for (std::size_t rank = 0; rank < now.size(); ++rank) {
        const auto old = std::find(before.begin(), before.end(), now[rank]);
        // A key chosen elsewhere is new in the file or stands higher than before; the keys it
        // pushed down only moved.
        if (old == before.end() || static_cast<std::size_t>(old - before.begin()) > rank) {
            HistoryTime& time = notes.chosenElsewhere[settingsPath][now[rank]];
            // Of several keys chosen in one run of the other program, the first is the newest.
            time = std::max(time, at - static_cast<HistoryTime>(rank));
        }
    }
    // The baseline moves, so the next call measures only changes made after this one.
    seen->second = now;
}

Settings MergeKeyHistories(const Settings& ours, const Settings& onFile,
                           const std::map<std::string, HistoryTime>& chosenHere,
                           const std::map<std::string, HistoryTime>& chosenElsewhere)
{
    struct Candidate {
        KeyRecord key;
        HistoryTime time;
    };
    std::vector<Candidate> candidates;
    auto add = [&](const KeyRecord& key, bool fromFile) {
        const auto same = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const Candidate& c) { return c.key.path == key.path; });
        // A key's time is the later of its two stamps, or 0 when neither map knows it.
        const HistoryTime time = std::max(TimeOf(chosenHere, key.path), TimeOf(chosenElsewhere, key.path));
        if (same != candidates.end()) {
            // One key, two places: the position that is further on wins, never the lower one.
            same->key.consumed = std::max(same->key.consumed, key.consumed);
            same->time = std::max(same->time, time);
            return;
        }
        // From the file only what another program chose; what this process dropped stays out.
        if (fromFile && TimeOf(chosenElsewhere, key.path) == 0)
            return;
        candidates.push_back({key, time});
    };
    const int ourCount = std::clamp<int>(ours.keyCount, 0, kMaxKeys);
    for (int i = 0; i < ourCount; ++i)
        add(ours.keys[static_cast<std::size_t>(i)], false);
    const int fileCount = std::clamp<int>(onFile.keyCount, 0, kMaxKeys);
    for (int i = 0; i < fileCount; ++i)
        add(onFile.keys[static_cast<std::size_t>(i)], true);
    // Newest first; the sort is stable, so entries with equal times, including all the 0s, keep
    // the order they were added in: ours, then the file's.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.time > b.time; });

    // Every setting except the key list comes from ours; keys is cleared so that slots past the
    // new count are left empty.
    Settings merged = ours;
    merged.keys = {};
    // At most kMaxKeys entries; candidates beyond that, the oldest, are dropped.
    merged.keyCount = static_cast<std::int32_t>(std::min(candidates.size(), kMaxKeys));
    for (std::size_t i = 0; i < static_cast<std::size_t>(merged.keyCount); ++i)
        merged.keys[i] = candidates[i].key;
    return merged;
}

Settings MergedKeyHistory(const Settings& ours, const Settings& onFile, const std::string& settingsPath)
{
    std::map<std::string, HistoryTime> here;
    std::map<std::string, HistoryTime> elsewhere;
    {
        Notes& notes = TheNotes();
        const std::lock_guard guard(notes.mutex);
        const auto adopted = notes.chosenElsewhere.find(settingsPath);
        // With nothing adopted for this file, the merge is skipped and ours is returned as it is.
        if (adopted == notes.chosenElsewhere.end() || adopted->second.empty())
            return ours;
        // Copies are taken under the lock, so the merge itself runs without holding it.
        here = notes.chosenHere;
        elsewhere = adopted->second;
    }
    return MergeKeyHistories(ours, onFile, here, elsewhere);
}

void ResetHistoryNotes()
{
    Notes& notes = TheNotes();
    const std::lock_guard guard(notes.mutex);
    notes.chosenHere.clear();
    notes.lastSeen.clear();
    notes.chosenElsewhere.clear();
}

} // namespace qm
