// The registry store in one process: values, names, the tree, security and
// its inheritance, and the files a first write creates.

#include "platform/core/Paths.h"
#include "platform/core/SystemMessages.h"
#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Security.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>
#include <sys/stat.h>

using namespace vespera::reg;
namespace ident = vespera::ident;
using vespera::test::TestEnv;

// Exercises the registry API inside one test process. Each test gets a fresh TestEnv from init()
// with caches cleared, then creates, opens and reads keys under LocalMachine, CurrentUser and
// ClassesRoot through RegKey. Round trips reread after resetCaches(), so they compare what was
// stored rather than what a connection holds. Security tests check how DACL entries pass to new
// keys, check accessAllowed() against hand-built tokens, and check how setDacl moves values
// between the public and the private machine database. Files on disk are read directly for their
// modes and contents; Value and QList<Ace> are declared as metatypes so QTest rows can carry them.
Q_DECLARE_METATYPE(Value)
Q_DECLARE_METATYPE(QList<Ace>)

namespace {

// Short names for the ACE flag bits keep the inheritance tables readable; Full is the access mask
// used for every key the tests own.
constexpr auto Full = KEY_ALL_ACCESS;
constexpr std::uint8_t CI = CONTAINER_INHERIT_ACE;
constexpr std::uint8_t OI = OBJECT_INHERIT_ACE;
constexpr std::uint8_t NP = NO_PROPAGATE_INHERIT_ACE;
constexpr std::uint8_t IO = INHERIT_ONLY_ACE;
constexpr std::uint8_t INH = INHERITED_ACE;

// Builds an allow entry in field order type, flags, mask, SID; flags default to 0, so the entry is
// neither inheritable nor marked inherited.
Ace allow(std::uint32_t mask, const QString &sid, std::uint8_t flags = 0)
{
    return {ACCESS_ALLOWED_ACE_TYPE, flags, mask, sid};
}
// Same as allow() but with the denied type, which accessAllowed() checks in list order like any
// other entry.
Ace deny(std::uint32_t mask, const QString &sid, std::uint8_t flags = 0)
{
    return {ACCESS_DENIED_ACE_TYPE, flags, mask, sid};
}

// Returns the permission bits, including setuid, setgid and sticky, masked with 07777. For
// example, st_mode 0100644 gives 0644. A failed stat gives -1, so a missing file fails a mode
// comparison instead of matching.
int mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The public machine database and the private one; tests locate values by searching these files
// for known bytes.
QString machineDb() { return vespera::paths::machineHiveDir() + QStringLiteral("/machine.db"); }
QString privateDb() { return vespera::paths::machineHiveDir() + QStringLiteral("/machine-private.db"); }

// Returns the whole file, or empty bytes when it cannot be opened, so contains() on a missing file
// is simply false.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a non-admin token for a uid. Its user SID ends in the uid, so 1000 gives
// S-1-5-21-1-2-3-1000. It also holds Everyone and Users, and the user is the default owner.
// isAdmin is not touched, and accessCheck sets it for the admin case.
ident::Token tokenFor(uid_t uid)
{
    ident::Token t;
    t.uid = uid;
    t.userSid = QStringLiteral("S-1-5-21-1-2-3-%1").arg(uid);
    t.sids = {t.userSid, ident::EveryoneSid, ident::UsersSid};
    t.defaultOwner = t.userSid;
    return t;
}

} // namespace

// QTest runs each private slot between init() and cleanup(), and each _data slot supplies the rows
// for the slot of the same name.
class RegistryTest : public QObject {
    Q_OBJECT

private slots:
    // A new environment plus cleared caches means no connection or prepared state from the
    // previous test is reused.
    void init()
    {
        m_env.emplace();
        resetCaches();
    }
    void cleanup() { m_env.reset(); }

    void valueRoundTrip_data();
    void valueRoundTrip();
    void namesMatchWithoutCaseAndKeepIt();
    void readingMissingHiveCreatesNothing();
    void firstWriteCreatesFilesWithModes();
    void newKeyInheritsFromParent_data();
    void newKeyInheritsFromParent();
    void defaultKeyUnderSoftware();
    void accessCheck_data();
    void accessCheck();
    void handleAccessLimitsOperations();
    void setDaclStoresExactlyAndMovesValues();
    void deleteSubKey();
    void errorsForBadInput();
    void classesRootIsMachineSoftwareClasses();
    void newRootSeesNewStore();

private:
    // Optional, so init(), cleanup() and newRootSeesNewStore can destroy and rebuild the
    // environment in place.
    std::optional<TestEnv> m_env;
};

// Rows cover strings with and without a terminating zero, embedded zero bytes, a type of
// 0xFFFFFFFF outside the known types, and a 3 MiB + 7 byte blob. The store must return type and
// bytes exactly as written.
void RegistryTest::valueRoundTrip_data()
{
    QTest::addColumn<Value>("value");
    QTest::newRow("sz") << Value{REG_SZ, QByteArray("h\xc3\xa9llo\0", 7)};
    QTest::newRow("sz without zero") << Value{REG_SZ, QByteArray("abc")};
    QTest::newRow("empty sz") << Value{REG_SZ, QByteArray()};
    QTest::newRow("expand sz") << Value{REG_EXPAND_SZ, QByteArray("%HOME%/x\0", 9)};
    QTest::newRow("binary with zeros") << Value{REG_BINARY, QByteArray("\0\x01\xff\0\x80", 5)};
    QTest::newRow("double as binary") << Value{REG_BINARY, QByteArray("\0\0\0\0\0\0\xe8\x3f", 8)};
    QTest::newRow("dword") << Value{REG_DWORD, QByteArray("\x78\x56\x34\x12", 4)};
    QTest::newRow("multi sz") << Value{REG_MULTI_SZ, QByteArray("a\0bc\0\0", 6)};
    QTest::newRow("none") << Value{REG_NONE, QByteArray("x")};
    QTest::newRow("any uint32 type") << Value{0xFFFFFFFFu, QByteArray("\x01", 1)};
    QTest::newRow("large") << Value{REG_BINARY, QByteArray(3 * 1024 * 1024 + 7, '\xa5')};
}

void RegistryTest::valueRoundTrip()
{
    QFETCH(Value, value);
    // The same row is checked against the machine hive and the user hive.
    for (const Root root : {Root::LocalMachine, Root::CurrentUser}) {
        {
            // The inner scope ends this handle before resetCaches(), so the reread below cannot be
            // served through it.
            RegKey k = RegKey::create(root, QStringLiteral("Software\\Test"), Full);
            k.setValue(QStringLiteral("v"), value);
            QCOMPARE(k.value(QStringLiteral("v")), value);
        }
        // Read back through a fresh connection: what is stored, not a cache.
        resetCaches();
        const RegKey k = RegKey::open(root, QStringLiteral("Software\\Test"), KEY_READ);
        const auto got = k.value(QStringLiteral("v"));
        QVERIFY(got);
        QCOMPARE(got->type, value.type);
        // Size is compared on its own so that a dropped or added trailing zero shows up as a size
        // mismatch.
        QCOMPARE(got->data.size(), value.data.size());
        QCOMPARE(got->data, value.data);
    }
}

void RegistryTest::namesMatchWithoutCaseAndKeepIt()
{
    bool created = false;
    // created reports whether the key was new; in a fresh environment the whole path is new, so it
    // must be true.
    RegKey k = RegKey::create(Root::CurrentUser, QStringLiteral("Software\\Quillon Software\\Vespera"), Full, &created);
    QVERIFY(created);
    k.setValue(QStringLiteral("CkbHour0_Caption"), {REG_SZ, QByteArray("0 h\0", 4)});
    k.setValue(QStringLiteral("Ä_Größe"), {REG_DWORD, QByteArray(4, '\1')});
    // Rewriting through another case changes the data, not the stored name.
    k.setValue(QStringLiteral("CKBHOUR0_caption"), {REG_SZ, QByteArray("1 h\0", 4)});

    // Creating again with different case finds the existing key: created stays false, and path()
    // returns the spelling from the first create.
    RegKey again = RegKey::create(Root::CurrentUser, QStringLiteral("SOFTWARE\\quillon software\\VESPERA"), Full, &created);
    QVERIFY(!created);
    QCOMPARE(again.path(), QStringLiteral("Software\\Quillon Software\\Vespera"));
    // Value names keep the case of their first write, listed in the order they were first written;
    // the rewrite through other case added no name.
    QCOMPARE(again.valueNames(), (QStringList{QStringLiteral("CkbHour0_Caption"), QStringLiteral("Ä_Größe")}));
    QCOMPARE(again.value(QStringLiteral("ckbhour0_CAPTION"))->data, QByteArray("1 h\0", 4));
    QVERIFY(again.value(QStringLiteral("ä_GRÖSSE")) == std::nullopt); // no folding beyond case
    // The Ä to ä difference is plain case, so this lookup matches, while the ß to SS change above
    // does not.
    QVERIFY(again.value(QStringLiteral("ä_größe")));

    // Subkey names are likewise found case-insensitively and reported with their stored case.
    const RegKey parent = RegKey::open(Root::CurrentUser, QStringLiteral("software"), KEY_READ);
    QCOMPARE(parent.subKeyNames(), QStringList{QStringLiteral("Quillon Software")});
}

// A hive with no files yet is answered from built-in defaults. The machine root lists only
// Software, uses machineRootDacl() and has Administrators as owner. The user root belongs to the
// current token's user, and ClassesRoot is empty.
void RegistryTest::readingMissingHiveCreatesNothing()
{
    const RegKey hklm = RegKey::open(Root::LocalMachine, QString(), KEY_READ);
    QVERIFY(hklm.isOpen());
    QCOMPARE(hklm.subKeyNames(), QStringList{QStringLiteral("Software")});
    QCOMPARE(hklm.security().dacl, machineRootDacl());
    QCOMPARE(hklm.security().owner, ident::AdministratorsSid);
    QVERIFY(RegKey::open(Root::ClassesRoot, QString(), KEY_READ).valueNames().isEmpty());
    RegKey missing;
    // tryOpen returns a code instead of throwing; a missing key gives 2 and leaves the out handle
    // closed.
    QCOMPARE(RegKey::tryOpen(Root::LocalMachine, QStringLiteral("Software\\Nothing"), KEY_READ, missing), 2);
    QVERIFY(!missing.isOpen());

    const RegKey hkcu = RegKey::open(Root::CurrentUser, QString(), Full);
    QCOMPARE(hkcu.security().owner, ident::currentToken().userSid);
    QCOMPARE(hkcu.security().dacl, userRootDacl(ident::currentToken().userSid));

    // None of the reads above may create either hive directory.
    QVERIFY(!QFileInfo::exists(vespera::paths::machineHiveDir()));
    QVERIFY(!QFileInfo::exists(vespera::paths::userHiveDir()));
}

// The first write to each hive creates its files. The machine directory and public database are
// readable by all, while the private database, the user directory and user.db are owner-only.
void RegistryTest::firstWriteCreatesFilesWithModes()
{
    // The DWORD data is just the four characters "1234", because only the resulting file modes
    // matter here.
    RegKey::create(Root::LocalMachine, QStringLiteral("Software\\A"), Full).setValue(QStringLiteral("x"), {REG_DWORD, "1234"});
    QCOMPARE(mode(vespera::paths::machineHiveDir()), 0755);
    QCOMPARE(mode(machineDb()), 0644);
    QCOMPARE(mode(privateDb()), 0600);

    RegKey::create(Root::CurrentUser, QStringLiteral("Software\\A"), Full).setValue(QStringLiteral("x"), {REG_DWORD, "1234"});
    QCOMPARE(mode(vespera::paths::userHiveDir()), 0700);
    QCOMPARE(mode(vespera::paths::userHiveDir() + QStringLiteral("/user.db")), 0600);
}

// Each row gives the parent DACL and what a new child and grandchild must get. Copies gain INH. CI
// carries an entry on to subkeys, while OI alone does not reach keys. NP gives the child a
// non-inheritable copy, so it stops there. IO is dropped from the copy that applies. A CREATOR
// OWNER template yields an entry for the new key's owner plus the template itself.
void RegistryTest::newKeyInheritsFromParent_data()
{
    const QString alice = QStringLiteral("S-1-5-21-1-2-3-1000");
    const QString admins = ident::AdministratorsSid;
    const QString co = ident::CreatorOwnerSid;
    QTest::addColumn<QList<Ace>>("parent");
    QTest::addColumn<QList<Ace>>("child");
    QTest::addColumn<QList<Ace>>("grandchild");

    QTest::newRow("container inherit travels on")
        << QList<Ace>{allow(Full, alice, CI | OI)} << QList<Ace>{allow(Full, alice, CI | OI | INH)}
        << QList<Ace>{allow(Full, alice, CI | OI | INH)};
    QTest::newRow("not inheritable stays")
        << QList<Ace>{allow(Full, alice), allow(KEY_READ, admins, OI)} << QList<Ace>{} << QList<Ace>{};
    QTest::newRow("no propagate stops at the child")
        << QList<Ace>{allow(Full, alice, CI | NP)} << QList<Ace>{allow(Full, alice, INH)} << QList<Ace>{};
    QTest::newRow("inherit only applies to the child")
        << QList<Ace>{allow(KEY_READ, alice, CI | IO)} << QList<Ace>{allow(KEY_READ, alice, CI | INH)}
        << QList<Ace>{allow(KEY_READ, alice, CI | INH)};
    QTest::newRow("deny keeps its type and order")
        << QList<Ace>{deny(KEY_SET_VALUE, alice, CI), allow(Full, alice, CI)}
        << QList<Ace>{deny(KEY_SET_VALUE, alice, CI | INH), allow(Full, alice, CI | INH)}
        << QList<Ace>{deny(KEY_SET_VALUE, alice, CI | INH), allow(Full, alice, CI | INH)};
    // Root creates the keys, so the owner is Administrators.
    QTest::newRow("creator owner becomes the owner")
        << QList<Ace>{allow(Full, co, CI | IO)}
        << QList<Ace>{allow(Full, admins, INH), allow(Full, co, CI | IO | INH)}
        << QList<Ace>{allow(Full, admins, INH), allow(Full, co, CI | IO | INH)};
}

void RegistryTest::newKeyInheritsFromParent()
{
    QFETCH(QList<Ace>, parent);
    QFETCH(QList<Ace>, child);
    QFETCH(QList<Ace>, grandchild);
    // setDacl must store the row exactly before any inheritance is checked, or the expected child
    // lists would not follow.
    RegKey p = RegKey::create(Root::LocalMachine, QStringLiteral("Software\\P"), Full);
    p.setDacl(parent);
    QCOMPARE(p.security().dacl, parent);
    // One create call makes both levels, each from its own parent.
    bool created = false;
    // Creating G also creates C, so C inherits from P and G inherits from the new C.
    const RegKey g = RegKey::create(Root::LocalMachine, QStringLiteral("Software\\P\\C\\G"), Full, &created);
    QVERIFY(created);
    // READ_CONTROL alone is enough to read the security descriptor.
    QCOMPARE(RegKey::open(Root::LocalMachine, QStringLiteral("Software\\P\\C"), READ_CONTROL).security().dacl, child);
    QCOMPARE(g.security().dacl, grandchild);
    QCOMPARE(g.security().owner, ident::AdministratorsSid);
}

// A key under Software with no DACL of its own gets the default Software entries. The first three
// come from CI entries, the fourth is the CREATOR OWNER template resolved to the owner,
// Administrators, and the last is the template itself.
void RegistryTest::defaultKeyUnderSoftware()
{
    const RegKey k = RegKey::create(Root::LocalMachine, QStringLiteral("Software\\Quillon Software\\Vespera"), Full);
    const QString admins = ident::AdministratorsSid;
    const QList<Ace> expected{
        allow(Full, admins, CI | INH),
        allow(Full, ident::SystemSid, CI | INH),
        allow(KEY_READ, ident::UsersSid, CI | INH),
        allow(Full, admins, INH),
        allow(Full, ident::CreatorOwnerSid, CI | IO | INH),
    };
    QCOMPARE(k.security().dacl, expected);
    QCOMPARE(k.security().aclRevision, ACL_REVISION);
}

// Rows give owner, DACL, desired rights and whether uid 1000's token gets them. Entries are walked
// in order. A deny of a still-needed bit refuses, and allows accumulate, so later entries no
// longer matter once all bits are granted. Inherit-only entries are skipped. GENERIC_ALL counts as
// full key access. The owner implicitly holds READ_CONTROL and WRITE_DAC, and asking for nothing
// succeeds.
void RegistryTest::accessCheck_data()
{
    const ident::Token alice = tokenFor(1000);
    const QString aliceSid = alice.userSid;
    const QString other = QStringLiteral("S-1-5-21-1-2-3-1001");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QList<Ace>>("dacl");
    QTest::addColumn<uint>("desired");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("allow all") << other << QList<Ace>{allow(Full, aliceSid)} << uint(Full) << true;
    QTest::newRow("generic all") << other << QList<Ace>{allow(GENERIC_ALL, aliceSid)} << uint(Full) << true;
    QTest::newRow("allows add up") << other
                                   << QList<Ace>{allow(KEY_QUERY_VALUE, aliceSid), allow(KEY_SET_VALUE, ident::UsersSid)}
                                   << uint(KEY_QUERY_VALUE | KEY_SET_VALUE) << true;
    QTest::newRow("partly allowed") << other << QList<Ace>{allow(KEY_READ, aliceSid)} << uint(Full) << false;
    QTest::newRow("deny first") << other << QList<Ace>{deny(KEY_SET_VALUE, ident::EveryoneSid), allow(Full, aliceSid)}
                                << uint(KEY_READ | KEY_SET_VALUE) << false;
    QTest::newRow("deny of another right") << other
                                           << QList<Ace>{deny(KEY_SET_VALUE, aliceSid), allow(Full, aliceSid)}
                                           << uint(KEY_READ) << true;
    QTest::newRow("deny after full allow") << other << QList<Ace>{allow(Full, aliceSid), deny(Full, aliceSid)}
                                           << uint(Full) << true;
    QTest::newRow("inherit only ignored") << other << QList<Ace>{allow(Full, aliceSid, CI | IO)} << uint(KEY_READ)
                                          << false;
    QTest::newRow("inherit only deny ignored") << other
                                               << QList<Ace>{deny(Full, aliceSid, CI | IO), allow(Full, aliceSid)}
                                               << uint(KEY_READ) << true;
    QTest::newRow("other sid") << other << QList<Ace>{allow(Full, other)} << uint(KEY_READ) << false;
    QTest::newRow("empty dacl") << other << QList<Ace>{} << uint(KEY_QUERY_VALUE) << false;
    QTest::newRow("empty dacl, owner's implicit rights") << aliceSid << QList<Ace>{} << uint(READ_CONTROL | WRITE_DAC)
                                                         << true;
    // The owner's implicit rights cover only READ_CONTROL and WRITE_DAC, so the value-reading bits
    // of KEY_READ still need an entry.
    QTest::newRow("empty dacl, owner reads no values") << aliceSid << QList<Ace>{} << uint(KEY_READ) << false;
    QTest::newRow("owner rights plus an entry") << aliceSid << QList<Ace>{allow(KEY_QUERY_VALUE, aliceSid)}
                                                << uint(KEY_QUERY_VALUE | WRITE_DAC) << true;
    QTest::newRow("nothing asked") << other << QList<Ace>{} << 0u << true;
}

void RegistryTest::accessCheck()
{
    QFETCH(QString, owner);
    QFETCH(QList<Ace>, dacl);
    QFETCH(uint, desired);
    QFETCH(bool, allowed);
    // Each row must also pass for an admin token (uid 0, isAdmin set), whatever the DACL says.
    const SecurityDescriptor sd{owner, dacl};
    QCOMPARE(accessAllowed(sd, tokenFor(1000), desired), allowed);
    ident::Token admin = tokenFor(0);
    admin.isAdmin = true;
    QVERIFY(accessAllowed(sd, admin, desired));
}

// Rights are fixed when the handle opens. A KEY_QUERY_VALUE handle may read values, but setting,
// listing subkeys, reading or setting security all throw code 5, and any use after close() throws
// 6.
void RegistryTest::handleAccessLimitsOperations()
{
    RegKey::create(Root::CurrentUser, QStringLiteral("Software\\H"), Full).setValue(QStringLiteral("a"), {REG_SZ, "x"});
    RegKey k = RegKey::open(Root::CurrentUser, QStringLiteral("Software\\H"), KEY_QUERY_VALUE);
    QCOMPARE(k.access(), KEY_QUERY_VALUE);
    QVERIFY(k.value(QStringLiteral("a")));
    // Runs fn and returns the code of the RegError it throws, or 0 when it returns normally.
    auto code = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const RegError &e) {
            return e.code();
        }
        return 0;
    };
    QCOMPARE(code([&] { k.setValue(QStringLiteral("a"), {REG_SZ, "y"}); }), 5);
    QCOMPARE(code([&] { (void)k.subKeyNames(); }), 5);
    QCOMPARE(code([&] { (void)k.security(); }), 5);
    QCOMPARE(code([&] { k.setDacl({}); }), 5);
    // A separate KEY_READ handle shows the refused setValue left the stored data unchanged.
    QCOMPARE(RegKey::open(Root::CurrentUser, QStringLiteral("Software\\H"), KEY_READ).value(QStringLiteral("a"))->data,
             QByteArray("x"));
    k.close();
    QVERIFY(!k.isOpen());
    QCOMPARE(code([&] { (void)k.value(QStringLiteral("a")); }), 6);
}

// While Users may read the key, its values sit in machine.db. Once setDacl takes that away, the
// values move to the private file with names, order and case-insensitive lookup intact, and later
// writes go straight there. Restoring Users read brings them back to the public file.
void RegistryTest::setDaclStoresExactlyAndMovesValues()
{
    const QByteArray secret("S3cr3t-Pa55w0rd-4711");
    // ClassesRoot keys are kept in the machine hive, which is why the value shows up in
    // machine.db.
    RegKey k = RegKey::create(Root::ClassesRoot, QStringLiteral("CLSID\\{X}"), Full);
    k.setValue(QStringLiteral("first"), {REG_SZ, secret});
    k.setValue(QStringLiteral("second"), {REG_DWORD, "\1\0\0\0"});
    QVERIFY(fileBytes(machineDb()).contains(secret)); // Users may read: public file

    // Odd but legal entries are kept as given: no reordering, no re-inheritance.
    const QList<Ace> locked{allow(Full, ident::AdministratorsSid, OI | CI), allow(Full, ident::SystemSid, OI | CI),
                            allow(KEY_READ, ident::UsersSid, CI | IO), deny(KEY_SET_VALUE, ident::EveryoneSid, INH)};
    // The Users entry is inherit-only, so it grants nothing on this key, and its values count as
    // not readable by Users.
    k.setDacl(locked);
    QCOMPARE(k.security().dacl, locked);
    QVERIFY(!fileBytes(machineDb()).contains(secret));
    QVERIFY(fileBytes(privateDb()).contains(secret));
    QCOMPARE(k.valueNames(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(k.value(QStringLiteral("FIRST"))->data, secret);

    // Written while private: stays private.
    const QByteArray other("0th3r-s3cr3t-v4lu3");
    k.setValue(QStringLiteral("third"), {REG_BINARY, other});
    QVERIFY(!fileBytes(machineDb()).contains(other));

    k.setDacl({allow(Full, ident::AdministratorsSid), allow(KEY_READ, ident::UsersSid)});
    QCOMPARE(k.valueNames(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    k.deleteValue(QStringLiteral("second"));
    // Clearing caches and reopening with a lowercase path proves the moves and the deletion were
    // stored, not just cached.
    resetCaches();
    const RegKey r = RegKey::open(Root::ClassesRoot, QStringLiteral("clsid\\{x}"), KEY_READ);
    QCOMPARE(r.valueNames(), (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    QCOMPARE(r.value(QStringLiteral("third"))->data, other);
    QVERIFY(fileBytes(machineDb()).contains(other));
}

// Deleting a key that still has subkeys gives 5, and deleting a missing key gives 2. A handle to a
// deleted key fails with 1018, even after a key of the same name is created again. The root's
// Software key cannot be deleted.
void RegistryTest::deleteSubKey()
{
    // QString() names the key's default value.
    RegKey::create(Root::LocalMachine, QStringLiteral("Software\\D\\Child\\Grand"), Full).setValue(QString(), {REG_SZ, "d"});
    RegKey d = RegKey::open(Root::LocalMachine, QStringLiteral("Software\\D"), Full);
    RegKey child = RegKey::open(Root::LocalMachine, QStringLiteral("Software\\D\\Child"), Full);
    try {
        d.deleteSubKey(QStringLiteral("child"));
        QFAIL("a key with subkeys was deleted");
    } catch (const RegError &e) {
        QCOMPARE(e.code(), 5);
    }
    // A relative path with several levels deletes only its last key, after which Child has no
    // subkeys and can go.
    d.deleteSubKey(QStringLiteral("Child\\GRAND"));
    d.deleteSubKey(QStringLiteral("child"));
    QCOMPARE(d.subKeyNames(), QStringList());
    try {
        d.deleteSubKey(QStringLiteral("child"));
        QFAIL("a missing key was deleted");
    } catch (const RegError &e) {
        QCOMPARE(e.code(), 2);
    }
    try {
        child.setValue(QStringLiteral("x"), {REG_SZ, "x"});
        QFAIL("wrote to a deleted key");
    } catch (const RegError &e) {
        QCOMPARE(e.code(), 1018);
    }
    // A new key of the same name is a new key, not the old handle's.
    (void)RegKey::create(Root::LocalMachine, QStringLiteral("Software\\D\\Child"), Full);
    QVERIFY_THROWS_EXCEPTION(RegError, child.setValue(QStringLiteral("x"), {REG_SZ, "x"}));
    QVERIFY_THROWS_EXCEPTION(RegError, RegKey::open(Root::LocalMachine, QString(), Full).deleteSubKey(QStringLiteral("Software")));
}

// Malformed input throws: a doubled backslash (an empty path component), a 256-character key name,
// an unknown ACE type 7, a SID given by name, and a malformed SID string. The refused setDacl
// calls leave the key's five inherited entries untouched.
void RegistryTest::errorsForBadInput()
{
    QVERIFY_THROWS_EXCEPTION(RegError, (void)RegKey::create(Root::LocalMachine, QStringLiteral("Software\\\\x"), Full));
    QVERIFY_THROWS_EXCEPTION(RegError, (void)RegKey::create(Root::LocalMachine, QString(256, QLatin1Char('k')), Full));
    RegKey k = RegKey::create(Root::LocalMachine, QStringLiteral("Software\\E"), Full);
    try {
        k.deleteValue(QStringLiteral("nothing"));
        QFAIL("deleted a missing value");
    } catch (const RegError &e) {
        QCOMPARE(e.code(), 2);
        // The message text is systemMessage() for the same code.
        QCOMPARE(e.message(), vespera::systemMessage(2));
    }
    QVERIFY_THROWS_EXCEPTION(RegError, k.setDacl({Ace{7, 0, Full, ident::SystemSid}}));
    QVERIFY_THROWS_EXCEPTION(RegError, k.setDacl({allow(Full, QStringLiteral("SYSTEM"))}));
    QVERIFY_THROWS_EXCEPTION(RegError, k.setOwner(QStringLiteral("S-1-x")));
    k.setOwner(ident::SystemSid);
    QCOMPARE(k.security().owner, ident::SystemSid);
    QCOMPARE(RegKey::open(Root::LocalMachine, QStringLiteral("Software\\E"), Full).security().dacl.size(), 5);
}

// ClassesRoot maps onto LocalMachine Software\Classes, so a value written through one is read
// through the other. A ClassesRoot handle reports its own root and a path relative to it, spelled
// as first created.
void RegistryTest::classesRootIsMachineSoftwareClasses()
{
    RegKey::create(Root::ClassesRoot, QStringLiteral("CLSID\\{7F3C91A2}\\Params"), Full).setValue(QStringLiteral("v"), {REG_SZ, "1"});
    const RegKey viaMachine = RegKey::open(Root::LocalMachine, QStringLiteral("Software\\Classes\\CLSID\\{7F3C91A2}\\Params"), KEY_READ);
    QCOMPARE(viaMachine.value(QStringLiteral("v"))->data, QByteArray("1"));
    const RegKey viaClasses = RegKey::open(Root::ClassesRoot, QStringLiteral("clsid\\{7f3c91a2}"), KEY_READ);
    QCOMPARE(viaClasses.path(), QStringLiteral("CLSID\\{7F3C91A2}"));
    QCOMPARE(viaClasses.root(), Root::ClassesRoot);
    QCOMPARE(viaClasses.subKeyNames(), QStringList{QStringLiteral("Params")});
    // The ClassesRoot root itself has an empty path, not the machine path it maps to.
    QCOMPARE(RegKey::open(Root::ClassesRoot, QString(), KEY_READ).path(), QString());
}

// After the TestEnv is rebuilt, opens must reach the new, empty store for both hives. A handle
// opened in the old environment must throw rather than write into the new one.
void RegistryTest::newRootSeesNewStore()
{
    (void)RegKey::create(Root::LocalMachine, QStringLiteral("Software\\Old"), Full);
    (void)RegKey::create(Root::CurrentUser, QStringLiteral("Software\\Old"), Full);
    RegKey stale = RegKey::open(Root::LocalMachine, QStringLiteral("Software\\Old"), Full);
    // No resetCaches(): the changed environment alone must be noticed.
    m_env.reset();
    m_env.emplace();
    RegKey k;
    QCOMPARE(RegKey::tryOpen(Root::LocalMachine, QStringLiteral("Software\\Old"), KEY_READ, k), 2);
    QCOMPARE(RegKey::tryOpen(Root::CurrentUser, QStringLiteral("Software\\Old"), KEY_READ, k), 2);
    // A handle does not silently move to the other store.
    QVERIFY_THROWS_EXCEPTION(RegError, stale.setValue(QStringLiteral("x"), {REG_SZ, "x"}));
}

QTEST_GUILESS_MAIN(RegistryTest)
#include "tst_registry.moc"
