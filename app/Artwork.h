#pragma once
// The program's pictures, drawn as simple vector artwork at run time.

#include <QIcon>
#include <QPixmap>

namespace vespera::art {

enum class Picture {
    Start, LogOn, LogOff, Options, Help, Web, About, Exit,
    Graph, SetAll, ClearAll, Set, Remove, Apply, Ok, Cancel,
};

[[nodiscard]] QIcon productIcon();
[[nodiscard]] QPixmap picture(Picture which, int size);
[[nodiscard]] QIcon icon(Picture which);
// Decorative pictures of the welcome page, the background and the about box.
[[nodiscard]] QPixmap welcomePicture(QSize size);
[[nodiscard]] QPixmap backgroundPicture(QSize size);
[[nodiscard]] QPixmap aboutFrame(QSize size);
[[nodiscard]] QPixmap aboutLogo(QSize size);

} // namespace vespera::art
