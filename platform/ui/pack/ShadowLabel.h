#pragma once
#include <QColor>
#include <QLabel>

namespace vespera::ui {

// A label whose text carries a shadow, offset to the lower left.
class ShadowLabel : public QLabel {
    Q_OBJECT
public:
    explicit ShadowLabel(const QString &text, QWidget *parent = nullptr);
    void setShadowColor(const QColor &c) { m_shadow = c; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_shadow{Qt::lightGray};
};

} // namespace vespera::ui
