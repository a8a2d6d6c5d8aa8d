#pragma once
// The flat look of the group boxes, panels and lists of the windows.

#include <QColor>

class QWidget;
class QGroupBox;
class QFrame;

namespace vespera::ui {

void styleFlatGroupBox(QGroupBox *box, const QColor &border = QColor(0, 0, 128));
void styleFlatPanel(QFrame *panel, const QColor &border = QColor(0, 0, 128));
// Colour from a stored colour number (0x00BBGGRR).
[[nodiscard]] QColor colorFromNumber(int number);

} // namespace vespera::ui
