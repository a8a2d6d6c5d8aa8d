#pragma once
// Time-zone helpers for tests: a TZ that holds for one scope, and fixed
// instants to ask a zone about.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace vespera::test {

// Sets TZ for the lifetime of the guard and puts back what was there.
class ZoneGuard {
public:
    explicit ZoneGuard(const QByteArray &zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;

private:
    QByteArray m_old;
};

// Noon UTC of the given date.
inline std::time_t utcNoon(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return timegm(&t);
}

} // namespace vespera::test
