/*
 * Tests the NetUserEnum, NetUserGetInfo and NetUserSetInfo layer against accounts and files that
 * TestEnv sets up. The enumeration tests check which accounts count as normal (a uid range read
 * from login.defs, no nologin or /bin/false shell), paging by the preferred buffer size through
 * the resume handle, and the end-of-list and error results. The logon-hour tests store grids per
 * account through level 1020, read them through level 11, and check defaults, separation between
 * accounts, malformed stored data, argument errors and access rights on the registry keys that
 * hold the grids. Tests that touch grids skip unless run as root, and each test builds its own
 * TestEnv.
 */
#include "platform/netapi/NetApi.h"
#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnv.h"

#include <QtTest>

using namespace vespera::netapi;
using vespera::test::Account;
using vespera::test::TestEnv;

namespace {

// Returns a grid of LogonHoursSize bytes, each set to fill; 0xFF marks every hour allowed and 0
// marks none.
QByteArray grid(char fill)
{
    return QByteArray(LogonHoursSize, fill);
}

// Every name the enumeration gives for one buffer size, one call at a time.
struct EnumRun {
    QStringList names;
    // Counts every NetUserEnum call made, including the final one.
    int calls = 0;
    // Holds the total that the first call reports, so tests can check it before any paging.
    std::uint32_t firstTotal = 0;
    // Holds the last status; it is NERR_Success only when the whole list was read.
    NET_API_STATUS lastResult = 0;
};

// Calls NetUserEnum repeatedly with one shared resume handle and appends each batch in order.
// ERROR_MORE_DATA means more names follow, NERR_Success ends the run, and any other status stops
// the run with that status kept.
EnumRun enumerate(std::uint32_t prefMaxLen)
{
    EnumRun run;
    std::uint32_t resume = 0;
    for (;;) {
        QStringList batch;
        std::uint32_t read = 0, total = 0;
        run.lastResult = NetUserEnum(QString(), 0, FILTER_NORMAL_ACCOUNT, batch, prefMaxLen, &read, &total, &resume);
        ++run.calls;
        if (run.calls == 1)
            run.firstTotal = total;
        if (run.lastResult != NERR_Success && run.lastResult != ERROR_MORE_DATA)
            break;
        // The count written to read must equal the names returned; otherwise the whole test
        // process aborts.
        if (read != std::uint32_t(batch.size()))
            qFatal("entries read does not match the names returned");
        run.names += batch;
        // The cap on calls stops a run that never reaches NERR_Success from looping forever.
        if (run.lastResult == NERR_Success || run.calls > 100000)
            break;
    }
    return run;
}

} // namespace

class TstNetApi : public QObject {
    Q_OBJECT

private slots:
    // Thousands of normal accounts, with system, no-login and out-of-range
    // ones in between: all normal ones in file order, nothing else, in
    // several calls at the component's buffer size.
    void enumeratesManyAccountsInSeveralCalls()
    {
        QList<Account> accounts;
        QStringList expected;
        // For each i that is a multiple of 500 (ten times), four accounts are added that must not
        // be listed: a low uid, a nologin shell, a /bin/false shell and a uid above 60000.
        for (int i = 0; i < 5000; ++i) {
            const QString name = QStringLiteral("user%1").arg(i, 4, 10, QLatin1Char('0'));
            accounts.append({name, uid_t(1000 + i)});
            expected.append(name);
            if (i % 500 == 0) {
                accounts.append({QStringLiteral("sys%1").arg(i), uid_t(100 + i / 500)});
                accounts.append({QStringLiteral("svc%1").arg(i), uid_t(20000 + i), QStringLiteral("/usr/sbin/nologin")});
                accounts.append({QStringLiteral("locked%1").arg(i), uid_t(30000 + i), QStringLiteral("/bin/false")});
                accounts.append({QStringLiteral("high%1").arg(i), uid_t(60001 + i)});
            }
        }
        TestEnv env(accounts);

        const EnumRun run = enumerate(65536);
        QCOMPARE(run.lastResult, NERR_Success);
        QVERIFY2(run.calls > 1, "65536 bytes cannot hold 5000 names");
        // The total counts only normal accounts, which gives 5000 despite the 40 others in the
        // file.
        QCOMPARE(run.firstTotal, 5000u);
        QCOMPARE(run.names, expected);
    }

    // The buffer size bounds each call: a pointer slot plus the UTF-16 name
    // and terminator per entry, and never fewer than one entry.
    void bufferSizeLimitsEachCall_data()
    {
        QTest::addColumn<std::uint32_t>("prefMaxLen");
        QTest::addColumn<std::uint32_t>("firstRead");
        // With 8-byte pointers one entry takes 8 + 12 = 20 bytes; "three and a bit" is then 3 × 20
        // + 10 = 70 bytes, which holds three entries but not four.
        const std::uint32_t entry = std::uint32_t(sizeof(void *)) + 6 * 2; // "user1" + terminator
        // Even a 1-byte limit returns one entry, so every call makes progress.
        QTest::newRow("smaller than one entry") << 1u << 1u;
        QTest::newRow("exactly one entry") << entry << 1u;
        QTest::newRow("three and a bit") << 3 * entry + entry / 2 << 3u;
        QTest::newRow("exactly five") << 5 * entry << 5u;
        // MAX_PREFERRED_LENGTH returns all nine names in one call.
        QTest::newRow("no limit") << MAX_PREFERRED_LENGTH << 9u;
    }
    void bufferSizeLimitsEachCall()
    {
        QFETCH(std::uint32_t, prefMaxLen);
        QFETCH(std::uint32_t, firstRead);
        QList<Account> accounts;
        QStringList expected;
        for (int i = 1; i <= 9; ++i) {
            accounts.append({QStringLiteral("user%1").arg(i), uid_t(1000 + i)});
            expected.append(QStringLiteral("user%1").arg(i));
        }
        TestEnv env(accounts);

        QStringList batch;
        std::uint32_t read = 0, total = 0, resume = 0;
        const auto rc = NetUserEnum(QString(), 0, FILTER_NORMAL_ACCOUNT, batch, prefMaxLen, &read, &total, &resume);
        QCOMPARE(read, firstRead);
        QCOMPARE(total, 9u);
        // A first call that leaves names unread must return ERROR_MORE_DATA.
        QCOMPARE(rc, firstRead < 9 ? ERROR_MORE_DATA : NERR_Success);

        const EnumRun run = enumerate(prefMaxLen);
        QCOMPARE(run.names, expected);
        // All nine names are five characters long, so every call reads firstRead entries, giving
        // ceil(9 / firstRead) calls: 9 calls for 1 entry, (9 + 2) / 3 = 3 calls for 3 entries, 2
        // calls for 5 and 1 call for 9.
        QCOMPARE(run.calls, int((9 + firstRead - 1) / firstRead));
    }

    // After the last entry a further call ends with ERROR_HANDLE_EOF, not a restart.
    void callAfterTheEndIsEof()
    {
        // The default TestEnv has alice and bob as its only normal accounts.
        TestEnv env;
        QStringList batch;
        std::uint32_t read = 0, total = 0, resume = 0;
        QCOMPARE(NetUserEnum(QString(), 0, FILTER_NORMAL_ACCOUNT, batch, 65536, &read, &total, &resume), NERR_Success);
        QCOMPARE(batch, (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
        // Calling again with the resume handle of a finished run empties the batch and sets read
        // to zero instead of starting over.
        QCOMPARE(NetUserEnum(QString(), 0, FILTER_NORMAL_ACCOUNT, batch, 65536, &read, &total, &resume), ERROR_HANDLE_EOF);
        QVERIFY(batch.isEmpty());
        QCOMPARE(read, 0u);
    }

    void loginDefsRange_data()
    {
        // With no file or no usable setting, the normal range is 1000 to 60000 inclusive, so u999
        // and u60001 are left out; UID_MIN and UID_MAX move either bound.
        QTest::addColumn<QByteArray>("loginDefs");
        QTest::addColumn<QStringList>("expected");
        const QStringList defaults{QStringLiteral("u1000"), QStringLiteral("u1500"), QStringLiteral("u2000"),
                                   QStringLiteral("u60000")};
        QTest::newRow("no file") << QByteArray() << defaults;
        QTest::newRow("unset") << QByteArray("# nothing here\nMAIL_DIR /var/mail\n") << defaults;
        QTest::newRow("UID_MIN") << QByteArray("UID_MIN\t\t\t 1500\n")
                                 << QStringList{QStringLiteral("u1500"), QStringLiteral("u2000"), QStringLiteral("u60000")};
        QTest::newRow("UID_MAX") << QByteArray("UID_MIN 999\nUID_MAX 1500\n")
                                 << QStringList{QStringLiteral("u999"), QStringLiteral("u1000"), QStringLiteral("u1500")};
        // A hexadecimal value is accepted, so only accounts from u2000 upward remain.
        QTest::newRow("hex") << QByteArray("UID_MIN 0x7D0\n") << QStringList{QStringLiteral("u2000"), QStringLiteral("u60000")};
        QTest::newRow("commented out") << QByteArray("#UID_MIN 1500\n") << defaults;
        // A value that does not parse keeps the default bound rather than failing.
        QTest::newRow("garbage keeps default") << QByteArray("UID_MIN lots\n") << defaults;
    }
    void loginDefsRange()
    {
        QFETCH(QByteArray, loginDefs);
        QFETCH(QStringList, expected);
        // Root at uid 0 lies below every range tried, so it is never listed.
        TestEnv env({{QStringLiteral("root"), 0},
                     {QStringLiteral("u999"), 999},
                     {QStringLiteral("u1000"), 1000},
                     {QStringLiteral("u1500"), 1500},
                     {QStringLiteral("u2000"), 2000},
                     {QStringLiteral("u60000"), 60000},
                     {QStringLiteral("u60001"), 60001}});
        // A null array means no file is written, which differs from the "unset" row whose file
        // exists but has no uid settings.
        if (!loginDefs.isNull())
            env.writeFile(QStringLiteral("etc/login.defs"), loginDefs);
        // normalAccounts and paged enumeration must agree on the same list.
        QCOMPARE(normalAccounts(), expected);
        QCOMPARE(enumerate(65536).names, expected);
    }

    void enumErrors()
    {
        TestEnv env;
        QStringList batch;
        std::uint32_t read = 0, total = 0, resume = 0;
        // Any level other than 0 is refused, and a server name other than this computer is
        // refused; the computer's own name works like an empty name.
        QCOMPARE(NetUserEnum(QString(), 1, FILTER_NORMAL_ACCOUNT, batch, 65536, &read, &total, &resume), ERROR_INVALID_LEVEL);
        QCOMPARE(NetUserEnum(QStringLiteral("\\\\elsewhere"), 0, FILTER_NORMAL_ACCOUNT, batch, 65536, &read, &total, &resume),
                 NERR_InvalidComputer);
        QCOMPARE(NetUserEnum(vespera::ident::computerName(), 0, FILTER_NORMAL_ACCOUNT, batch, 65536, &read, &total, &resume),
                 NERR_Success);
    }

    // An account never given a grid may log on at any hour.
    void newAccountAllowsEveryHour()
    {
        if (!vespera::test::isRoot())
            QSKIP("reading logon hours needs an administrator (root)");
        TestEnv env;
        UserInfo11 info;
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("alice"), 11, info), NERR_Success);
        QCOMPARE(info.usri11_name, QStringLiteral("alice"));
        // The grid has 168 units per week, one per hour, and an account with nothing stored gets
        // every bit set.
        QCOMPARE(info.usri11_units_per_week, 168u);
        QCOMPARE(info.usri11_logon_hours, grid(char(0xFF)));
    }

    void setAndGetRoundTrip()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        QByteArray hours = grid(0);
        // Each byte gets a different value (1, 12, 23, ...), so a shifted or swapped byte would
        // fail the comparison.
        for (int i = 0; i < LogonHoursSize; ++i)
            hours[i] = char(i * 11 + 1);
        // Level 1020 takes the unit count and the grid together.
        QCOMPARE(NetUserSetInfo(QString(), QStringLiteral("alice"), 1020, {168, hours}), NERR_Success);
        UserInfo11 info;
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("alice"), 11, info), NERR_Success);
        QCOMPARE(info.usri11_logon_hours, hours);
        // Each account keeps its own grid.
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("bob"), 11, info), NERR_Success);
        QCOMPARE(info.usri11_logon_hours, grid(char(0xFF)));
    }

    // Names differing only in letter case are different accounts.
    void caseDistinctAccountsKeepOwnGrids()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        // alice (uid 1000) and Alice (uid 1001) each get their own grid.
        TestEnv env({{QStringLiteral("root"), 0}, {QStringLiteral("alice"), 1000}, {QStringLiteral("Alice"), 1001}});
        QCOMPARE(NetUserSetInfo(QString(), QStringLiteral("alice"), 1020, {168, grid(0x0F)}), NERR_Success);
        QCOMPARE(NetUserSetInfo(QString(), QStringLiteral("Alice"), 1020, {168, grid(0x70)}), NERR_Success);
        UserInfo11 info;
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("alice"), 11, info), NERR_Success);
        QCOMPARE(info.usri11_logon_hours, grid(0x0F));
        // Name lookup is case-sensitive, so ALICE matches neither account.
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("ALICE"), 11, info), NERR_UserNotFound);
    }

    // A uid given again to a new account does not hand it the old account's grid.
    void reusedUidStartsWithEveryHour()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        QCOMPARE(NetUserSetInfo(QString(), QStringLiteral("alice"), 1020, {168, grid(0)}), NERR_Success);
        // writePasswd replaces the account list, so uid 1000 now belongs to carol, and she must
        // not inherit the grid stored for alice.
        env.writePasswd({{QStringLiteral("root"), 0}, {QStringLiteral("carol"), 1000}});
        UserInfo11 info;
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("carol"), 11, info), NERR_Success);
        QCOMPARE(info.usri11_logon_hours, grid(char(0xFF)));
    }

    // A stored grid of the wrong shape is reported, not used.
    void malformedStoredGridIsInvalidData()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        QCOMPARE(NetUserSetInfo(QString(), QStringLiteral("alice"), 1020, {168, grid(0)}), NERR_Success);
        {
            using namespace vespera::reg;
            // Grids live in LocalMachine under accountKeyPath(uid) as the binary value LogonHours;
            // here it is overwritten with 20 bytes.
            RegKey key = RegKey::open(Root::LocalMachine, accountKeyPath(1000), KEY_ALL_ACCESS);
            key.setValue(QStringLiteral("LogonHours"), Value{REG_BINARY, QByteArray(20, 0)});
        }
        UserInfo11 info;
        // A stored value of the wrong length makes the read fail with ERROR_INVALID_DATA instead
        // of returning it.
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("alice"), 11, info), ERROR_INVALID_DATA);
    }

    void setInfoErrors_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<std::uint32_t>("level");
        QTest::addColumn<std::uint32_t>("units");
        QTest::addColumn<int>("size");
        QTest::addColumn<std::uint32_t>("result");
        // Level 1020 with 168 units and a full-length grid is the only shape accepted here;
        // unknown and empty user names both give NERR_UserNotFound.
        QTest::newRow("unknown user") << QStringLiteral("mallory") << 1020u << 168u << 21 << NERR_UserNotFound;
        QTest::newRow("empty user") << QString() << 1020u << 168u << 21 << NERR_UserNotFound;
        QTest::newRow("units 167") << QStringLiteral("alice") << 1020u << 167u << 21 << ERROR_INVALID_PARAMETER;
        QTest::newRow("units 10080") << QStringLiteral("alice") << 1020u << 10080u << 21 << ERROR_INVALID_PARAMETER;
        QTest::newRow("short grid") << QStringLiteral("alice") << 1020u << 168u << 20 << ERROR_INVALID_PARAMETER;
        QTest::newRow("level 1") << QStringLiteral("alice") << 1u << 168u << 21 << ERROR_INVALID_LEVEL;
    }
    void setInfoErrors()
    {
        if (!vespera::test::isRoot())
            QSKIP("needs an administrator (root) to get past the rights check");
        QFETCH(QString, user);
        QFETCH(std::uint32_t, level);
        QFETCH(std::uint32_t, units);
        QFETCH(int, size);
        QFETCH(std::uint32_t, result);
        TestEnv env;
        // left(size) cuts the zero grid to the row's length, so 20 gives a grid one byte short.
        QCOMPARE(NetUserSetInfo(QString(), user, level, {units, grid(0).left(size)}), result);
        // Nothing was stored.
        UserInfo11 info;
        // alice still has every hour allowed, so the failed call stored nothing, even in the rows
        // that name alice.
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("alice"), 11, info), NERR_Success);
        QCOMPARE(info.usri11_logon_hours, grid(char(0xFF)));
    }

    void getInfoErrors()
    {
        TestEnv env;
        UserInfo11 info;
        // A name without leading backslashes is still treated as another computer.
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("alice"), 1, info), ERROR_INVALID_LEVEL);
        QCOMPARE(NetUserGetInfo(QStringLiteral("elsewhere"), QStringLiteral("alice"), 11, info), NERR_InvalidComputer);
        // Only checked as root, since reading grids needs an administrator here.
        if (vespera::test::isRoot())
            QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("mallory"), 11, info), NERR_UserNotFound);
    }

    // Another account may neither write nor read the grids, through these
    // functions or by opening the keys directly.
    void otherAccountsAreDenied()
    {
        if (!vespera::test::isRoot())
            QSKIP("dropping to another account needs root");
        TestEnv env;
        QCOMPARE(NetUserSetInfo(QString(), QStringLiteral("alice"), 1020, {168, grid(0x3C)}), NERR_Success);

        // runAs runs the lambda as uid and gid 1000, which is alice herself, and returns its
        // value; each failing step returns its own number.
        const int rc = vespera::test::runAs(1000, 1000, [] {
            UserInfo11 info;
            // The account cannot write even its own grid.
            if (NetUserSetInfo(QString(), QStringLiteral("alice"), 1020, {168, grid(0)}) != ERROR_ACCESS_DENIED)
                return 1;
            // An unknown name also gets access denied, not user-not-found.
            if (NetUserSetInfo(QString(), QStringLiteral("mallory"), 1020, {168, grid(0)}) != ERROR_ACCESS_DENIED)
                return 2;
            if (NetUserGetInfo(QString(), QStringLiteral("alice"), 11, info) != ERROR_ACCESS_DENIED)
                return 3;
            vespera::reg::RegKey key;
            const int open = vespera::reg::RegKey::tryOpen(vespera::reg::Root::LocalMachine,
                                                           accountKeyPath(1000), vespera::reg::KEY_READ, key);
            // Opening the key directly must fail with status 5; any other result is returned as 10
            // plus that status, so the parent sees which one occurred.
            if (open != 5)
                return 10 + open;
            // The list of names stays open to everyone.
            QStringList batch;
            std::uint32_t read = 0, total = 0, resume = 0;
            if (NetUserEnum(QString(), 0, FILTER_NORMAL_ACCOUNT, batch, 65536, &read, &total, &resume) != NERR_Success
                || batch != QStringList{QStringLiteral("alice"), QStringLiteral("bob")})
                return 4;
            return 0;
        });
        QCOMPARE(rc, 0);

        UserInfo11 info;
        // The grid stored before the child ran is unchanged after all its attempts.
        QCOMPARE(NetUserGetInfo(QString(), QStringLiteral("alice"), 11, info), NERR_Success);
        QCOMPARE(info.usri11_logon_hours, grid(0x3C));
    }

    // The key above the grids admits Administrators and SYSTEM alone, with
    // nothing inherited from the hive's root.
    void gridKeyIsProtected()
    {
        if (!vespera::test::isRoot())
            QSKIP("writing logon hours needs an administrator (root)");
        TestEnv env;
        // One grid is stored before the SAM key's security descriptor is read with READ_CONTROL.
        QCOMPARE(NetUserSetInfo(QString(), QStringLiteral("bob"), 1020, {168, grid(1)}), NERR_Success);
        using namespace vespera::reg;
        const RegKey sam = RegKey::open(Root::LocalMachine, QStringLiteral("SAM"), READ_CONTROL);
        const SecurityDescriptor sd = sam.security();
        // The DACL must have exactly two entries, each an allow entry with full key access and
        // none inherited.
        QCOMPARE(sd.dacl.size(), 2);
        QStringList sids;
        for (const Ace &ace : sd.dacl) {
            QCOMPARE(ace.type, ACCESS_ALLOWED_ACE_TYPE);
            QCOMPARE(ace.mask, KEY_ALL_ACCESS);
            QVERIFY(!(ace.flags & INHERITED_ACE));
            sids.append(ace.sid);
        }
        // Both lists are sorted, so the order of the entries in the DACL does not matter.
        sids.sort();
        QStringList want{vespera::ident::AdministratorsSid, vespera::ident::SystemSid};
        want.sort();
        QCOMPARE(sids, want);
    }
};

QTEST_GUILESS_MAIN(TstNetApi)
#include "tst_netapi.moc"
