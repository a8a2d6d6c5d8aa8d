#pragma once
#include <QColor>
#include <QWidget>

namespace vespera::ui {

// A panel filled with a colour gradient: vertical from the top colour to the
// bottom colour, or, as a fade line, white -> middle colour -> white across.
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    explicit GradientPanel(QWidget *parent = nullptr);
    void setColors(const QColor &top, const QColor &bottom);
    void setHorizontal(bool horizontal);
    void setFadeLine(const QColor &middle);
    [[nodiscard]] QColor topColor() const { return m_top; }
    [[nodiscard]] QColor bottomColor() const { return m_bottom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_top{95, 137, 201};
    QColor m_bottom{Qt::white};
    QColor m_middle;
    bool m_horizontal = false;
};

} // namespace vespera::ui
