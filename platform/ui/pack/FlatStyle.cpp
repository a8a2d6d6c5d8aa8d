#include "platform/ui/pack/FlatStyle.h"

#include <QPainter>

namespace vespera::ui {

FlatGroupBox::FlatGroupBox(const QString &title, QWidget *parent, const QColor &border)
    : QGroupBox(title, parent), m_border(border)
{
    setFlat(true);
}

void FlatGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = fm.height() / 2;
    p.setPen(m_border);
    p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
    const QString caption = title();
    if (caption.isEmpty())
        return;
    const QRect textRect(8, 0, fm.horizontalAdvance(caption) + 4, fm.height());
    p.fillRect(textRect, palette().color(backgroundRole()));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, Qt::AlignCenter, caption);
}

FlatPanel::FlatPanel(QWidget *parent, const QColor &border) : QFrame(parent), m_border(border)
{
    setFrameShape(QFrame::NoFrame);
}

void FlatPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

QColor colorFromNumber(int number)
{
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

} // namespace vespera::ui
