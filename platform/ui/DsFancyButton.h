#pragma once
// TDsFancyButton: a push button that paints itself (face, blended rim, rounded
// outline, glyph and engraved or embossed caption) and shows its caption in a
// hover colour while the pointer is inside the rounded outline.
//
// The pointer's entering and leaving reach the button as the two control
// messages CM_MOUSEENTER / CM_MOUSELEAVE through a virtual Dispatch(), so that
// subclasses can hook them the way they hook any other message.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointF>

namespace vespera::ui {

// Colours stored as 0x00BBGGRR integers (11290625 is red 1, green 72, blue 172).
[[nodiscard]] QColor fromTColor(int tcolor);
[[nodiscard]] int toTColor(const QColor &color);

// A colour given either as a QColor / Qt::GlobalColor or as a TColor integer.
// One parameter type for both keeps an int from silently turning into a QRgb,
// whose byte order is the reverse.
class ColorArg {
public:
    ColorArg(const QColor &c) : m_color(c.toRgb()) {}
    ColorArg(Qt::GlobalColor c) : m_color(c) {}
    ColorArg(int tcolor) : m_color(fromTColor(tcolor)) {}
    [[nodiscard]] const QColor &color() const { return m_color; }

private:
    QColor m_color;
};

struct TMessage {
    quint32 Msg = 0;
    qintptr WParam = 0;
    qintptr LParam = 0;
    qintptr Result = 0;
};

inline constexpr quint32 CM_MOUSEENTER = 0xB013;
inline constexpr quint32 CM_MOUSELEAVE = 0xB014;

enum class TFrameStyle { None, Solid, Gradient };
enum class TButtonShape { Rectangle, RoundRect };
enum class TTextStyle { Normal, Lowered, Raised };
enum class TGlyphLayout { Left, Right };

struct TFancyEffects {
    QColor FaceColor = QColor(240, 240, 240);
    QColor FrameColor = QColor(128, 128, 128);
    TFrameStyle FrameStyle = TFrameStyle::Gradient;
    int FrameWidth = 2;
    QColor HoverColor = QColor(0, 0, 128);
    TButtonShape Shape = TButtonShape::RoundRect;
    int CornerRadius = 6;
    TTextStyle TextStyle = TTextStyle::Normal;

    bool operator==(const TFancyEffects &) const = default;
};

struct TGlyphs {
    // A strip of NumImages equal images side by side: normal, disabled,
    // pressed; missing ones fall back to the normal image.
    QPixmap Picture;
    TGlyphLayout Layout = TGlyphLayout::Left;
    int NumImages = 1;
    int Distance = 4;

    bool operator==(const TGlyphs &o) const
    {
        return Picture.cacheKey() == o.Picture.cacheKey() && Layout == o.Layout
            && NumImages == o.NumImages && Distance == o.Distance;
    }
};

class TDsFancyButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TDsFancyButton(QWidget *parent = nullptr);
    ~TDsFancyButton() override;

    [[nodiscard]] const TFancyEffects &FancyEffects() const { return m_effects; }
    [[nodiscard]] const TGlyphs &Glyphs() const { return m_glyphs; }
    void setFancyEffects(const TFancyEffects &effects);
    void setGlyphs(const TGlyphs &glyphs);

    // Each setter repaints only when the value really changes.
    void setFaceColor(ColorArg c);
    void setFrameColor(ColorArg c);
    void setFrameStyle(TFrameStyle s);
    void setFrameWidth(int w);
    void setHoverColor(ColorArg c);
    void setShape(TButtonShape s);
    void setCornerRadius(int r);
    void setTextStyle(TTextStyle s);
    void setGlyph(const QPixmap &picture);
    void setGlyph(const QIcon &icon, QSize size = QSize(16, 16));
    void setGlyphLayout(TGlyphLayout l);
    void setNumGlyphs(int n);
    void setGlyphDistance(int d);

    [[nodiscard]] QColor frameColor() const { return m_effects.FrameColor; }

    // The message dispatcher: CM_MOUSEENTER / CM_MOUSELEAVE get the button's
    // own reaction, everything else goes to DefaultHandler().
    virtual void Dispatch(TMessage &message);
    virtual void DefaultHandler(TMessage &message);

    // Whether the pointer is inside the widget (between enter and leave).
    [[nodiscard]] bool isMouseInside() const { return m_mouseInside; }
    // Whether p (widget coordinates) lies inside the rounded outline.
    [[nodiscard]] bool outlineContains(const QPointF &p) const;
    // Caption drawn in the hover colour: pointer inside the outline, enabled, not held down.
    [[nodiscard]] bool isHot() const;
    // The colour the caption is painted in right now.
    [[nodiscard]] QColor captionColor() const;
    // How often the button has painted itself; lets callers check that a
    // no-op setting caused no repaint.
    [[nodiscard]] int paintCount() const { return m_paintCount; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // Emitted whenever a look setting changed and a repaint was requested.
    void lookChanged();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    template <typename T>
    void setEffect(T TFancyEffects::*field, const T &value)
    {
        TFancyEffects e = m_effects;
        e.*field = value;
        setFancyEffects(e);
    }
    void lookChangedInternally();
    void pointerMovedTo(const QPointF &p);
    void refreshHot();
    [[nodiscard]] QPixmap currentGlyph() const;

    TFancyEffects m_effects;
    TGlyphs m_glyphs;
    QPointF m_pointer{-1, -1};
    bool m_mouseInside = false;
    bool m_wasHot = false;
    int m_paintCount = 0;
};

} // namespace vespera::ui
