#pragma once
// The flat look of the group boxes and panels of the windows, painted by the
// widgets themselves (style sheets would cost every window its start-up time).

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QGroupBox>

namespace vespera::ui {

// A group box with a thin coloured border and its title on the top edge.
class FlatGroupBox : public QGroupBox {
    Q_OBJECT
public:
    FlatGroupBox(const QString &title, QWidget *parent = nullptr, const QColor &border = QColor(0, 0, 128));
    [[nodiscard]] QColor borderColor() const { return m_border; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border;
};

// A panel with a thin coloured border.
class FlatPanel : public QFrame {
    Q_OBJECT
public:
    explicit FlatPanel(QWidget *parent = nullptr, const QColor &border = QColor(0, 0, 128));

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border;
};

// A check box with a flat square: a border in one colour, filled with the
// focused colour while it has the focus or the pointer, and with the pressed
// colour while the mouse holds it down; the tick in the border colour.
class FlatCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit FlatCheckBox(const QString &text, QWidget *parent = nullptr);
    void setColors(const QColor &border, const QColor &focused, const QColor &pressed);
    [[nodiscard]] QColor borderColor() const { return m_border; }
    [[nodiscard]] QColor focusedColor() const { return m_focused; }
    [[nodiscard]] QColor pressedColor() const { return m_pressed; }
    // Where the square is drawn, in the box's coordinates.
    [[nodiscard]] QRect squareRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border{8, 36, 107};
    QColor m_focused{181, 190, 214};
    QColor m_pressed{159, 171, 202};
};

// Colour from a stored colour number (0x00BBGGRR).
[[nodiscard]] QColor colorFromNumber(int number);

} // namespace vespera::ui
