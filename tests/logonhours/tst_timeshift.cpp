/*
 * Checks how a whole-hour shift is derived, from a minute bias or from the process's active time
 * zone, and how hours and weekdays are mapped with it. Grid hours become local hours by adding the
 * shift and wrapping into 0..23, and the way back subtracts it. The conversion tests therefore
 * depend on the wrapping being exact for negative sums.
 */
#include "logonhours/TimeShift.h"

#include <QtTest>

#include "tests/support/Zone.h"

using vespera::test::utcNoon;

class TstTimeShift : public QObject {
    Q_OBJECT

private slots:
    // The rows fit the shift as the bias in minutes, negated, divided by 60 and truncated toward
    // zero: -330 is 5.5 hours and gives 5, 210 is -3.5 and gives -3. The extremes -840 and 720
    // give the 14 to -12 range used by conversionRoundTrips.
    void shiftFromBias_data()
    {
        QTest::addColumn<int>("bias");
        QTest::addColumn<int>("shift");
        QTest::newRow("-60") << -60 << 1;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("300") << 300 << -5;
        QTest::newRow("-330 half hour dropped") << -330 << 5;
        QTest::newRow("-345") << -345 << 5;
        QTest::newRow("210 toward zero") << 210 << -3;
        QTest::newRow("-840") << -840 << 14;
        QTest::newRow("720") << 720 << -12;
    }
    void shiftFromBias()
    {
        QFETCH(int, bias);
        QFETCH(int, shift);
        QCOMPARE(vespera::shiftFromBias(bias), shift);
    }

    void zoneShift_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("shift");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << 1;
        QTest::newRow("New York") << QByteArray("America/New_York") << -5;
        QTest::newRow("Sydney") << QByteArray("Australia/Sydney") << 10;
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << 5;
        QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << 5;
        QTest::newRow("Dublin") << QByteArray("Europe/Dublin") << 0;
        QTest::newRow("UTC") << QByteArray("UTC") << 0;
    }
    // Summer and winter dates give the same shift.
    void zoneShift()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, shift);
        // Berlin's expected shift stays 1 in July, although its clocks run two hours ahead of UTC
        // then, so the shift ignores daylight saving; Kathmandu, 5:45 ahead, gives 5. The zone
        // files are read from the system, so the test fails outright when they are absent.
        QVERIFY2(QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)),
                 "the tzdata package is needed");
        // The guard lives to the end of the function, so both timeZoneShift calls run with it in
        // place.
        const vespera::test::ZoneGuard zoneGuard(zone);
        const int winter = vespera::timeZoneShift(utcNoon(2024, 1, 10));
        const int summer = vespera::timeZoneShift(utcNoon(2024, 7, 10));
        QCOMPARE(winter, shift);
        QCOMPARE(summer, shift);
    }

    void wrapHour_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("wrapped");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("23") << 23 << 23;
        QTest::newRow("24") << 24 << 0;
        QTest::newRow("37") << 37 << 13;
        // Negative input wraps upward: -1 becomes 23, so the result never falls below 0.
        QTest::newRow("-1") << -1 << 23;
        QTest::newRow("-12") << -12 << 12;
    }
    void wrapHour()
    {
        QFETCH(int, x);
        QFETCH(int, wrapped);
        QCOMPARE(vespera::WrapHour(x), wrapped);
    }

    // grid -> local is WrapHour(j + shift), local -> grid WrapHour(n - shift).
    void hourConversion_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("gridHour");
        QTest::addColumn<int>("localHour");
        // Shift +1: grid 23 becomes WrapHour(24), local 0; the way back, WrapHour(0 - 1), gives
        // 23.
        QTest::newRow("+1 grid 23 is local 0") << 1 << 23 << 0;
        QTest::newRow("+1 local 23 is grid 22") << 1 << 22 << 23;
        QTest::newRow("-5 grid 2 is local 21") << -5 << 2 << 21;
        QTest::newRow("+5 grid 20 is local 1") << 5 << 20 << 1;
        QTest::newRow("0") << 0 << 7 << 7;
    }
    void hourConversion()
    {
        QFETCH(int, shift);
        QFETCH(int, gridHour);
        QFETCH(int, localHour);
        QCOMPARE(vespera::WrapHour(gridHour + shift), localHour);
        QCOMPARE(vespera::WrapHour(localHour - shift), gridHour);
    }

    // Every shift a zone can have maps the 24 hours one to one and back.
    void conversionRoundTrips()
    {
        // The range matches the extremes of shiftFromBias_data; 24 distinct local hours per shift
        // prove that no two grid hours collide.
        for (int shift = -12; shift <= 14; ++shift) {
            QSet<int> seen;
            for (int grid = 0; grid < 24; ++grid) {
                const int local = vespera::WrapHour(grid + shift);
                QVERIFY(local >= 0 && local <= 23);
                QCOMPARE(vespera::WrapHour(local - shift), grid);
                seen.insert(local);
            }
            QCOMPARE(seen.size(), 24);
        }
    }

    void displayDay()
    {
        for (int p = 0; p <= 6; ++p)
            QCOMPARE(vespera::DisplayDay(p, 0), p);
        // With setting 1, position p maps to p + 1, and the last position wraps to 0.
        const int mondayFirst[] = {1, 2, 3, 4, 5, 6, 0};
        for (int p = 0; p <= 6; ++p)
            QCOMPARE(vespera::DisplayDay(p, 1), mondayFirst[p]);
    }
};

QTEST_GUILESS_MAIN(TstTimeShift)
#include "tst_timeshift.moc"
