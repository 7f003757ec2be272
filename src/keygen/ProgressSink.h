#pragma once
// The callback through which the long key operations report before each block and learn whether
// to stop. It returns true to stop; a stop is no failure: what was written stays.

#include <functional>

namespace qm {

template <class Record>
using ProgressSink = std::function<bool(const Record&)>;

} // namespace qm
