/*
 * Fills the whole panel with a linear gradient on every paint: either top to bottom or left to
 * right between two colours, or, once a middle colour is set, white to middle to white across.
 */
#include "platform/ui/pack/GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

namespace vespera::ui {

GradientPanel::GradientPanel(QWidget *parent) : QWidget(parent)
{
    // Tells Qt that painting covers every pixel, so the background is not cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setColors(const QColor &top, const QColor &bottom)
{
    m_top = top;
    m_bottom = bottom;
    update();
}

void GradientPanel::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    update();
}

void GradientPanel::setFadeLine(const QColor &middle)
{
    m_middle = middle;
    m_horizontal = true;
    update();
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A valid middle colour overrides both the two-colour gradient and the orientation.
    if (m_middle.isValid()) {
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.5, m_middle);
        g.setColorAt(1, Qt::white);
        p.fillRect(rect(), g);
        return;
    }
    QLinearGradient g(0, 0, m_horizontal ? width() : 0, m_horizontal ? 0 : height());
    g.setColorAt(0, m_top);
    g.setColorAt(1, m_bottom);
    p.fillRect(rect(), g);
}

} // namespace vespera::ui
