/*
 * A self-painted push button whose look lives in two value structs, TFancyEffects and TGlyphs.
 * Every single setter copies a struct, changes one field and passes it to setFancyEffects or
 * setGlyphs; these compare the copy with the stored value and only on a difference repaint and
 * emit lookChanged. Enter and leave events become CM_MOUSEENTER/CM_MOUSELEAVE messages through the
 * virtual Dispatch, while moves, presses and releases record the pointer position. All of them end
 * in refreshHot, which repaints only when the hot state flips. paintEvent then draws the rim,
 * face, focus frame, glyph and caption from the current state.
 */
#include "platform/ui/DsFancyButton.h"

#include <QEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace vespera::ui {

// Byte 0 is red, byte 1 green and byte 2 blue; the high byte is dropped. Working on an unsigned
// copy keeps the shifts of a negative value well defined.
QColor fromTColor(int tcolor)
{
    const auto v = static_cast<quint32>(tcolor);
    return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu),
                  static_cast<int>((v >> 16) & 0xFFu));
}

// The inverse of fromTColor; converting to RGB first makes colours held in another spec, such as
// HSV, give their red, green and blue components.
int toTColor(const QColor &color)
{
    const QColor c = color.toRgb();
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

namespace {

// Mixes each channel linearly, rounded to nearest, and drops alpha: t 0 gives from, t 1 gives to,
// and 128 towards 240 at t 0.5 gives 184.
QColor blend(const QColor &from, const QColor &to, double t)
{
    const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

// A radius of 0 or less gives a plain rectangle, so the rim loop's shrinking radius ends in square
// corners once it is used up.
QPainterPath outlinePath(const QRectF &r, double radius)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(r, radius, radius);
    else
        path.addRect(r);
    return path;
}

const QColor kDisabledText(128, 128, 128);
const QColor kShadow(160, 160, 160);
const QColor kHighlight(255, 255, 255);

} // namespace

TDsFancyButton::TDsFancyButton(QWidget *parent) : QAbstractButton(parent)
{
    // Focus by tab and by click lets Enter reach keyPressEvent and lets paintEvent draw the focus
    // frame.
    setFocusPolicy(Qt::StrongFocus);
    // The hover caption follows the pointer, not only presses.
    setMouseTracking(true);
}

TDsFancyButton::~TDsFancyButton() = default;

// The shared tail of both look setters: schedule a repaint, then tell listeners.
void TDsFancyButton::lookChangedInternally()
{
    update();
    emit lookChanged();
}

void TDsFancyButton::setFancyEffects(const TFancyEffects &effects)
{
    // An equal value returns early, so a no-op setting causes neither a repaint nor the signal.
    if (m_effects == effects)
        return;
    m_effects = effects;
    lookChangedInternally();
}

void TDsFancyButton::setGlyphs(const TGlyphs &glyphs)
{
    if (m_glyphs == glyphs)
        return;
    m_glyphs = glyphs;
    // A glyph change can alter sizeHint, so the layout is asked to query it again before the
    // repaint.
    updateGeometry();
    lookChangedInternally();
}

void TDsFancyButton::setFaceColor(ColorArg c) { setEffect(&TFancyEffects::FaceColor, c.color()); }
void TDsFancyButton::setFrameColor(ColorArg c) { setEffect(&TFancyEffects::FrameColor, c.color()); }
void TDsFancyButton::setFrameStyle(TFrameStyle s) { setEffect(&TFancyEffects::FrameStyle, s); }
// Negative widths and radii are clamped to 0 before the comparison, so setting -3 on a width that
// is already 0 is a no-op.
void TDsFancyButton::setFrameWidth(int w) { setEffect(&TFancyEffects::FrameWidth, std::max(0, w)); }
void TDsFancyButton::setHoverColor(ColorArg c) { setEffect(&TFancyEffects::HoverColor, c.color()); }
void TDsFancyButton::setShape(TButtonShape s) { setEffect(&TFancyEffects::Shape, s); }
void TDsFancyButton::setCornerRadius(int r) { setEffect(&TFancyEffects::CornerRadius, std::max(0, r)); }
void TDsFancyButton::setTextStyle(TTextStyle s) { setEffect(&TFancyEffects::TextStyle, s); }

void TDsFancyButton::setGlyph(const QPixmap &picture)
{
    TGlyphs g = m_glyphs;
    g.Picture = picture;
    setGlyphs(g);
}

void TDsFancyButton::setGlyph(const QIcon &icon, QSize size)
{
    // The icon is rendered once at the requested size, and that pixmap becomes a one-image strip.
    setGlyph(icon.pixmap(size));
}

void TDsFancyButton::setGlyphLayout(TGlyphLayout l)
{
    TGlyphs g = m_glyphs;
    g.Layout = l;
    setGlyphs(g);
}

void TDsFancyButton::setNumGlyphs(int n)
{
    TGlyphs g = m_glyphs;
    // The strip holds 1 to 4 images: 0 becomes 1 and 7 becomes 4.
    g.NumImages = std::clamp(n, 1, 4);
    setGlyphs(g);
}

void TDsFancyButton::setGlyphDistance(int d)
{
    TGlyphs g = m_glyphs;
    g.Distance = std::max(0, d);
    setGlyphs(g);
}

// The two mouse messages only set the inside flag and re-evaluate the hot state. A subclass that
// overrides Dispatch must call this version for the hover colour to keep working.
void TDsFancyButton::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case CM_MOUSEENTER:
        m_mouseInside = true;
        refreshHot();
        break;
    case CM_MOUSELEAVE:
        // Back to the normal look, whatever the last move said.
        m_mouseInside = false;
        refreshHot();
        break;
    default:
        DefaultHandler(message);
        break;
    }
}

// Messages nobody handles are answered with Result 0.
void TDsFancyButton::DefaultHandler(TMessage &message)
{
    message.Result = 0;
}

bool TDsFancyButton::outlineContains(const QPointF &p) const
{
    // Only the RoundRect shape uses the corner radius, which keeps this hit test matching the
    // outline paintEvent draws.
    const double radius = m_effects.Shape == TButtonShape::RoundRect ? m_effects.CornerRadius : 0;
    return outlinePath(QRectF(rect()), radius).contains(p);
}

bool TDsFancyButton::isHot() const
{
    // All four must hold. A pointer in a corner outside the curve, a disabled button or a held one
    // keeps the normal colour, and the initial pointer (-1, -1) is outside.
    return m_mouseInside && isEnabled() && !isDown() && outlineContains(m_pointer);
}

QColor TDsFancyButton::captionColor() const
{
    // Disabled wins over hot. Otherwise the colour is the palette's active button text, even when
    // the window is inactive.
    if (!isEnabled())
        return kDisabledText;
    if (isHot())
        return m_effects.HoverColor;
    return palette().color(QPalette::Active, QPalette::ButtonText);
}

void TDsFancyButton::refreshHot()
{
    // m_wasHot holds the last painted state, so moves within the same region repaint nothing.
    const bool hot = isHot();
    if (hot != m_wasHot) {
        m_wasHot = hot;
        update();
    }
}

void TDsFancyButton::pointerMovedTo(const QPointF &p)
{
    m_pointer = p;
    refreshHot();
}

bool TDsFancyButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Enter: {
        // The position is stored before dispatching so the enter handler's hot test sees where the
        // pointer came in.
        m_pointer = static_cast<QEnterEvent *>(e)->position();
        TMessage m{CM_MOUSEENTER};
        Dispatch(m);
        break;
    }
    case QEvent::Leave: {
        TMessage m{CM_MOUSELEAVE};
        Dispatch(m);
        break;
    }
    // Enabling or disabling changes isHot without any pointer event.
    case QEvent::EnabledChange:
        refreshHot();
        break;
    default:
        break;
    }
    // The base class still receives every event, enter and leave included.
    return QAbstractButton::event(e);
}

void TDsFancyButton::mouseMoveEvent(QMouseEvent *e)
{
    // Base handling runs first so isDown already reflects the press or release when the hot state,
    // which excludes a held button, is recomputed.
    QAbstractButton::mouseMoveEvent(e);
    pointerMovedTo(e->position());
}

void TDsFancyButton::mousePressEvent(QMouseEvent *e)
{
    QAbstractButton::mousePressEvent(e);
    pointerMovedTo(e->position());
}

void TDsFancyButton::mouseReleaseEvent(QMouseEvent *e)
{
    QAbstractButton::mouseReleaseEvent(e);
    pointerMovedTo(e->position());
}

void TDsFancyButton::keyPressEvent(QKeyEvent *e)
{
    // Return or Enter with no modifier, or only the keypad one, clicks the button; with Shift,
    // Ctrl or any other modifier the key goes to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) 
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// Slices the strip into n equal columns, with 0 normal, 1 disabled and 2 pressed, each used only
// when the strip has that many images. For example, a 48x16 picture with three images gives
// 16-pixel columns, and a pressed, enabled button copies x 32 to 47.
QPixmap TDsFancyButton::currentGlyph() const
{
    const QPixmap &pic = m_glyphs.Picture;
    if (pic.isNull())
        return {};
    const int n = std::max(1, m_glyphs.NumImages);
    const int w = pic.width() / n;
    // A picture narrower than its image count yields no glyph.
    if (w <= 0)
        return {};
    int index = 0;
    if (!isEnabled() && n >= 2)
        index = 1;
    else if (isDown() && n >= 3)
        index = 2;
    QPixmap img = pic.copy(index * w, 0, w, pic.height());
    // A disabled button with a single image gets the style's generated disabled look instead.
    if (!isEnabled() && n < 2) {
        QStyleOption opt;
        opt.initFrom(this);
        img = style()->generatedIconPixmap(QIcon::Disabled, img, &opt);
    }
    return img;
}

QSize TDsFancyButton::sizeHint() const
{
    // Text and glyph are measured side by side, with the gap only when both are present, plus
    // frame width + 4 on each side and a floor of 75x25. Text 40x15, glyph 16x16, distance 4 and
    // frame 2 give 60 + 12 = 72, raised to 75 wide, and 16 + 12 = 28 high.
    const QFontMetrics fm(font());
    const QSize textSize = fm.size(Qt::TextShowMnemonic, text());
    const QPixmap glyph = currentGlyph();
    int w = textSize.width();
    int h = textSize.height();
    if (!glyph.isNull()) {
        w += glyph.width() + (text().isEmpty() ? 0 : m_glyphs.Distance);
        h = std::max(h, glyph.height());
    }
    const int pad = 2 * (m_effects.FrameWidth + 4);
    return {std::max(w + pad, 75), std::max(h + pad, 25)};
}

QSize TDsFancyButton::minimumSizeHint() const
{
    // The same as sizeHint, so layouts do not squeeze the button below its content.
    return sizeHint();
}

void TDsFancyButton::paintEvent(QPaintEvent *)
{
    // Counted for paintCount, so callers can tell whether a setting caused a repaint.
    ++m_paintCount;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const TFancyEffects &fx = m_effects;
    const QRectF outer(rect());
    const double radius = fx.Shape == TButtonShape::RoundRect ? fx.CornerRadius : 0;
    // The rim is at most half the smaller side so its rings cannot cross, and style None draws no
    // rim.
    const int maxWidth = std::min(width(), height()) / 2;
    const int fw = fx.FrameStyle == TFrameStyle::None ? 0 : std::clamp(fx.FrameWidth, 0, maxWidth);
    const QColor face = isDown() ? fx.FaceColor.darker(108) : fx.FaceColor;

    // Filling ever smaller outlines leaves no gaps at the rounded corners.
    p.setPen(Qt::NoPen);
    // Each ring i fills a whole shape inset by i, so it covers all of the previous fill except a
    // one-pixel outer band. With Gradient, t runs 0, 1/fw and upwards, so the outermost band is
    // pure frame colour and later bands approach the face; Solid keeps t at 0.
    for (int i = 0; i < fw; ++i) {
        const double t = fx.FrameStyle == TFrameStyle::Gradient ? double(i) / fw : 0.0;
        p.setBrush(blend(fx.FrameColor, face, t));
        p.drawPath(outlinePath(outer.adjusted(i, i, -i, -i), std::max(0.0, radius - i)));
    }
    // The face radius is reduced by fw so its curve stays parallel to the outer one.
    const QRectF inner = outer.adjusted(fw, fw, -fw, -fw);
    p.setBrush(face);
    p.drawPath(outlinePath(inner, std::max(0.0, radius - fw)));

    if (hasFocus()) {
        QPen focusPen(QColor(0, 0, 0), 1, Qt::DotLine);
        focusPen.setCosmetic(true);
        // Antialiasing is off for the dotted frame so its dots land on whole pixels; it is turned
        // back on for the caption.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(focusPen);
        p.setBrush(Qt::NoBrush);
        // The extra pixel on the right and bottom offsets drawRect, whose outline covers one pixel
        // beyond the rectangle's width and height.
        p.drawRect(inner.toRect().adjusted(2, 2, -3, -3));
        p.setRenderHint(QPainter::Antialiasing);
    }

    // Glyph and caption are laid out as one block, centred.
    const QPixmap glyph = currentGlyph();
    const QFontMetrics fm(font());
    const QSize textSize = text().isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, text());
    const int gw = glyph.isNull() ? 0 : glyph.width();
    const int gap = (gw > 0 && !text().isEmpty()) ? m_glyphs.Distance : 0;
    const int blockWidth = gw + gap + textSize.width();
    // A pressed button shifts glyph and caption one pixel down and right.
    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint(0, 0);
    // The left edge of the centred block: width 75 and block 60 give 7, or 8 when pressed.
    int x = (width() - blockWidth) / 2 + shift.x();

    const bool glyphLeft = m_glyphs.Layout == TGlyphLayout::Left;
    // The text rectangle spans the full height so AlignVCenter centres it; its left edge is set by
    // the layout branch below.
    QRect textRect(0, shift.y(), textSize.width(), height());
    if (glyphLeft) {
        if (gw > 0)
            p.drawPixmap(x, (height() - glyph.height()) / 2 + shift.y(), glyph);
        textRect.moveLeft(x + gw + gap);
    } else {
        textRect.moveLeft(x);
        if (gw > 0)
            p.drawPixmap(x + textSize.width() + gap, (height() - glyph.height()) / 2 + shift.y(),
                         glyph);
    }

    // With no caption, only the face, rim and glyph are drawn.
    if (text().isEmpty())
        return;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    p.setFont(font());
    // A disabled caption gets a white copy offset by one pixel, then the grey from captionColor on
    // top, which gives the etched look.
    if (!isEnabled()) {
        p.setPen(kHighlight);
        p.drawText(textRect.translated(1, 1), flags, text());
    } else if (fx.TextStyle == TTextStyle::Lowered) {
        // Engraved: light edge below and right of the letters.
        p.setPen(kHighlight);
        p.drawText(textRect.translated(1, 1), flags, text());
    } else if (fx.TextStyle == TTextStyle::Raised) {
        // Embossed: a shadow below and right of the letters.
        p.setPen(kShadow);
        p.drawText(textRect.translated(1, 1), flags, text());
    }
    // The caption colour is drawn last, over any offset copy.
    p.setPen(captionColor());
    p.drawText(textRect, flags, text());
}

} // namespace vespera::ui
