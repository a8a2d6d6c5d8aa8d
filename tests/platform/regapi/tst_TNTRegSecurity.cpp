/*
 * Exercises TNTRegSecurity, which exposes a registry key's DACL under the machine hive as a
 * TAccessControlList of named trustees and flag sets. Each test gets a fresh TestEnv and a newly
 * created key from init. Results are checked by reading the stored DACL straight through
 * reg::RegKey, bypassing the component. The tests show that every AccessList() call re-reads the
 * key, and that Add and Clear write the whole list back at once in a fixed order. They also show
 * that failures surface as exceptions carrying a system error code while the stored DACL stays
 * untouched.
 */
#include <QTest>

#include "platform/core/Errors.h"
#include "platform/regapi/TNTRegSecurity.h"
#include "platform/registry/Identity.h"
#include "tests/support/TestEnv.h"

#include <optional>

using namespace vespera;

namespace {

const QString KeyPath = QStringLiteral("Software\\SecTest");

// Reads the DACL as stored, opening with READ_CONTROL only, so it reflects what the component
// wrote rather than its in-memory list.
QList<reg::Ace> storedDacl()
{
    return reg::RegKey::open(reg::Root::LocalMachine, KeyPath, reg::READ_CONTROL).security().dacl;
}

// Gives an empty string when the name maps to no SID, so a comparison against an unmapped name
// fails instead of throwing.
QString sidOf(const QString &name)
{
    return ident::lookupSid(name).value_or(QString());
}

} // namespace

class TestTNTRegSecurity : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_env.reset(); }

    void addOrdersAndMapsEntries();
    void readBackNamesAndFlags();
    void eachReadReplacesTheList();
    void addRejectsOtherTypes_data();
    void addRejectsOtherTypes();
    void unknownTrusteeLeavesKeyAlone();
    void keyOwnerRoundTrip_data();
    void keyOwnerRoundTrip();
    void missingKeyRaisesSystemError();
    void accessDeniedRaisesSystemError();

private:
    // Held in an optional so init can build, and cleanup destroy, a separate environment for every
    // test function.
    std::optional<test::TestEnv> m_env;
};

void TestTNTRegSecurity::init()
{
    m_env.emplace();
    // Each test starts from an existing, newly created key; the handle is closed at once because
    // the tests reopen it with the access they need.
    reg::RegKey::create(reg::Root::LocalMachine, KeyPath, reg::KEY_ALL_ACCESS).close();
}

void TestTNTRegSecurity::addOrdersAndMapsEntries()
{
    // The leading backslash is accepted and dropped, as the CurrentPath check shows.
    TNTRegSecurity sec(reg::Root::LocalMachine, QStringLiteral("\\") + KeyPath);
    QCOMPARE(sec.CurrentPath(), KeyPath);
    // Clear writes immediately, so the key's DACL is empty before any entry is added.
    sec.AccessList().Clear();
    QVERIFY(storedDacl().isEmpty());

    TAccessControlList &list = sec.AccessList();
    // Each Add rewrites the stored DACL, and flags become bits as seen in expected below:
    // {acfObjInherit, acfContainer} is 0x03 and {acfInherited, acfContainer} is 0x12.
    list.Add(QStringLiteral("SYSTEM"), FullControlMask, {acfInherited, acfContainer}, actAccessAllowed);
    list.Add(QStringLiteral("alice"), FullControlMask, {acfObjInherit, acfContainer}, actAccessAllowed);
    list.Add(QStringLiteral("Users"), reg::KEY_SET_VALUE, {acfInherited}, actAccessDenied);
    list.Add(QStringLiteral("bob"), reg::KEY_SET_VALUE, {acfNoPropagate, acfInheritOnly}, actAccessDenied);
    // "bob" and "TESTHOST\\bob" resolve to the same SID, so the qualified form is accepted for a
    // local account.
    list.Add(QStringLiteral("TESTHOST\\bob"), reg::KEY_READ, {}, actAccessAllowed);

    // Not inherited before inherited, deny before allow, else as added; only
    // the pack's full-control mask is translated.
    const QList<reg::Ace> expected = {
        {reg::ACCESS_DENIED_ACE_TYPE, 0x0C, reg::KEY_SET_VALUE, sidOf(QStringLiteral("bob"))},
        {reg::ACCESS_ALLOWED_ACE_TYPE, 0x03, reg::KEY_ALL_ACCESS, sidOf(QStringLiteral("alice"))},
        {reg::ACCESS_ALLOWED_ACE_TYPE, 0x00, reg::KEY_READ, sidOf(QStringLiteral("bob"))},
        {reg::ACCESS_DENIED_ACE_TYPE, 0x10, reg::KEY_SET_VALUE, ident::UsersSid},
        {reg::ACCESS_ALLOWED_ACE_TYPE, 0x12, reg::KEY_ALL_ACCESS, ident::SystemSid},
    };
    // Traced: bob's deny (0x0C, no inherited bit) leads, then the non-inherited allows for alice
    // and TESTHOST\\bob in the order added, then the inherited Users deny, then the inherited
    // SYSTEM allow.
    QCOMPARE(storedDacl(), expected);
    QCOMPARE(reg::RegKey::open(reg::Root::LocalMachine, KeyPath, reg::READ_CONTROL).security().aclRevision,
             reg::ACL_REVISION);
    // The in-memory list keeps the order of addition.
    QCOMPARE(list.Count(), 5);
    QCOMPARE(list.Items(0).Trustee, QStringLiteral("SYSTEM"));
    // Index 5 is one past the end of a five-entry list and raises EListError rather than returning
    // a default entry.
    QVERIFY_THROWS_EXCEPTION(EListError, (void)list.Items(5));
}

void TestTNTRegSecurity::readBackNamesAndFlags()
{
    reg::RegKey key = reg::RegKey::open(reg::Root::LocalMachine, KeyPath, reg::KEY_ALL_ACCESS);
    // A SID under this machine's prefix that no account owns, so it has no name to show.
    const QString gone = ident::machineSidPrefix() + QStringLiteral("-4242"); // in no passwd entry
    // Written directly so the component meets flag sets it would not produce itself; 0x1F sets all
    // five flag bits, the inherited one included.
    key.setDacl({
        {reg::ACCESS_DENIED_ACE_TYPE, 0x1F, 0x2, sidOf(QStringLiteral("alice"))},
        {reg::ACCESS_ALLOWED_ACE_TYPE, 0x00, reg::KEY_ALL_ACCESS, ident::SystemSid},
        {reg::ACCESS_ALLOWED_ACE_TYPE, 0x02, reg::KEY_READ, ident::AdministratorsSid},
        {reg::ACCESS_ALLOWED_ACE_TYPE, 0x01, reg::KEY_READ, gone},
    });

    TNTRegSecurity sec(reg::Root::LocalMachine, KeyPath);
    const TAccessControlList &list = sec.AccessList();
    QCOMPARE(list.Count(), 4);
    // Local accounts are read back qualified with the computer name, while SYSTEM comes without
    // its domain.
    QCOMPARE(list.Items(0).Trustee, QStringLiteral("TESTHOST\\alice"));
    QCOMPARE(list.Items(0).AceType, actAccessDenied);
    QCOMPARE(list.Items(0).AccessMask, 0x2u);
    QVERIFY((list.Items(0).Flags
             == TAccessControlFlags{acfObjInherit, acfContainer, acfNoPropagate, acfInheritOnly, acfInherited}));
    QCOMPARE(list.Items(1).Trustee, QStringLiteral("SYSTEM")); // NT AUTHORITY is left out
    QVERIFY(list.Items(1).Flags.isEmpty());
    QCOMPARE(list.Items(2).Trustee, QStringLiteral("BUILTIN\\Administrators"));
    QVERIFY(list.Items(2).Flags == TAccessControlFlags{acfContainer});
    // A SID with no name is shown as the SID string itself.
    QCOMPARE(list.Items(3).Trustee, gone);

    // Adding writes the entries read back unchanged, the unnamed one included.
    const QList<reg::Ace> before = storedDacl();
    // Add re-sorts the list read from the key and writes all of it, so the effect on the four
    // existing entries shows in after.
    sec.AccessList().Add(QStringLiteral("bob"), reg::KEY_READ, {}, actAccessAllowed);
    const QList<reg::Ace> after = storedDacl();
    QCOMPARE(after.size(), 5);
    QCOMPARE(after.at(0), before.at(1)); // non-inherited allow entries lead, as read
    QCOMPARE(after.at(1), before.at(2));
    QCOMPARE(after.at(2), before.at(3));
    // The new non-inherited allow goes after the allows read back, since it was added last.
    QCOMPARE(after.at(3).sid, sidOf(QStringLiteral("bob")));
    QCOMPARE(after.at(4), before.at(0)); // the inherited deny goes last
}

void TestTNTRegSecurity::eachReadReplacesTheList()
{
    TNTRegSecurity sec(reg::Root::LocalMachine, KeyPath);
    // A newly created key under the machine hive already carries inherited entries, so the count
    // is above zero before any Add.
    const int inherited = sec.AccessList().Count();
    QVERIFY(inherited > 0); // the machine hive's inheritable entries
    sec.AccessList().Add(QStringLiteral("alice"), reg::KEY_READ, {}, actAccessAllowed);
    QCOMPARE(sec.AccessList().Count(), inherited + 1);
    // A change behind the component's back shows at the next read.
    reg::RegKey::open(reg::Root::LocalMachine, KeyPath, reg::WRITE_DAC).setDacl({});
    // The list is re-read on each AccessList() call, so the DACL emptied directly shows up here.
    QCOMPARE(sec.AccessList().Count(), 0);
}

void TestTNTRegSecurity::addRejectsOtherTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("audit") << int(actSystemAudit);
    QTest::newRow("alarm") << int(actSystemAlarm);
    // Any type besides access-allowed and access-denied is refused, including a value outside the
    // enum's named members.
    QTest::newRow("out of range") << 9;
}

void TestTNTRegSecurity::addRejectsOtherTypes()
{
    QFETCH(int, type);
    TNTRegSecurity sec(reg::Root::LocalMachine, KeyPath);
    const QList<reg::Ace> before = storedDacl();
    try {
        // The cast lets the data row pass a raw integer through the enum parameter.
        sec.AccessList().Add(QStringLiteral("alice"), reg::KEY_READ, {}, static_cast<TAccessControlType>(type));
        QFAIL("no error raised");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid AceType parameter"));
    }
    // The type check comes before anything is written, so the stored DACL is unchanged.
    QCOMPARE(storedDacl(), before);
}

void TestTNTRegSecurity::unknownTrusteeLeavesKeyAlone()
{
    TNTRegSecurity sec(reg::Root::LocalMachine, KeyPath);
    const QList<reg::Ace> before = storedDacl();
    TAccessControlList &list = sec.AccessList();
    try {
        // Name lookup fails before the list is written, and the error is an ENTException carrying
        // a system code.
        list.Add(QStringLiteral("nosuchuser"), reg::KEY_READ, {}, actAccessAllowed);
        QFAIL("no error raised");
    } catch (const ENTException &e) {
        QCOMPARE(e.code(), 1332);
        // The text comes from the code alone, so an ENTException built from the same code gives
        // the expected message.
        QCOMPARE(e.message(), ENTException(1332).message());
    }
    QCOMPARE(storedDacl(), before);
    // The in-memory list did not grow either: it still matches the stored entry count.
    QCOMPARE(list.Count(), before.size());
}

void TestTNTRegSecurity::keyOwnerRoundTrip_data()
{
    QTest::addColumn<QString>("ownerSid");
    QTest::addColumn<QString>("name");
    QTest::newRow("administrators") << ident::AdministratorsSid << QStringLiteral("BUILTIN\\Administrators");
    QTest::newRow("system") << ident::SystemSid << QStringLiteral("SYSTEM");
    // The local account's SID depends on the machine prefix, so it is left empty here and filled
    // in by the test.
    QTest::newRow("local account") << QString() << QStringLiteral("TESTHOST\\alice");
}

void TestTNTRegSecurity::keyOwnerRoundTrip()
{
    QFETCH(QString, ownerSid);
    QFETCH(QString, name);
    if (ownerSid.isEmpty())
        ownerSid = sidOf(QStringLiteral("alice"));
    reg::RegKey::open(reg::Root::LocalMachine, KeyPath, reg::KEY_ALL_ACCESS).setOwner(ownerSid);

    TNTRegSecurity sec(reg::Root::LocalMachine, KeyPath);
    // KeyOwner names the owner the same way AccessList names trustees.
    QCOMPARE(sec.KeyOwner(), name);
    sec.AccessList().Clear();
    // Passing the owner's name back into Add maps it to the owner SID, closing the round trip.
    sec.AccessList().Add(sec.KeyOwner(), FullControlMask, {acfObjInherit, acfContainer}, actAccessAllowed);
    QCOMPARE(storedDacl(), (QList<reg::Ace>{{reg::ACCESS_ALLOWED_ACE_TYPE, 0x03, reg::KEY_ALL_ACCESS, ownerSid}}));
}

void TestTNTRegSecurity::missingKeyRaisesSystemError()
{
    // Construction does not open the key; the error appears only when the list or owner is first
    // read.
    TNTRegSecurity sec(reg::Root::LocalMachine, QStringLiteral("Software\\Missing"));
    try {
        (void)sec.AccessList();
        QFAIL("no error raised");
    } catch (const ENTException &e) {
        QCOMPARE(e.code(), 2);
        QCOMPARE(e.message(), ENTException(2).message());
    }
    // KeyOwner fails the same way, since it reads the same missing key.
    QVERIFY_THROWS_EXCEPTION(ENTException, (void)sec.KeyOwner());
}

void TestTNTRegSecurity::accessDeniedRaisesSystemError()
{
    if (!test::isRoot())
        QSKIP("needs root to drop to another account");
    const QList<reg::Ace> before = storedDacl();
    // Runs the lambda as uid and gid 1000 and returns its result: 0 for the expected denial, 2 for
    // a different error, 1 for no error.
    const int rc = test::runAs(1000, 1000, [] {
        TNTRegSecurity sec(reg::Root::LocalMachine, KeyPath);
        TAccessControlList &list = sec.AccessList(); // Users may read the access list
        try {
            // Clear must write the DACL, which this account may not do, so the denial shows here
            // rather than at the read.
            list.Clear();
        } catch (const ENTException &e) {
            // The message is formatted as the code, a colon and the system text.
            return e.code() == 5 && e.message() == QStringLiteral("5: Access is denied.") ? 0 : 2;
        }
        return 1;
    });
    QCOMPARE(rc, 0);
    // The refused write left the stored DACL as it was.
    QCOMPARE(storedDacl(), before);
}

QTEST_GUILESS_MAIN(TestTNTRegSecurity)
#include "tst_TNTRegSecurity.moc"
