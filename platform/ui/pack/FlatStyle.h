#pragma once
// The flat look of the group boxes and panels of the windows, painted by the
// widgets themselves (style sheets would cost every window its start-up time).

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

// Colour from a stored colour number (0x00BBGGRR).
[[nodiscard]] QColor colorFromNumber(int number);

} // namespace vespera::ui
