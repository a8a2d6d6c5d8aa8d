// Accounts and SIDs: the running account's token, name <-> SID lookups, and
// the machine part of local SIDs.

#include "platform/registry/Identity.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <unistd.h>

namespace ident = vespera::ident;
using vespera::test::TestEnv;

class IdentityTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_env.emplace(); }
    void cleanup() { m_env.reset(); }

    void machinePrefixFollowsMachineId();
    void passwdParsing();
    void lookupSid_data();
    void lookupSid();
    void lookupName_data();
    void lookupName();
    void rootToken();
    void userToken();

private:
    std::optional<TestEnv> m_env;
};

void IdentityTest::machinePrefixFollowsMachineId()
{
    const QString first = ident::machineSidPrefix();
    // The prefix has three numeric sub-authorities after S-1-5-21 and is stable across calls.
    QVERIFY(QRegularExpression(QStringLiteral("^S-1-5-21-\\d+-\\d+-\\d+$")).match(first).hasMatch());
    QCOMPARE(ident::machineSidPrefix(), first);

    m_env->writeFile(QStringLiteral("etc/machine-id"), "fedcba9876543210fedcba9876543210\n");
    m_env.reset();
    // The prefix comes from the machine-id under the current root, and a new TestEnv root is
    // picked up without any reset call.
    m_env.emplace(); // a new root is noticed without any reset
    m_env->writeFile(QStringLiteral("etc/machine-id"), "fedcba9876543210fedcba9876543210\n");
    const QString other = ident::machineSidPrefix();
    QVERIFY(other != first);
    // The running account's SID is the machine prefix followed by its effective uid.
    QCOMPARE(ident::currentToken().userSid, other + QStringLiteral("-") + QString::number(geteuid()));

    m_env.reset();
    m_env.emplace();
    QFile::remove(m_env->root() + QStringLiteral("/etc/machine-id"));
    // Without a machine-id file the prefix falls back to zero sub-authorities.
    QCOMPARE(ident::machineSidPrefix(), QStringLiteral("S-1-5-21-0-0-0"));
}

void IdentityTest::passwdParsing()
{
    m_env->writeFile(QStringLiteral("etc/passwd"),
                     "# comment\n"
                     "root:x:0:0:root:/root:/bin/bash\n"
                     "broken line\n"
                     "bad:x:notanumber:1::/:/bin/sh\n"
                     "carol:x:1002:100:Carol,,,:/home/carol:/bin/zsh");
    // Only well-formed entries are kept: the comment, the line without fields and the non-numeric
    // uid are skipped, leaving root and carol.
    const auto list = ident::readPasswd();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1].name, QStringLiteral("carol"));
    QCOMPARE(list[1].uid, uid_t(1002));
    QCOMPARE(list[1].gid, gid_t(100));
    QCOMPARE(list[1].home, QStringLiteral("/home/carol"));
    // The last line has no trailing newline and is still parsed.
    QCOMPARE(list[1].shell, QStringLiteral("/bin/zsh"));
}

void IdentityTest::lookupSid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sid"); // "" when nothing maps; "local-N" for a local account
    QTest::newRow("system") << "SYSTEM" << ident::SystemSid;
    // Well-known names match regardless of case and accept their own domain.
    QTest::newRow("system qualified") << "nt authority\\system" << ident::SystemSid;
    QTest::newRow("admins") << "Administrators" << ident::AdministratorsSid;
    QTest::newRow("admins qualified") << "BUILTIN\\Administrators" << ident::AdministratorsSid;
    QTest::newRow("users") << "builtin\\users" << ident::UsersSid;
    QTest::newRow("everyone") << "Everyone" << ident::EveryoneSid;
    QTest::newRow("creator owner") << "CREATOR OWNER" << ident::CreatorOwnerSid;
    QTest::newRow("local") << "alice" << "local-1000";
    QTest::newRow("local qualified") << "TESTHOST\\bob" << "local-1001";
    // Local accounts come from passwd and may be qualified with the computer name in any case.
    QTest::newRow("local domain any case") << "testhost\\Alice" << "local-1000";
    QTest::newRow("root") << "root" << "local-0";
    // A well-known name under the wrong domain maps to nothing.
    QTest::newRow("system in wrong domain") << "BUILTIN\\SYSTEM" << "";
    // Only this machine's name qualifies a local account.
    QTest::newRow("other domain") << "OTHERHOST\\alice" << "";
    QTest::newRow("unknown") << "mallory" << "";
    QTest::newRow("empty") << "" << "";
}

void IdentityTest::lookupSid()
{
    QFETCH(QString, name);
    QFETCH(QString, sid);
    if (sid.startsWith(QLatin1String("local-")))
        sid = ident::machineSidPrefix() + sid.mid(5);
    const auto got = ident::lookupSid(name);
    QCOMPARE(got.value_or(QString()), sid);
}

void IdentityTest::lookupName_data()
{
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("name");
    QTest::newRow("system") << ident::SystemSid << "NT AUTHORITY" << "SYSTEM";
    QTest::newRow("admins") << ident::AdministratorsSid << "BUILTIN" << "Administrators";
    // Everyone has no domain part.
    QTest::newRow("everyone") << ident::EveryoneSid << "" << "Everyone";
    QTest::newRow("bob") << "local-1001" << "TESTHOST" << "bob";
    QTest::newRow("unknown uid") << "local-4242" << "" << "";
    // A SID under another machine's prefix names no local account, even though its last part is a
    // known uid.
    QTest::newRow("foreign machine") << "S-1-5-21-1-2-3-1000" << "" << "";
}

void IdentityTest::lookupName()
{
    QFETCH(QString, sid);
    QFETCH(QString, domain);
    QFETCH(QString, name);
    if (sid.startsWith(QLatin1String("local-")))
        sid = ident::machineSidPrefix() + sid.mid(5);
    const auto got = ident::lookupName(sid);
    // A row with an empty name expects no result at all.
    QCOMPARE(got.has_value(), !name.isEmpty());
    if (got) {
        QCOMPARE(got->domain, domain);
        QCOMPARE(got->name, name);
        // The qualified name maps back to the same SID.
        const QString full = domain.isEmpty() ? name : domain + QLatin1Char('\\') + name;
        QCOMPARE(ident::lookupSid(full).value_or(QString()), sid);
    }
}

void IdentityTest::rootToken()
{
    if (!vespera::test::isRoot())
        QSKIP("needs root");
    const ident::Token t = ident::currentToken();
    // root holds the administrator token, and its default owner is the Administrators group rather
    // than its own SID.
    QVERIFY(t.isAdmin);
    QCOMPARE(t.uid, uid_t(0));
    QCOMPARE(t.defaultOwner, ident::AdministratorsSid);
    for (const QString &sid : {t.userSid, ident::SystemSid, ident::AdministratorsSid, ident::EveryoneSid})
        QVERIFY(t.sids.contains(sid));
    // The computer name the test environment sets up.
    QCOMPARE(ident::computerName(), QStringLiteral("TESTHOST"));
}

void IdentityTest::userToken()
{
    if (!vespera::test::isRoot())
        QSKIP("dropping to another account needs root");
    const QString prefix = ident::machineSidPrefix();
    (void)ident::currentToken(); // cached in the parent: the child must not reuse it
    const int rc = vespera::test::runAs(1000, 1000, [&] {
        const ident::Token t = ident::currentToken();
        // The child checks its own token; each return value names which group of checks failed.
        if (t.isAdmin || t.uid != 1000 || t.userSid != prefix + QStringLiteral("-1000"))
            return 1;
        // For an ordinary account the default owner is its own user SID.
        if (t.defaultOwner != t.userSid)
            return 2;
        if (!t.sids.contains(ident::UsersSid) || !t.sids.contains(ident::EveryoneSid))
            return 3;
        // An ordinary account gets neither SYSTEM nor Administrators among its SIDs.
        if (t.sids.contains(ident::SystemSid) || t.sids.contains(ident::AdministratorsSid))
            return 4;
        return 0;
    });
    QCOMPARE(rc, 0);
}

QTEST_GUILESS_MAIN(IdentityTest)
#include "tst_identity.moc"
