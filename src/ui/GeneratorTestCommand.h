#pragma once
// Command 2016: whether the generator, with the multiplier and addend set when it starts, reaches
// every value below 2^24, shown in a progress window until it has or the user cancels.

#include "engine/Random.h"

class QWidget;

namespace qm {

// The progress window stays above the main window, which remains enabled.
void RunGeneratorTestCommand(QWidget* mainWindow, RandomParameters generator);

} // namespace qm
