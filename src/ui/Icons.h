#pragma once
// The program's two pictures: the application icon and the key shown beside the buttons.

#include <QIcon>
#include <QPixmap>

namespace qm {

QIcon AppIcon();
// The key picture at size × size pixels.
QPixmap KeyPicture(int size);

} // namespace qm
