#pragma once
// What the pad ledger's answers mean to the person, as string numbers and their arguments, so
// that each front end words them in its own language from one place.

#include "files/PadFaultText.h"
#include "ops/PadLedger.h"

#include <string>
#include <vector>

namespace qm {

// The message for a reservation or record that failed; result.status must not be Reserved.
PadFaultMessage ReserveFailureMessage(const ReserveResult& result);

// "0-8191, 16384-19999": the ranges (first and last byte) of one's own encryptions that a decrypted message shares.
std::string RangesText(const std::vector<PadRange>& ranges);

} // namespace qm
