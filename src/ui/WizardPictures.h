#pragma once
// The decorative pictures along the left side of the key generator's pages.

#include <QPixmap>

namespace qm {

enum class WizardPicture {
    KeyName,    // first page: a key file being named
    KeySources, // second page: files and dice flowing into the key
    KeyRefine,  // third page: the key shuffled and measured
};

// The picture at its natural size of 96 × 240 pixels.
QPixmap RenderWizardPicture(WizardPicture picture);

} // namespace qm
