/*
 * A tab control made from a plain widget, with a custom-drawn tab bar as a child at its top and a
 * framed face painted below it. The bar spans the control's width at its hinted height.
 * Code-driven changes set m_silent around the bar calls, so the currentChanged relay emits
 * tabChanged only for a user's choice.
 */
#include "platform/ui/pack/TabControl.h"

#include <QSignalBlocker>
#include <QPainter>
#include <QTabBar>

namespace vespera::ui {

namespace {

// Flat, tight tabs, so that all seven days fit in one row.
class FlatTabBar : public QTabBar {
public:
    explicit FlatTabBar(QWidget *parent) : QTabBar(parent) {}
    QColor border{8, 36, 107};

protected:
    // Each tab is its text width plus 14 by the font height plus 8; the minimum hint equals it,
    // leaving the bar no smaller size to squeeze a tab to.
    QSize tabSizeHint(int index) const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(tabText(index)) + 14, fm.height() + 8};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            // Two pixels come off the right as a gap between tabs; unselected tabs start 2 pixels
            // lower so the selected one stands taller.
            QRect r = tabRect(i).adjusted(0, 0, -2, 0);
            const bool selected = i == currentIndex();
            if (!selected)
                r.adjust(0, 2, 0, 0);
            p.fillRect(r, selected ? QColor(Qt::white) : QColor(238, 241, 248));
            p.setPen(border);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            p.drawText(r, Qt::AlignCenter, tabText(i));
            if (selected && hasFocus()) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.drawRect(r.adjusted(3, 3, -3, -3));
            }
        }
    }
};

} // namespace

TabControl::TabControl(QWidget *parent) : QWidget(parent), m_bar(new FlatTabBar(this))
{
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_bar->setFocusPolicy(Qt::StrongFocus);
    m_bar->setUsesScrollButtons(false);
    // Flat, tight tabs: all seven days fit in one row.
    m_bar->move(0, 0);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_silent)
            emit tabChanged(index);
    });
}

void TabControl::setTabs(const QStringList &captions)
{
    m_silent = true;
    // Existing tabs are renamed in place, not rebuilt, so the position survives: seven captions
    // over seven tabs with tab 6 active only call setTabText. Adding the first tab or removing the
    // current one moves the index, and m_silent keeps that from reaching tabChanged.
    const int active = m_bar->currentIndex();
    while (m_bar->count() > captions.size())
        m_bar->removeTab(m_bar->count() - 1);
    for (int i = 0; i < captions.size(); ++i) {
        if (i < m_bar->count())
            m_bar->setTabText(i, captions.at(i));
        else
            m_bar->addTab(captions.at(i));
    }
    if (active >= 0 && active < m_bar->count())
        m_bar->setCurrentIndex(active);
    m_silent = false;
    m_bar->resize(width(), m_bar->sizeHint().height());
}

QStringList TabControl::tabs() const
{
    QStringList out;
    for (int i = 0; i < m_bar->count(); ++i)
        out << m_bar->tabText(i);
    return out;
}

int TabControl::activeTab() const { return m_bar->currentIndex(); }

void TabControl::setActiveTab(int index)
{
    m_silent = true;
    m_bar->setCurrentIndex(index);
    m_silent = false;
}

} // namespace vespera::ui

namespace vespera::ui {

void TabControl::setBorderColor(const QColor &c)
{
    m_border = c;
    // The cast holds because the constructor creates m_bar as a FlatTabBar; both repaint, since
    // the bar draws tab outlines and the control the face.
    static_cast<FlatTabBar *>(m_bar)->border = c;
    update();
    m_bar->update();
}

void TabControl::resizeEvent(QResizeEvent *)
{
    m_bar->resize(width(), m_bar->sizeHint().height());
}

void TabControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The face's top edge sits on the bar's last row; width and height lose a pixel so the outline
    // stays inside.
    const int top = m_bar->sizeHint().height() - 1;
    const QRect face(0, top, width() - 1, height() - top - 1);
    p.fillRect(face, isEnabled() ? QColor(Qt::white) : palette().color(QPalette::Window));
    p.setPen(m_border);
    p.drawRect(face);
}

} // namespace vespera::ui
