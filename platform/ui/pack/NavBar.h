#pragma once
// Outlook-style navigation bar: groups stacked under clickable headers; one
// group is open at a time and shows its large buttons (picture above caption).

#include <QIcon>
#include <QList>
#include <QWidget>

class QToolButton;
class QPushButton;
class QVBoxLayout;

namespace vespera::ui {

class NavBar : public QWidget {
    Q_OBJECT
public:
    explicit NavBar(QWidget *parent = nullptr);

    // Adds a group; returns its index.
    int addGroup(const QString &caption);
    // Adds a 60x60 button to a group; the bar owns it.
    QToolButton *addButton(int group, const QString &objectName, const QString &caption, const QIcon &icon);

    void openGroup(int group);
    [[nodiscard]] int openGroupIndex() const { return m_open; }
    [[nodiscard]] int groupCount() const { return static_cast<int>(m_groups.size()); }
    [[nodiscard]] QPushButton *header(int group) const;
    [[nodiscard]] QWidget *groupPage(int group) const;

signals:
    void groupOpened(int group);

private:
    struct Group {
        QPushButton *header;
        QWidget *page;
        QVBoxLayout *buttons;
    };
    void relayout();
    QList<Group> m_groups;
    QVBoxLayout *m_layout;
    int m_open = -1;
};

} // namespace vespera::ui
