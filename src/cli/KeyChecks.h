#pragma once
// The checks and failure reasons around the current key, worded for the command line.

#include "engine/KeyRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// True, after telling the user, when the key has fewer unused bytes than needed for what.
bool RefuseShortKey(std::int64_t needed, const KeyRecord& key, std::string_view what);

struct ReserveResult;
struct Message;

// Tells the user why the pad ledger refused a reservation or record (not a shortage).
void ReportLedgerFailure(const ReserveResult& result);
void ReportLedgerFailure(const Message& message);
// Tells the user the settings file at settingsPath could not be written, and why.
void ReportSettingsNotSaved(const std::string& settingsPath);

// Why the key file could not serve an operation, e.g. "cannot read the key file 'k.pad': No such
// file or directory".
std::string KeyFailureReason(const KeyRecord& key);

// Why a file cannot be read, or empty when it can.
std::string UnreadableReason(const std::string& path);

// Why a key file cannot be read as one: UnreadableReason, or a file that is no regular file.
std::string UnreadableKeyReason(const std::string& path);

// Why a file cannot be written (or, when it does not exist, created), or empty when it can.
std::string UnwritableReason(const std::string& path);

// "message: reason", or the message alone when there is no reason.
std::string WithReason(std::string message, const std::string& reason);

} // namespace qm
