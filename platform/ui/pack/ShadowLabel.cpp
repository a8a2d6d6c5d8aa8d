/*
 * Draws the label text over a copy of itself in the shadow colour.
 */
#include "platform/ui/pack/ShadowLabel.h"

#include <QPainter>

namespace vespera::ui {

ShadowLabel::ShadowLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void ShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    // Trimming 2 pixels on the left and bottom keeps the shadow, drawn 2 left and 2 down, inside
    // the contents rectangle.
    const QRect r = contentsRect().adjusted(2, 0, 0, -2);
    p.setPen(m_shadow);
    p.drawText(r.translated(-2, 2), Qt::AlignLeft | Qt::AlignTop, text());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text());
}

} // namespace vespera::ui
