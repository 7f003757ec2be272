/*
 * Maps a failed reservation's status to a message: a busy lock gets a text without path, a damaged
 * record and every other status name the failed path.
 */
#include "ui/KeyReservationText.h"

#include "ui/Strings.h"

namespace qm {

QString KeyReservationFailureText(const ReserveResult& result)
{
    const QString path = QString::fromUtf8(result.failedPath.data(), static_cast<qsizetype>(result.failedPath.size()));
    switch (result.status) {
    case ReserveStatus::LockBusy:
        return Text(Str::KeyPositionLockBusy);
    case ReserveStatus::RecordDamaged:
        return Text(Str::KeyPositionRecordDamaged, path);
    default:
        return Text(Str::KeyPositionNotSaved, path);
    }
}

} // namespace qm
