#pragma once
// Several Quillmark programs share one settings file: the desktop program keeps its key history
// in memory for hours, while quillmark-cli may make another key current in the same file. Every
// save therefore merges the history in memory with what the file holds at that moment, newest
// first, so that a key chosen elsewhere is not dropped.
//
// How recent an entry is: a key chosen in this process carries the time of that choice; a key
// that another program chose (new in the file, or moved up, since this process last read or
// wrote the file) carries the time the file was written. Entries without a time keep their
// order, those in memory first.

#include "app/Settings.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm {

// Nanoseconds of the wall clock, the clock of file modification times.
using HistoryTime = std::int64_t;

// A key file became entry 0 in this process (UseKeyFile, a line picked in the key box).
void NoteKeyChosen(const std::string& keyPath);

// The history in the file was read or written by this process: the state later changes by
// others are measured against. Changes that others made since the last note are adopted first.
void NoteHistorySeen(const std::string& settingsPath, const Settings& onFile);

// Looks for changes by others (the file's history differs from the last one this process saw)
// and remembers the keys they chose with the file's modification time.
void AdoptOthersChoices(const std::string& settingsPath, const Settings& onFile);

// The history to write: ours merged with the keys others chose (as adopted for settingsPath),
// newest first, at most eight, each key once with the higher of its positions. With nothing
// adopted it is ours unchanged.
Settings MergedKeyHistory(const Settings& ours, const Settings& onFile, const std::string& settingsPath);

// The pure rule behind MergedKeyHistory: times of the entries by path (missing: no time).
Settings MergeKeyHistories(const Settings& ours, const Settings& onFile,
                           const std::map<std::string, HistoryTime>& chosenHere,
                           const std::map<std::string, HistoryTime>& chosenElsewhere);

// Forgets every note (tests).
void ResetHistoryNotes();

} // namespace qm
