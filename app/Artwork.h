#pragma once
// The program's pictures, drawn as simple vector artwork at run time.

#include <QFont>
#include <QIcon>
#include <QStringList>
#include <QPixmap>

namespace vespera::art {

enum class Picture {
    Start, LogOn, LogOff, Options, Help, Web, About, Exit,
    Graph, SetAll, ClearAll, Set, Remove, Apply, Ok, Cancel,
};

[[nodiscard]] QIcon productIcon();
// A sans-serif family list that starts with the named face where the machine
// has it, then faces of the same metrics (Liberation Sans), then DejaVu Sans.
[[nodiscard]] QStringList sansFamilies(const QString &preferred);
// The windows' font: a small sans serif, 11 pixels high.
[[nodiscard]] QFont windowFont();
[[nodiscard]] QPixmap picture(Picture which, int size);
[[nodiscard]] QIcon icon(Picture which);
// Decorative pictures of the welcome page, the background and the about box.
[[nodiscard]] QPixmap welcomePicture(QSize size);
[[nodiscard]] QPixmap backgroundPicture(QSize size);
[[nodiscard]] QPixmap aboutFrame(QSize size);
[[nodiscard]] QPixmap aboutLogo(QSize size);
// The product's name as a drawn word mark.
[[nodiscard]] QPixmap aboutWordMark(QSize size);

} // namespace vespera::art
