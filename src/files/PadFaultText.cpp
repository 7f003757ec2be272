/*
 * Turns a pad fault into a message: a string number chosen by the fault's kind, and its position
 * as decimal text.
 */
#include "files/PadFaultText.h"

namespace qm {

PadFaultMessage DescribePadFault(const PadFault& fault)
{
    // Kinds with no text of their own, None and PadEnded, keep this default.
    Str id = Str::PadEnded;
    switch (fault.kind) {
    case PadFault::Kind::StartBeyondLimit:
        id = Str::PadStartBeyondLimit;
        break;
    case PadFault::Kind::PadShrank:
        id = Str::PadShrank;
        break;
    case PadFault::Kind::PadSpent:
        id = Str::PadSpent;
        break;
    case PadFault::Kind::InputGrew:
        id = Str::InputGrew;
        break;
    case PadFault::Kind::None:
    case PadFault::Kind::PadEnded:
        break;
    }
    return {id, std::to_string(fault.position)};
}

} // namespace qm
