/*
 * Paints the flat group box, panel and check box by hand; each keeps its border colours as members
 * and draws its frame in paintEvent. The check box leans on the current style only to place the
 * label and the focus frame, and draws its own square and mark.
 */
#include "platform/ui/pack/FlatStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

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
    // The frame starts half a text line down so the title sits across its top edge.
    const int top = fm.height() / 2;
    p.setPen(m_border);
    // Width and height minus one keep the one-pixel outline inside the widget.
    p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
    const QString caption = title();
    if (caption.isEmpty())
        return;
    const QRect textRect(8, 0, fm.horizontalAdvance(caption) + 4, fm.height());
    // Filling the title's background first blanks the border behind it; the 8-pixel offset and 4
    // extra pixels leave a margin around the text.
    p.fillRect(textRect, palette().color(backgroundRole()));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, Qt::AlignCenter, caption);
}

FlatCheckBox::FlatCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    // Hover tracking repaints the box on enter and leave, so underMouse can change the square's
    // fill.
    setAttribute(Qt::WA_Hover);
}

void FlatCheckBox::setColors(const QColor &border, const QColor &focused, const QColor &pressed)
{
    // Unchanged colours skip the repaint.
    if (border == m_border && focused == m_focused && pressed == m_pressed)
        return;
    m_border = border;
    m_focused = focused;
    m_pressed = pressed;
    update();
}

QRect FlatCheckBox::squareRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's indicator rectangle is used so the hand-drawn square sits where the style lays
    // out the label around it.
    return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
}

void FlatCheckBox::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter p(this);

    // The caption, and the focus frame around it, as the style draws them.
    option.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    style()->drawControl(QStyle::CE_CheckBoxLabel, &option, &p, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        QStyleOptionButton full;
        initStyleOption(&full);
        // The focus frame is measured from a fresh option because option.rect was already narrowed
        // to the contents.
        focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &full, this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }

    const QRect square = squareRect().adjusted(0, 0, -1, -1);
    QColor face = Qt::white;
    // Disabled wins over pressed, and pressed over focused or hovered; otherwise the square is
    // white.
    if (!isEnabled())
        face = palette().color(QPalette::Disabled, QPalette::Window);
    else if (isDown())
        face = m_pressed;
    else if (hasFocus() || underMouse())
        face = m_focused;
    p.fillRect(square, face);
    p.setPen(isEnabled() ? m_border : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawRect(square);
    if (checkState() == Qt::Unchecked)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF in = QRectF(square).adjusted(3, 3, -3, -3);
    if (checkState() == Qt::PartiallyChecked) {
        // A partly checked box gets a solid block in the pen colour, 3 pixels inside the border.
        p.fillRect(in, p.pen().color());
        return;
    }
    QPainterPath tick;
    // The tick runs from the middle of the left edge down to 40% across the bottom, then up to the
    // top right.
    tick.moveTo(in.left(), in.center().y());
    tick.lineTo(in.left() + in.width() * 0.4, in.bottom());
    tick.lineTo(in.right(), in.top());
    p.setPen(QPen(p.pen().color(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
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
    // Byte 0 is red, byte 1 green and byte 2 blue, as in fromTColor.
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

} // namespace vespera::ui
