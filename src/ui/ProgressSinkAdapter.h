#pragma once
// Connects a long key operation to a progress window: before each block the record's text is
// shown and pending events are dispatched; the operation stops once the user asked for it.

#include "keygen/ProgressSink.h"
#include "ui/ProgressWindow.h"

#include <QString>

#include <functional>
#include <utility>

namespace qm {

template <class Record>
ProgressSink<Record> ProgressSinkFor(ProgressWindow* window, std::function<QString(const Record&)> describe)
{
    return [window, describe = std::move(describe)](const Record& record) {
        ProgressSetText(window, describe(record));
        return ProgressPump(window);
    };
}

} // namespace qm
