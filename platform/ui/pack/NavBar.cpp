/*
 * Builds a vertical navigation bar of groups, each a header button over a page of large tool
 * buttons. addGroup and addButton create the widgets, parented to the bar or to a group's page,
 * and record each group in m_groups, while m_open holds the one open index. relayout rebuilds the
 * bar's single layout from m_groups and m_open after each change to either. Clicking a header
 * calls openGroup, which relayouts and then emits groupOpened.
 */
#include "platform/ui/pack/NavBar.h"

#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vespera::ui {

namespace {

// A group's header: a flat grey bar with its caption.
class NavHeader : public QPushButton {
public:
    NavHeader(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {}

protected:
    // Paints the whole header itself; the rectangle loses one pixel right and bottom so the
    // one-pixel outline stays inside the widget, and a focused header gets a dotted frame inset 2
    // pixels.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, isDown() ? QColor(192, 188, 180) : QColor(212, 208, 200));
        p.setPen(QColor(128, 128, 128));
        p.drawRect(r);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, text());
        if (hasFocus()) {
            QPen pen(Qt::black, 1, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(r.adjusted(2, 2, -2, -2));
        }
    }
};

// A large button of the bar: picture above a white caption, framed while the
// pointer is on it or it has the focus.
class NavButton : public QToolButton {
public:
    // With the hover attribute the widget repaints on pointer enter and leave, so the frame that
    // depends on underMouse() comes and goes.
    explicit NavButton(QWidget *parent) : QToolButton(parent) { setAttribute(Qt::WA_Hover); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        if (isDown()) {
            p.setPen(QColor(64, 64, 64));
            p.drawRect(r);
        } else if (underMouse() || hasFocus()) {
            p.setPen(Qt::white);
            p.drawRect(r);
        }
        // A pressed button moves picture and caption one pixel right and down. With the 60x60 size
        // and 32x32 icon set by addButton, the icon sits at x 14, y 4, its bottom row is 35, so
        // the caption area starts at 37 and is 21 pixels high.
        const int shift = isDown() ? 1 : 0;
        const QSize is = iconSize();
        const QRect iconRect((width() - is.width()) / 2 + shift, 4 + shift, is.width(), is.height());
        icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        p.setPen(isEnabled() ? QColor(Qt::white) : QColor(200, 200, 200));
        p.drawText(QRect(0 + shift, iconRect.bottom() + 2 + shift, width(), height() - iconRect.bottom() - 4),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
    }
};

} // namespace

// Zero margins and spacing let headers touch each other and the page; autoFillBackground makes the
// palette's grey Window colour paint behind them.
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
    auto *header = new NavHeader(caption, this);
    header->setFixedHeight(20);
    header->setAccessibleName(caption);
    auto *page = new QWidget(this);
    auto *buttons = new QVBoxLayout(page);
    buttons->setContentsMargins(0, 8, 0, 8);
    buttons->setSpacing(6);
    buttons->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    const int index = static_cast<int>(m_groups.size());
    m_groups.append({header, page, buttons});
    connect(header, &QPushButton::clicked, this, [this, index] { openGroup(index); });
    // Only the first group added becomes open here, and no groupOpened is emitted for it.
    if (m_open < 0)
        m_open = index;
    relayout();
    return index;
}

QToolButton *NavBar::addButton(int group, const QString &objectName, const QString &caption, const QIcon &icon)
{
    Group &g = m_groups[group];
    auto *b = new NavButton(g.page);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(60, 60);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAccessibleName(caption);
    g.buttons->addWidget(b, 0, Qt::AlignHCenter);
    return b;
}

void NavBar::openGroup(int group)
{
    // Out-of-range indices and the already open group are ignored, so the signal fires only on a
    // real change.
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
    // The items are ours to free; the widgets they wrap stay.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    // Headers of groups up to the open one sit on top, the rest at the bottom.
    for (int i = 0; i < m_groups.size(); ++i) {
        const Group &g = m_groups.at(i);
        m_layout->addWidget(g.header);
        if (i == m_open) {
            // The page's stretch of 1 takes all spare height and pushes later headers down: with
            // three groups and group 1 open the order is header 0, header 1, page 1, header 2.
            m_layout->addWidget(g.page, 1);
            g.page->show();
        } else {
            g.page->hide();
        }
    }
}

} // namespace vespera::ui
