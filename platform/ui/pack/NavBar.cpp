#include "platform/ui/pack/NavBar.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vespera::ui {

NavBar::NavBar(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
    setAccessibleName(tr("Navigation"));
}

int NavBar::addGroup(const QString &caption)
{
    auto *header = new QPushButton(caption, this);
    header->setFixedHeight(20);
    header->setFlat(false);
    header->setStyleSheet(QStringLiteral("QPushButton { background: #d4d0c8; border: 1px solid #808080; }"
                                         "QPushButton:focus { border: 1px dotted black; }"));
    header->setAccessibleName(caption);
    auto *page = new QWidget(this);
    auto *buttons = new QVBoxLayout(page);
    buttons->setContentsMargins(0, 8, 0, 8);
    buttons->setSpacing(6);
    buttons->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    const int index = static_cast<int>(m_groups.size());
    m_groups.append({header, page, buttons});
    connect(header, &QPushButton::clicked, this, [this, index] { openGroup(index); });
    if (m_open < 0)
        m_open = index;
    relayout();
    return index;
}

QToolButton *NavBar::addButton(int group, const QString &objectName, const QString &caption, const QIcon &icon)
{
    Group &g = m_groups[group];
    auto *b = new QToolButton(g.page);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(60, 60);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAccessibleName(caption);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; border: 1px solid transparent; }"
                                    "QToolButton:hover, QToolButton:focus { border: 1px solid white; }"
                                    "QToolButton:pressed { border: 1px inset white; }"));
    g.buttons->addWidget(b, 0, Qt::AlignHCenter);
    return b;
}

void NavBar::openGroup(int group)
{
    if (group < 0 || group >= m_groups.size() || group == m_open)
        return;
    m_open = group;
    relayout();
    emit groupOpened(group);
}

QPushButton *NavBar::header(int group) const { return m_groups.at(group).header; }
QWidget *NavBar::groupPage(int group) const { return m_groups.at(group).page; }

void NavBar::relayout()
{
    while (m_layout->count() > 0)
        m_layout->takeAt(0);
    // Headers of groups up to the open one sit on top, the rest at the bottom.
    for (int i = 0; i < m_groups.size(); ++i) {
        const Group &g = m_groups.at(i);
        m_layout->addWidget(g.header);
        if (i == m_open) {
            m_layout->addWidget(g.page, 1);
            g.page->show();
        } else {
            g.page->hide();
        }
    }
}

} // namespace vespera::ui
