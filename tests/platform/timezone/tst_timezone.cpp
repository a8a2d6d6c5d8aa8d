#include "platform/timezone/TimeZone.h"

#include <QtTest>

#include "tests/support/Zone.h"

#include <memory>

using vespera::test::utcNoon;

class TstTimeZone : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY2(QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Dublin")),
                 "the tzdata package is needed");
        // Every case sets TZ itself; the guard puts back the caller's.
        m_zone = std::make_unique<vespera::test::ZoneGuard>(qgetenv("TZ"));
    }
    void cleanup() { m_zone.reset(); }

    void standardBias_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("bias");
        QTest::newRow("UTC") << QByteArray("UTC") << 0;
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << -60;
        QTest::newRow("New York") << QByteArray("America/New_York") << 300;
        // Southern hemisphere: January is summer, standard time is July's.
        QTest::newRow("Sydney") << QByteArray("Australia/Sydney") << -600;
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << -330;
        QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << -345;
        // Winter is the zone's "daylight" time (negative save): standard stays GMT.
        QTest::newRow("Dublin") << QByteArray("Europe/Dublin") << 0;
        QTest::newRow("St Johns") << QByteArray("America/St_Johns") << 210;
        QTest::newRow("POSIX rule") << QByteArray("EST5EDT,M3.2.0,M11.1.0") << 300;
    }
    void standardBias()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, bias);
        qputenv("TZ", zone);
        QCOMPARE(vespera::tz::standardBias(utcNoon(2024, 1, 15)), bias);
        QCOMPARE(vespera::tz::standardBias(utcNoon(2024, 7, 15)), bias);
        QCOMPARE(vespera::tz::standardBias(utcNoon(2031, 12, 31)), bias);
    }

    // A TZ set after the first call is honoured by the next one.
    void followsTzChanges()
    {
        qputenv("TZ", "Asia/Kolkata");
        QCOMPARE(vespera::tz::standardBias(), -330);
        qputenv("TZ", "America/New_York");
        QCOMPARE(vespera::tz::standardBias(), 300);
    }

private:
    std::unique_ptr<vespera::test::ZoneGuard> m_zone;
};

QTEST_GUILESS_MAIN(TstTimeZone)
#include "tst_timezone.moc"
