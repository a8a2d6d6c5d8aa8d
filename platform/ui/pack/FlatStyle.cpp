#include "platform/ui/pack/FlatStyle.h"

#include <QFrame>
#include <QGroupBox>

namespace vespera::ui {

void styleFlatGroupBox(QGroupBox *box, const QColor &border)
{
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid %1; margin-top: 7px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }")
                           .arg(border.name()));
}

void styleFlatPanel(QFrame *panel, const QColor &border)
{
    panel->setFrameShape(QFrame::NoFrame);
    panel->setObjectName(panel->objectName().isEmpty() ? QStringLiteral("flatPanel") : panel->objectName());
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; }").arg(panel->objectName(), border.name()));
}

QColor colorFromNumber(int number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

} // namespace vespera::ui
