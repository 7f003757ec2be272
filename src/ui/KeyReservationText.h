#pragma once
// The message the desktop program shows when pad could not be reserved for an encryption.

#include "app/KeyReservation.h"

#include <QString>

namespace qm {

// The text for a failed reservation other than a key shortage (which has its own message).
QString KeyReservationFailureText(const ReserveResult& result);

} // namespace qm
