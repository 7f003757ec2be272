/*
 * Turns ledger statuses into string numbers with arguments, and ranges into text. A failed path, a
 * spent position or an erased range becomes the argument.
 */
#include "ops/LedgerMessages.h"

namespace qm {

PadFaultMessage ReserveFailureMessage(const ReserveResult& result)
{
    switch (result.status) {
    case ReserveStatus::KeyShort:
        return {Str::KeyShortage, {}};
    case ReserveStatus::LockBusy:
        return {Str::KeyPositionLockBusy, {}};
    case ReserveStatus::RecordDamaged:
        return {Str::KeyPositionRecordDamaged, result.failedPath};
    case ReserveStatus::FolderUntrusted:
        return {Str::KeyPositionFolderUntrusted, result.failedPath};
    case ReserveStatus::PadSpent:
        return {Str::PadSpent, std::to_string(result.spentAt)};
    case ReserveStatus::PadErased:
        return {Str::PadErased, RangesText({result.reserved})};
    // Reserved and NotSaved both fall through to the not-saved text, naming failedPath.
    case ReserveStatus::Reserved:
    case ReserveStatus::NotSaved:
        break;
    }
    return {Str::KeyPositionNotSaved, result.failedPath};
}

std::string RangesText(const std::vector<PadRange>& ranges)
{
    std::string text;
    // For example, {10, 11} gives "10-10", and an empty list gives an empty string.
    for (const PadRange& range : ranges) {
        if (!text.empty())
            text += ", ";
        // First and last byte, as a person counts them.
        text += std::to_string(range.start) + "-" + std::to_string(range.end - 1);
    }
    return text;
}

} // namespace qm
