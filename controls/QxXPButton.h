#pragma once
// TQxXPButton: the fancy button with two events that report the pointer
// entering and leaving it. Every window uses them to turn the rim orange
// under the pointer (hoverEnter / hoverLeave below).

#include "platform/ui/DsFancyButton.h"

#include <functional>

namespace vespera::controls {

using TNotifyEvent = std::function<void(QObject *Sender)>;

class TQxXPButton : public vespera::ui::TDsFancyButton {
    Q_OBJECT

public:
    explicit TQxXPButton(QWidget *parent = nullptr);
    ~TQxXPButton() override;

    // Empty unless a window assigns them; called with the button as sender.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    void Dispatch(vespera::ui::TMessage &message) override;

protected:
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void CMMouseEnter(vespera::ui::TMessage &message);
    virtual void CMMouseLeave(vespera::ui::TMessage &message);
};

// Frame colours of the hover rule (TColor values).
inline constexpr int kFrameColorNormal = 11290625; // red 1, green 72, blue 172
inline constexpr int kFrameColorHover = 33023;     // red 255, green 128, blue 0

// The look every hover button of the program shares: white face, gradient
// rim of 4 in kFrameColorNormal, navy hover caption, rounded corners of 6,
// glyph left with 4 pixels to the caption, 121 by 25. The caller picks the
// caption style and any other size.
void applySharedLook(vespera::ui::TDsFancyButton &button);

// The shared enter / leave handlers: they recolour the sender's rim and do
// nothing else (a sender that is no fancy button is left alone).
void hoverEnter(QObject *Sender);
void hoverLeave(QObject *Sender);

} // namespace vespera::controls
