#pragma once
// The message for an encryption that refused its key's pad, as a string number and its argument,
// so that each front end words it in its own language.

#include "engine/PadFault.h"
#include "files/BatchUi.h"

#include <string>

namespace qm {

// fault must not be empty.
PadFaultMessage DescribePadFault(const PadFault& fault);

} // namespace qm
