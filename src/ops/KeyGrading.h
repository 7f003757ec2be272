#pragma once
// Grading a key, for the wizard's key check and `key check` alike. What is graded is the part of
// the key still to be used, by the key history and the pad ledger: used pad says nothing about
// what is left to encrypt with.

#include "app/Settings.h"
#include "keygen/KeyCheck.h"
#include "keygen/ProgressSink.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// Checks keyPath from from (when given) or from where its unused part starts. As CheckKey: false
// when the file cannot be read; a stop through progress sets result.stopped.
bool GradeKey(const Settings& settings, const std::string& keyPath, std::optional<std::int64_t> from,
              KeyCheckResult& result, const ProgressSink<KeyCheckProgress>& progress);

} // namespace qm
