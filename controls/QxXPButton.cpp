/*
 * Turns the base button's mouse-enter and mouse-leave messages into two assignable events, and
 * gives hover buttons their shared look and rim-recolouring handlers. Dispatch catches the two
 * messages, lets the base react first, then fires the event; hoverEnter and hoverLeave are written
 * to be assigned as those events.
 */
#include "controls/QxXPButton.h"

namespace vespera::controls {

using vespera::ui::TDsFancyButton;
using vespera::ui::TMessage;

TQxXPButton::TQxXPButton(QWidget *parent) : TDsFancyButton(parent) {}

TQxXPButton::~TQxXPButton() = default;

// Only the two hover messages are intercepted; every other message goes straight to the base.
void TQxXPButton::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case vespera::ui::CM_MOUSEENTER:
        CMMouseEnter(message);
        break;
    case vespera::ui::CM_MOUSELEAVE:
        CMMouseLeave(message);
        break;
    default:
        TDsFancyButton::Dispatch(message);
        break;
    }
}

void TQxXPButton::CMMouseEnter(TMessage &message)
{
    // The base's own reaction first, so a handler sees the button already hovered.
    TDsFancyButton::Dispatch(message);
    MouseEnter();
}

void TQxXPButton::CMMouseLeave(TMessage &message)
{
    TDsFancyButton::Dispatch(message);
    MouseLeave();
}

void TQxXPButton::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQxXPButton::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void applySharedLook(TDsFancyButton &button)
{
    using namespace vespera::ui;
    // Read, change, write back: the fields not set here keep the button's current values.
    TFancyEffects fx = button.FancyEffects();
    fx.FaceColor = QColor(Qt::white);
    fx.FrameColor = fromTColor(kFrameColorNormal);
    fx.FrameStyle = TFrameStyle::Gradient;
    fx.FrameWidth = 4;
    fx.HoverColor = QColor(0, 0, 128);
    fx.Shape = TButtonShape::RoundRect;
    fx.CornerRadius = 6;
    button.setFancyEffects(fx);

    TGlyphs g = button.Glyphs();
    g.Layout = TGlyphLayout::Left;
    g.NumImages = 1;
    g.Distance = 4;
    button.setGlyphs(g);

    button.setFixedSize(121, 25);
}

// qobject_cast gives null for a sender of another class, so such a sender is skipped.
void hoverEnter(QObject *Sender)
{
    if (auto *b = qobject_cast<TDsFancyButton *>(Sender))
        b->setFrameColor(kFrameColorHover);
}

void hoverLeave(QObject *Sender)
{
    if (auto *b = qobject_cast<TDsFancyButton *>(Sender))
        b->setFrameColor(kFrameColorNormal);
}

} // namespace vespera::controls
