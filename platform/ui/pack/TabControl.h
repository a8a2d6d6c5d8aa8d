#pragma once
// A flat tab control: a row of tabs over a face that holds child controls.
// Changing the tab captions from code keeps the selected position and raises
// no change event; only a user's choice of tab does.

#include <QColor>
#include <QStringList>
#include <QWidget>

class QTabBar;

namespace vespera::ui {

class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget *parent = nullptr);

    void setTabs(const QStringList &captions);
    [[nodiscard]] QStringList tabs() const;
    [[nodiscard]] int activeTab() const;
    void setActiveTab(int index); // from code: no event
    [[nodiscard]] QTabBar *tabBar() const { return m_bar; }
    // Child controls are placed on the control itself, over the face below the tabs.
    void setBorderColor(const QColor &c);

signals:
    void tabChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTabBar *m_bar;
    QColor m_border{8, 36, 107};
    bool m_silent = false;
};

} // namespace vespera::ui
