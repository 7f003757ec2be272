#include "ui/GeneratorTestCommand.h"

#include "keygen/GeneratorTest.h"
#include "ui/ProgressSinkAdapter.h"

namespace qm {

namespace {

constexpr int kProgressWidth = 400;
constexpr int kProgressHeight = 150;

} // namespace

void RunGeneratorTestCommand(QWidget* mainWindow, RandomParameters generator)
{
    // Owned by the main window without disabling it: a window without owner would be blocked by
    // the modally running main window, and "&Abbruch" could never be pressed.
    const QString caption = QStringLiteral("Random Test");
    ProgressWindow* window = ProgressOpen(mainWindow, false, caption, caption);
    ProgressResize(window, kProgressWidth, kProgressHeight);
    RandomState state = 0;
    RunGeneratorTest(state, generator,
                     ProgressSinkFor<GeneratorTestProgress>(window, [](const GeneratorTestProgress& p) {
                         return QString::fromStdString(FormatGeneratorTestProgress(p));
                     }));
    ProgressClose(window);
}

} // namespace qm
