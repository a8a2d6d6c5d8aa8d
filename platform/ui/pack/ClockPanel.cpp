#include "platform/ui/pack/ClockPanel.h"

namespace vespera::ui {

ClockPanel::ClockPanel(QWidget *parent)
    : QLabel(parent), m_clock([] { return QDateTime::currentDateTime(); }), m_locale(QLocale::system())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ClockPanel::tick);
}

void ClockPanel::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QString ClockPanel::textFor(const QDateTime &when) const
{
    return QStringLiteral("  ") + m_locale.toString(when.date(), QLocale::LongFormat) + QStringLiteral(", ")
        + m_locale.toString(when.time(), QLocale::LongFormat);
}

void ClockPanel::tick()
{
    const QString t = textFor(m_clock());
    if (t == text())
        return;
    setText(t);
    ++m_changes;
}

} // namespace vespera::ui
