/*
 * Builds the status-bar clock text from an injected clock function and a locale. The timer is only
 * set to one second and wired to tick here, not started. tick sets the label only when the
 * composed text differs from the current one.
 */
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

QString ClockPanel::longTimeFormat(const QLocale &locale)
{
    // The locale's long time carries the zone's name ("t"); a clock on the
    // desktop shows hours, minutes and seconds only. Quoted text stays.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    // Single quotes toggle literal mode, so a 't' inside quoted text is kept. "HH:mm:ss t" becomes
    // "HH:mm:ss", because the spaces before the t are chopped as well.
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QString ClockPanel::textFor(const QDateTime &when) const
{
    return QStringLiteral("  ") + m_locale.toString(when.date(), QLocale::LongFormat) + QStringLiteral(", ")
        + m_locale.toString(when.time(), longTimeFormat(m_locale));
}

void ClockPanel::tick()
{
    const QString t = textFor(m_clock());
    // The same text means no setText and no count, so only a change in the visible seconds redraws
    // the label.
    if (t == text())
        return;
    setText(t);
    ++m_changes;
}

} // namespace vespera::ui
