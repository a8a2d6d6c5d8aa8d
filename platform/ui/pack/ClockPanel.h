#pragma once
// The status bar's date-and-time panel: two blanks, the long date, ", ", the
// long time; refreshed once a second and redrawn only when the text changes.
// The clock and the timer are injectable so that tests never read the wall clock.

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <functional>

namespace vespera::ui {

class ClockPanel : public QLabel {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit ClockPanel(QWidget *parent = nullptr);

    void setClock(Clock clock);
    void setLocale(const QLocale &locale) { m_locale = locale; }
    // Reads the clock and updates the text if it changed. The timer calls it.
    void tick();
    [[nodiscard]] QString textFor(const QDateTime &when) const;
    // The locale's long time format without the time zone's name.
    [[nodiscard]] static QString longTimeFormat(const QLocale &locale);
    [[nodiscard]] int textChanges() const { return m_changes; }
    [[nodiscard]] QTimer &timer() { return m_timer; }

private:
    Clock m_clock;
    QLocale m_locale;
    QTimer m_timer;
    int m_changes = 0;
};

} // namespace vespera::ui
