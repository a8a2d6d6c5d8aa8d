/*
 * Tests TNTUserMan, which lists normal accounts and presents one account's logon hours as a week
 * of day objects whose changes are stored at once. Helpers read and write grids directly through
 * NetUserGetInfo and NetUserSetInfo, so tests can compare the component with the stored bytes. The
 * tests cover the order of Users(), the mapping of each (day, hour) to a byte and bit, index
 * errors, what selecting an account loads, persistence across processes, and what happens when a
 * store or read fails or is denied. SetUserName picks the account whose grid LogonHours() reads,
 * and each setter writes the whole grid back.
 */
#include "platform/core/Errors.h"
#include "platform/netapi/NetApi.h"
#include "platform/netapi/TNTUserMan.h"
#include "platform/registry/Registry.h"

#include <functional>
#include "tests/support/TestEnv.h"

#include <QtTest>

using vespera::ENTException;
using vespera::EListError;
using vespera::TNTUserMan;
using vespera::test::Account;
using vespera::test::TestEnv;

namespace {

// Returns a grid of LogonHoursSize bytes, each set to fill.
QByteArray grid(char fill)
{
    return QByteArray(vespera::netapi::LogonHoursSize, fill);
}

// Returns an empty array when the read fails, and an empty array never equals a full grid.
QByteArray storedGrid(const QString &user)
{
    vespera::netapi::UserInfo11 info;
    if (vespera::netapi::NetUserGetInfo(QString(), user, 11, info) != vespera::netapi::NERR_Success)
        return {};
    return info.usri11_logon_hours;
}

// Aborts the test process if the store fails, so no later check runs against a grid that was never
// written.
void store(const QString &user, const QByteArray &hours)
{
    if (vespera::netapi::NetUserSetInfo(QString(), user, 1020, {168, hours}) != vespera::netapi::NERR_Success)
        qFatal("cannot store the grid of %s", qPrintable(user));
}

// Asks the component about each of the 7 × 24 = 168 cells, so 168 means every hour is allowed and
// 0 means none.
int countAllowed(TNTUserMan &man)
{
    int n = 0;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            n += man.UserInfo().LogonHours().GetDays(d).GetItem(h) ? 1 : 0;
    return n;
}

} // namespace

class TstNTUserMan : public QObject {
    Q_OBJECT

private slots:
    void users()
    {
        QList<Account> accounts{{QStringLiteral("root"), 0}};
        QStringList expected;
        // Unsorted on purpose: the list keeps the system's order.
        for (int i = 4999; i >= 0; --i) {
            // Uids run downward from 5999 to 1000 alongside names kid4999 to kid0; the daemon
            // accounts with a nologin shell must not appear.
            const QString name = QStringLiteral("kid%1").arg(i);
            accounts.append({name, uid_t(1000 + i)});
            expected.append(name);
            if (i % 1000 == 0)
                accounts.append({QStringLiteral("daemon%1").arg(i), uid_t(2 + i / 1000), QStringLiteral("/usr/sbin/nologin")});
        }
        TestEnv env(accounts);
        QCOMPARE(TNTUserMan().Users(), expected);
    }

    void usersWithoutNormalAccounts()
    {
        TestEnv env({{QStringLiteral("root"), 0}, {QStringLiteral("nobody"), 65534, QStringLiteral("/usr/sbin/nologin")}});
        // Having only root and a nologin account gives an empty list, not an exception.
        QVERIFY(TNTUserMan().Users().isEmpty());
    }

    void usersFailureRaises()
    {
        TestEnv env;
        TNTUserMan man;
        // A machine name other than this computer makes Users() raise ENTException carrying the
        // NetApi status and its text.
        man.SetMachineName(QStringLiteral("\\\\elsewhere"));
        try {
            (void)man.Users();
            QFAIL("no exception");
        } catch (const ENTException &e) {
            QCOMPARE(e.code(), 2351);
            QCOMPARE(e.message(), QStringLiteral("2351: The computer name is invalid."));
        }
    }

    // Where each (day, hour) lies in the 21 bytes, both ways.
    void bitLayout_data()
    {
        // The byte is day × 3 + hour / 8 and the bit is hour % 8. For example, Sunday 10:00 gives
        // byte 0 + 1 = 1, bit 2, and Wednesday 16:00 gives byte 9 + 2 = 11, bit 0.
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::newRow("Sunday 0:00") << 0 << 0 << 0 << 0;
        QTest::newRow("Sunday 10:00") << 1 << 2 << 0 << 10;
        QTest::newRow("Sunday 23:00") << 2 << 7 << 0 << 23;
        QTest::newRow("Monday 0:00") << 3 << 0 << 1 << 0;
        QTest::newRow("Wednesday 16:00") << 11 << 0 << 3 << 16;
        QTest::newRow("Saturday 23:00") << 20 << 7 << 6 << 23;
    }
    void bitLayout()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        QFETCH(int, byte);
        QFETCH(int, bit);
        QFETCH(int, day);
        QFETCH(int, hour);
        TestEnv env;
        QByteArray one = grid(0);
        // Exactly one bit is set in the whole grid.
        one[byte] = char(1 << bit);

        // Stored bit -> the one hour the component reports.
        store(QStringLiteral("alice"), one);
        TNTUserMan man;
        man.SetUserName(QStringLiteral("alice"));
        // The reference stays in use after SetUserName switches accounts below.
        auto &hours = man.UserInfo().LogonHours();
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h)
                QCOMPARE(hours.GetDays(d).GetItem(h), d == day && h == hour);

        // The component's setter -> that one stored bit.
        man.SetUserName(QStringLiteral("bob"));
        // Clear and SetItem are each stored at once, so bob's stored grid becomes the single-bit
        // array.
        man.UserInfo().LogonHours().Clear();
        man.UserInfo().LogonHours().GetDays(day).SetItem(hour, true);
        QCOMPARE(storedGrid(QStringLiteral("bob")), one);
    }

    void dayObjectsAndWholeGrid()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        TNTUserMan man;
        man.SetUserName(QStringLiteral("alice"));
        auto &hours = man.UserInfo().LogonHours();
        // An account with no stored grid shows all bytes 0xFF.
        QCOMPARE(hours.bytes(), grid(char(0xFF)));
        QCOMPARE(countAllowed(man), 168);

        hours.Clear();
        // Clear writes the all-zero grid to the store immediately.
        QCOMPARE(storedGrid(QStringLiteral("alice")), grid(0));
        QCOMPARE(countAllowed(man), 0);

        hours.Tues().SetAll();
        QByteArray want = grid(0);
        // Tuesday is day 2, so its hours are bytes 2 × 3 to 2 × 3 + 2, which are 6, 7 and 8.
        want[6] = want[7] = want[8] = char(0xFF);
        QCOMPARE(storedGrid(QStringLiteral("alice")), want);

        hours.SetAll();
        hours.Sat().Clear();
        want = grid(char(0xFF));
        // Saturday is day 6, so clearing it zeroes bytes 18, 19 and 20.
        want[18] = want[19] = want[20] = 0;
        QCOMPARE(storedGrid(QStringLiteral("alice")), want);

        // The named day accessors return the same objects as GetDays, not copies.
        QCOMPARE(&hours.Sun(), &hours.GetDays(0));
        QCOMPARE(&hours.Mon(), &hours.GetDays(1));
        QCOMPARE(&hours.Wed(), &hours.GetDays(3));
        QCOMPARE(&hours.Thur(), &hours.GetDays(4));
        QCOMPARE(&hours.Fri(), &hours.GetDays(5));
    }

    void indexErrors_data()
    {
        QTest::addColumn<bool>("isDay");
        QTest::addColumn<int>("index");
        QTest::newRow("day 7") << true << 7;
        QTest::newRow("day -1") << true << -1;
        QTest::newRow("hour 24") << false << 24;
        QTest::newRow("hour -1") << false << -1;
    }
    void indexErrors()
    {
        QFETCH(bool, isDay);
        QFETCH(int, index);
        TestEnv env;
        TNTUserMan man;
        auto &hours = man.UserInfo().LogonHours();
        // The EListError text includes the out-of-range index itself.
        const QString text = QStringLiteral("List index out of bounds (%1)").arg(index);
        try {
            if (isDay)
                (void)hours.GetDays(index);
            else
                (void)hours.Mon().GetItem(index);
            QFAIL("no exception");
        } catch (const EListError &e) {
            QCOMPARE(e.message(), text);
        }
        // For hours, SetItem must reject the index with the same text as GetItem.
        if (!isDay) {
            try {
                hours.Mon().SetItem(index, true);
                QFAIL("no exception");
            } catch (const EListError &e) {
                QCOMPARE(e.message(), text);
            }
        }
    }

    // Selecting another account drops the previous one's bits; selecting the
    // same one keeps them.
    void selectingAnotherAccountDropsItsBits()
    {
        if (!vespera::test::isRoot())
            QSKIP("reading logon hours needs an administrator (root)");
        TestEnv env;
        TNTUserMan man;
        // Before any account is selected, the grid is all zeros.
        QVERIFY(man.UserInfo().LogonHours().bytes() == grid(0));
        man.SetUserName(QStringLiteral("alice"));
        QCOMPARE(man.UserInfo().LogonHours().bytes(), grid(char(0xFF)));
        man.SetUserName(QStringLiteral("alice"));
        QCOMPARE(man.UserName(), QStringLiteral("alice"));
        // A failed read (no such account) now shows the dropped state, not alice's.
        man.SetUserName(QStringLiteral("ghost"));
        QCOMPARE(man.UserInfo().LogonHours().bytes(), grid(0));
    }

    // The grid lives in the account store, not in the component.
    void gridSurvivesARestart()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        {
            TNTUserMan man;
            man.SetUserName(QStringLiteral("bob"));
            auto &hours = man.UserInfo().LogonHours();
            hours.Clear();
            hours.Fri().SetItem(17, true);
            hours.Sun().SetItem(3, true);
        }
        // runInChild runs the lambda in a separate process and returns 0 on success, so the bits
        // can only come from the stored grid.
        const int rc = vespera::test::runInChild([] {
            TNTUserMan man;
            man.SetUserName(QStringLiteral("bob"));
            auto &hours = man.UserInfo().LogonHours();
            QByteArray want(21, 0);
            want[0] = char(1 << 3);
            // Friday 17:00 is byte 5 × 3 + 2 = 17, bit 1, and Sunday 3:00 is byte 0, bit 3.
            want[5 * 3 + 2] = char(1 << 1);
            return hours.bytes() == want && hours.GetDays(5).GetItem(17) ? 0 : 1;
        });
        QCOMPARE(rc, 0);
    }

    // A store that fails raises ENTException and leaves the change in memory
    // only; the next read brings back the stored grid. A read that fails
    // keeps the bits held before.
    void failedStoreAndRead()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        QByteArray stored = grid(0);
        // 0x81 in byte 3 marks Monday hours 0 and 7.
        stored[3] = char(0x81);
        store(QStringLiteral("alice"), stored);

        TNTUserMan man;
        man.SetUserName(QStringLiteral("alice"));
        auto &hours = man.UserInfo().LogonHours();
        QCOMPARE(hours.bytes(), stored);

        // The account disappears for a moment: stores and reads fail.
        env.writePasswd({{QStringLiteral("root"), 0}, {QStringLiteral("bob"), 1001}});
        try {
            hours.Mon().SetItem(1, true);
            QFAIL("no exception");
        } catch (const ENTException &e) {
            // With the account gone, the store fails with status 2221.
            QCOMPARE(e.code(), 2221);
            QCOMPARE(e.message(), QStringLiteral("2221: The user name could not be found."));
        }
        QVERIFY(hours.Mon().GetItem(1));
        QByteArray changed = stored;
        // Setting hour 1 adds bit 1, turning 0x81 into 0x83; the change stays in memory even
        // though it was not stored.
        changed[3] = char(0x83);
        QCOMPARE(man.UserInfo().LogonHours().bytes(), changed);

        env.writePasswd(TestEnv::defaultAccounts());
        // Once the account is back, the next LogonHours() read replaces the in-memory bits with
        // the stored ones, so hour 1 is off again.
        QCOMPARE(man.UserInfo().LogonHours().bytes(), stored);
        QVERIFY(!hours.Mon().GetItem(1));
    }

    // Another account: the store is denied with the system's text, its own
    // reads fail silently and keep what it held, and the stored grid is untouched.
    void nonAdministratorIsDenied()
    {
        if (!vespera::test::isRoot())
            QSKIP("dropping to another account needs root");
        TestEnv env;
        store(QStringLiteral("alice"), grid(0x55));

        // The lambda runs as uid and gid 65534, and each failing step returns its own number.
        const int rc = vespera::test::runAs(65534, 65534, [] {
            TNTUserMan man;
            man.SetUserName(QStringLiteral("alice"));
            auto &hours = man.UserInfo().LogonHours();
            // The denied read fails silently and leaves the all-zero grid held before any read.
            if (hours.bytes() != grid(0))
                return 1;
            try {
                hours.SetAll();
                return 2;
            } catch (const ENTException &e) {
                if (e.message() != QStringLiteral("5: Access is denied."))
                    return 3;
            }
            // SetAll changes the bits in memory to all 0xFF even though its store was denied.
            if (man.UserInfo().LogonHours().bytes() != grid(char(0xFF)))
                return 4;
            return 0;
        });
        QCOMPARE(rc, 0);
        // The grid stored as root is unchanged by the denied attempt.
        QCOMPARE(storedGrid(QStringLiteral("alice")), grid(0x55));
    }

    // A grid that could not be read is never written back with one hour
    // changed: that would store zeros over every other hour of the week.
    void changeWithoutAReadableGridIsRefused()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        store(QStringLiteral("alice"), grid(0x55));
        store(QStringLiteral("bob"), grid(char(0xFF)));
        using namespace vespera::reg;
        // A 20-byte value is one byte short of a grid, so reading it fails.
        const QByteArray malformed(20, 0x55);
        const auto storeMalformed = [&] {
            RegKey key = RegKey::open(Root::LocalMachine, vespera::netapi::accountKeyPath(1000), KEY_ALL_ACCESS);
            key.setValue(QStringLiteral("LogonHours"), Value{REG_BINARY, malformed});
        };
        const auto storedRaw = [] {
            RegKey key = RegKey::open(Root::LocalMachine, vespera::netapi::accountKeyPath(1000), KEY_READ);
            return key.value(QStringLiteral("LogonHours"))->data;
        };
        // Each partial change must raise ENTException with status 13.
        const auto expectRefused = [](const std::function<void()> &change) {
            try {
                change();
                QFAIL("no exception");
            } catch (const ENTException &e) {
                QCOMPARE(e.code(), 13);
            }
        };
        storeMalformed();

        TNTUserMan man;
        man.SetUserName(QStringLiteral("bob"));
        // bob is read first, so the component holds all-0xFF bits when alice's read fails.
        QCOMPARE(man.UserInfo().LogonHours().bytes(), grid(char(0xFF)));
        man.SetUserName(QStringLiteral("alice"));
        auto &hours = man.UserInfo().LogonHours(); // fails: the stored grid is malformed
        expectRefused([&] { hours.Mon().SetItem(3, true); });
        expectRefused([&] { hours.Tues().SetAll(); });
        expectRefused([&] { hours.Wed().Clear(); });
        // The raw stored value is still the malformed one, so none of the refused changes wrote
        // anything.
        QCOMPARE(storedRaw(), malformed);

        // Replacing the whole week needs no earlier read.
        hours.Clear();
        // The whole-week Clear is stored, and after that the grid is known again, so the
        // single-hour change below is stored too.
        QCOMPARE(storedGrid(QStringLiteral("alice")), grid(0));
        hours.Mon().SetItem(3, true);
        QVERIFY(storedGrid(QStringLiteral("alice")) != grid(0));

        // A read that fails after a good one keeps the old bits for display,
        // but they are no longer the stored grid: a change of some of them is
        // refused rather than written back over the rest of the week.
        storeMalformed();
        // The bits from the last good read stay visible, including Monday hour 3.
        QVERIFY(man.UserInfo().LogonHours().Mon().GetItem(3));
        expectRefused([&] { hours.Fri().SetItem(1, true); });
        QCOMPARE(storedRaw(), malformed);
    }
};

QTEST_GUILESS_MAIN(TstNTUserMan)
#include "tst_ntuserman.moc"
