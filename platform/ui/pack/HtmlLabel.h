#pragma once
// A label that shows simple HTML with links. Pressing the mouse on a link (or
// activating it from the keyboard) reports the link's target.

#include <QLabel>

namespace vespera::ui {

class HtmlLabel : public QLabel {
    Q_OBJECT
public:
    explicit HtmlLabel(QWidget *parent = nullptr);
    void setHtml(const QString &html);
    [[nodiscard]] QString html() const { return m_html; }

signals:
    void anchorClicked(const QString &target);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_html;
    bool m_inMouseRelease = false;
};

} // namespace vespera::ui
