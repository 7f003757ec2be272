#pragma once
// Ties the per-block progress of one file's operation to the batch's user port, and remembers
// whether the user stopped it, which the operation's plain false cannot tell from a failure.

#include "engine/BlockProgress.h"
#include "files/BatchUi.h"

#include <string>

namespace qm {

class FileProgress {
public:
    FileProgress(BatchUi& ui, const std::string& file) : m_ui(ui), m_snapshot{0, 0, {file}} {}

    // The per-block function of the whole operation.
    BlockProgress function();
    bool stopped() const { return m_stopped; }

private:
    BatchUi& m_ui;
    ProgressSnapshot m_snapshot;
    bool m_stopped = false;
};

// The progress of pass index (from 0) of count equal passes, folded into whole: an operation that
// runs over its file several times reports one steady rise from 0 to the end. An empty whole
// gives an empty function.
BlockProgress ProgressPass(const BlockProgress& whole, int index, int count);

} // namespace qm
