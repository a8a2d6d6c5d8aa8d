/*
 * Tests how logoff settings are kept in a protected key under ClassesRoot. writeLogOffParams and
 * writeLogOffTime run a caller-supplied protect step only when that key is missing, and the Params
 * subkey then inherits the key's [owner, SYSTEM] access list. Both params values are stored
 * XOR-encoded, with a key that a machine-wide setting can replace. readLogOffParams,
 * readLogOffTime and deleteLogOffTime read back or remove what was stored, and leave the caller's
 * fields alone when the key cannot be opened. Each test function gets a fresh TestEnv from init,
 * which cleanup destroys, and the tests that switch accounts through runAs are skipped unless run
 * as root.
 */
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include "logoff/Enforcement.h"
#include "logoff/ProtectedKey.h"
#include "logoff/XorHex.h"
#include "platform/registry/Identity.h"
#include "platform/regapi/TRegistry.h"
#include "tests/support/TestEnv.h"

#include <bit>
#include <optional>

using namespace vespera;
using namespace vespera::logoff;

// Lets QTest data columns and QFETCH carry std::uint32_t registry value types.
Q_DECLARE_METATYPE(std::uint32_t)

namespace {

// The XOR key that paramsXorKey is expected to return while the machine setting is unset or empty.
const QByteArray Key = QByteArrayLiteral("qopatz5rlk");
// Both inherit flags, so subkeys such as Params receive these entries.
constexpr std::uint8_t Inherit = reg::OBJECT_INHERIT_ACE | reg::CONTAINER_INHERIT_ACE;

// What the main window's CreateProtectedKey does.
void protectKey()
{
    // Passed as the protect callback; the writes run it only when they find the key missing.
    TNTRegSecurity regSecurity(reg::Root::ClassesRoot, ProtectedKeyPath);
    createProtectedKey(regSecurity);
}

QByteArray le(double d)
{
    QByteArray out(8, '\0');
    // Stores the raw IEEE bits little-endian in 8 bytes, the REG_BINARY form that readLogOffTime
    // accepts; for example 19:30 is stored as 0.8125.
    qToLittleEndian<quint64>(std::bit_cast<quint64>(d), out.data());
    return out;
}

QByteArray sz(const QByteArray &text)
{
    // Adds the terminating zero byte that REG_SZ data carries, so sz({}) is a single zero byte.
    return text + '\0';
}

reg::SecurityDescriptor securityOf(const QString &path)
{
    return reg::RegKey::open(reg::Root::ClassesRoot, path, reg::READ_CONTROL).security();
}

std::optional<reg::Value> valueOf(const QString &path, const QString &name)
{
    reg::RegKey key;
    // Any non-zero result, such as a missing key, gives nullopt; on an opened key, a missing name
    // yields whatever key.value returns for it.
    if (reg::RegKey::tryOpen(reg::Root::ClassesRoot, path, reg::KEY_READ, key) != 0)
        return std::nullopt;
    return key.value(name);
}

void putValue(const QString &path, const QString &name, std::uint32_t type, const QByteArray &data)
{
    // Creates the key when needed and writes the given type and bytes unchecked, so tests can
    // store malformed values.
    reg::RegKey::create(reg::Root::ClassesRoot, path, reg::KEY_ALL_ACCESS).setValue(name, reg::Value{type, data});
}

QList<reg::Ace> protectedDacl(const QString &ownerSid)
{
    // Owner first, then SYSTEM, both with full access and inheritable; QCOMPARE on a DACL checks
    // this exact order.
    return {{reg::ACCESS_ALLOWED_ACE_TYPE, Inherit, reg::KEY_ALL_ACCESS, ownerSid},
            {reg::ACCESS_ALLOWED_ACE_TYPE, Inherit, reg::KEY_ALL_ACCESS, ident::SystemSid}};
}

} // namespace

class TestProtectedKey : public QObject {
    Q_OBJECT

private slots:
    // Each test function starts with no protected key; the optional lets the environment be
    // destroyed and rebuilt between functions.
    void init() { m_env.emplace(); }
    void cleanup() { m_env.reset(); }

    void firstExitCreatesProtectedKey();
    void existingKeyKeepsItsAccessList();
    void createProtectedKeyReplacesAccessList();
    void createProtectedKeyRaisesWhenKeyNotCreatable();
    void failureHalfWayKeepsEarlierWrites_data();
    void failureHalfWayKeepsEarlierWrites();
    void failedProtectionSkipsTheWrite();
    void otherAccountSeesNothing();
    void readParams_data();
    void readParams();
    void missingParamsLeavesFields();
    void xorKeySetting();
    void storedTimeOfDay_data();
    void storedTimeOfDay();
    void logOffTimeBadValue_data();
    void logOffTimeBadValue();
    void setAndRemoveLogOffTime();
    void enforcementPaths();

private:
    std::optional<test::TestEnv> m_env;
};

void TestProtectedKey::firstExitCreatesProtectedKey()
{
    reg::RegKey probe;
    // The fresh environment has no protected key yet, and 2 is the result tryOpen gives for it
    // here.
    QCOMPARE(reg::RegKey::tryOpen(reg::Root::ClassesRoot, ProtectedKeyPath, reg::KEY_READ, probe), 2);
    // Because the key is missing, protectKey runs before any value is written.
    writeLogOffParams(QStringLiteral("secret"), 30, protectKey);

    // Exactly [owner, SYSTEM]; nothing from CLSID comes back.
    const reg::SecurityDescriptor key = securityOf(ProtectedKeyPath);
    // The owner must be the current token's default owner, and the ACL revision is checked as
    // well.
    QCOMPARE(key.owner, ident::currentToken().defaultOwner);
    QCOMPARE(key.dacl, protectedDacl(key.owner));
    QCOMPARE(key.aclRevision, reg::ACL_REVISION);
    // Params, created afterwards, inherits both entries.
    const QList<reg::Ace> params = securityOf(ParamsKeyPath).dacl;
    QCOMPARE(params.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(params.at(i).sid, key.dacl.at(i).sid);
        QCOMPARE(params.at(i).mask, reg::KEY_ALL_ACCESS);
        // Same SIDs in the same order as the key's list, each with full access and marked
        // inherited.
        QVERIFY(params.at(i).flags & reg::INHERITED_ACE);
    }

    // The stored text is the XOR-encoded UTF-8 password plus its zero byte. The countdown is
    // stored encoded too, as the hex text checked next.
    QCOMPARE(valueOf(ParamsKeyPath, StopPasswordValue), (reg::Value{reg::REG_SZ, sz(XorEncode(Key, "secret"))}));
    QCOMPARE(valueOf(ParamsKeyPath, CountdownValue), (reg::Value{reg::REG_SZ, sz("425f")}));
    QString password;
    int countdown = 0;
    readLogOffParams(password, countdown);
    QCOMPARE(password, QStringLiteral("secret"));
    QCOMPARE(countdown, 30);
}

void TestProtectedKey::existingKeyKeepsItsAccessList()
{
    reg::RegKey::create(reg::Root::ClassesRoot, ProtectedKeyPath, reg::KEY_ALL_ACCESS).close();
    const reg::SecurityDescriptor before = securityOf(ProtectedKeyPath);
    int calls = 0;
    // The key already exists, so neither write calls the protect callback, and the DACL that
    // create gave the key stays as it was.
    writeLogOffParams(QString(), 99999, [&] { ++calls; });
    // Overwrites the first write; the password's UTF-8 bytes, with ä as C3 A4, are what gets
    // encoded.
    writeLogOffParams(QStringLiteral("K\u00e4se"), 99999, [&] { ++calls; });

    QCOMPARE(calls, 0);
    QCOMPARE(securityOf(ProtectedKeyPath).dacl, before.dacl);
    QCOMPARE(valueOf(ParamsKeyPath, StopPasswordValue),
             (reg::Value{reg::REG_SZ, sz(XorEncode(Key, QByteArray("K\xc3\xa4se")))}));
    QCOMPARE(valueOf(ParamsKeyPath, CountdownValue), (reg::Value{reg::REG_SZ, sz("485649584d")}));

    // An empty password is stored as the empty string and read back as one.
    writeLogOffParams(QString(), 45, [&] { ++calls; });
    QCOMPARE(valueOf(ParamsKeyPath, StopPasswordValue), (reg::Value{reg::REG_SZ, sz({})}));
    // Starting from "old" shows that the read overwrites the field with the empty string rather
    // than skipping it.
    QString password = QStringLiteral("old");
    int countdown = 0;
    readLogOffParams(password, countdown);
    QCOMPARE(password, QString());
    QCOMPARE(countdown, 45);
}

void TestProtectedKey::createProtectedKeyReplacesAccessList()
{
    reg::RegKey key = reg::RegKey::create(reg::Root::ClassesRoot, ProtectedKeyPath, reg::KEY_ALL_ACCESS);
    // A deny entry, an inherited allow entry and a different owner. The check below shows that
    // protectKey replaces both entries but keeps the owner.
    key.setDacl({{reg::ACCESS_DENIED_ACE_TYPE, 0, reg::KEY_SET_VALUE, ident::UsersSid},
                 {reg::ACCESS_ALLOWED_ACE_TYPE, reg::INHERITED_ACE, reg::KEY_READ, ident::EveryoneSid}});
    key.setOwner(ident::lookupSid(QStringLiteral("alice")).value());
    key.close();

    protectKey();
    const reg::SecurityDescriptor sd = securityOf(ProtectedKeyPath);
    QCOMPARE(sd.owner, ident::lookupSid(QStringLiteral("alice")).value()); // the owner is not changed
    QCOMPARE(sd.dacl, protectedDacl(sd.owner));
}

void TestProtectedKey::createProtectedKeyRaisesWhenKeyNotCreatable()
{
    if (!test::isRoot())
        QSKIP("needs root to drop to another account");
    reg::RegKey::create(reg::Root::ClassesRoot, QStringLiteral("CLSID"), reg::KEY_ALL_ACCESS).close();
    // runAs returns the lambda's result from the other account: 0 for the expected exception, 2
    // for any other message, 1 when nothing was thrown.
    const int rc = test::runAs(1000, 1000, [] {
        try {
            protectKey();
        } catch (const ERegistryException &e) {
            return e.message() == QStringLiteral("Failed to create key ") + ProtectedKeyPath ? 0 : 2;
        }
        return 1;
    });
    QCOMPARE(rc, 0);
    reg::RegKey probe;
    // The failed create leaves no key behind.
    QCOMPARE(reg::RegKey::tryOpen(reg::Root::ClassesRoot, ProtectedKeyPath, reg::KEY_READ, probe), 2);
}

void TestProtectedKey::failureHalfWayKeepsEarlierWrites_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("passwordWritten");
    QTest::newRow("before the password") << StopPasswordValue << false;
    QTest::newRow("before the countdown") << CountdownValue << true;
}

void TestProtectedKey::failureHalfWayKeepsEarlierWrites()
{
    QFETCH(QString, failAt);
    QFETCH(bool, passwordWritten);

    // This overload takes a hook called with each value name before that value is written;
    // throwing at a name stops the write there. The call still returns normally, since an escaping
    // exception would fail the test.
    detail::writeLogOffParams(QStringLiteral("pw"), 120, protectKey, [&](const QString &name) {
        if (name == failAt)
            throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    });
    // The key and its protection, Params and the first value stay.
    QCOMPARE(securityOf(ProtectedKeyPath).dacl.size(), 2);
    // The password is written first, so it exists only when the failure comes at the countdown.
    QCOMPARE(valueOf(ParamsKeyPath, StopPasswordValue).has_value(), passwordWritten);
    // Neither row gets as far as storing the countdown.
    QVERIFY(!valueOf(ParamsKeyPath, CountdownValue).has_value());
}

void TestProtectedKey::failedProtectionSkipsTheWrite()
{
    // As when the owner's name cannot be looked up: the key is created and
    // emptied, then the protection fails.
    writeLogOffParams(QStringLiteral("pw"), 30, [] {
        TNTRegSecurity regSecurity(reg::Root::ClassesRoot, ProtectedKeyPath);
        reg::RegKey::create(reg::Root::ClassesRoot, ProtectedKeyPath, reg::KEY_ALL_ACCESS).close();
        // The write absorbs the ENTException thrown next and stops before creating Params, leaving
        // the emptied list in place.
        regSecurity.AccessList().Clear();
        throw ENTException(1332);
    });
    QVERIFY(securityOf(ProtectedKeyPath).dacl.isEmpty());
    reg::RegKey probe;
    QCOMPARE(reg::RegKey::tryOpen(reg::Root::ClassesRoot, ParamsKeyPath, reg::KEY_READ, probe), 2);
}

void TestProtectedKey::otherAccountSeesNothing()
{
    if (!test::isRoot())
        QSKIP("needs root to drop to another account");
    writeLogOffParams(QStringLiteral("Sup3rSecret"), 600, protectKey);
    QVERIFY(writeLogOffTime(QStringLiteral("alice"), QTime(18, 0), protectKey));
    QVERIFY(writeLogOffTime(QStringLiteral("bob"), QTime(21, 30), protectKey));
    const QByteArray encoded = XorEncode(Key, "Sup3rSecret");
    const QString hiveDir = m_env->root() + QStringLiteral("/var/lib/vespera");

    // Exit codes: 1 the time lookup opened the key, 2 the params read changed the fields, 3 the
    // delete claimed success, 4 a readable file holds a secret, 5 no readable file was found.
    const int rc = test::runAs(65534, 65534, [&] {
        // Through the program: the key counts as missing.
        if (readLogOffTime(QStringLiteral("alice")).keyOpened)
            return 1;
        QString password = QStringLiteral("unchanged");
        int countdown = 7;
        readLogOffParams(password, countdown);
        if (password != QStringLiteral("unchanged") || countdown != 7)
            return 2;
        if (deleteLogOffTime(QStringLiteral("bob")))
            return 3;
        // Must neither throw nor change what is stored; this is checked after runAs returns.
        writeLogOffParams(QStringLiteral("hijack"), 31, protectKey); // silently nothing
        // Around it: no readable file of the store holds the secrets.
        int readable = 0;
        QDirIterator it(hiveDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++readable;
            const QByteArray bytes = f.readAll();
            // Looks for the encoded password, both names in UTF-8, and "alice" as two-byte
            // little-endian characters.
            if (bytes.contains(encoded) || bytes.contains("alice") || bytes.contains("bob")
                || bytes.contains(QByteArray("a\0l\0i\0c\0e", 9)))
                return 4;
        }
        return readable > 0 ? 0 : 5; // the machine hive's public file at least

    });
    QCOMPARE(rc, 0);
    QString password;
    int countdown = 0;
    // Back in the test's own account the stored params are intact, so the other account's write
    // changed nothing.
    readLogOffParams(password, countdown);
    QCOMPARE(password, QStringLiteral("Sup3rSecret"));
    QCOMPARE(countdown, 600);
    // bob's time survived the other account's delete.
    QVERIFY(readLogOffTime(QStringLiteral("bob")).serial.has_value());
}

void TestProtectedKey::readParams_data()
{
    QTest::addColumn<std::uint32_t>("pwdType");
    QTest::addColumn<QByteArray>("pwdData");
    QTest::addColumn<std::uint32_t>("cdType");
    QTest::addColumn<QByteArray>("cdData");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("countdown");
    QTest::addColumn<QString>("error");

    // Both values are stored XOR-encoded. Each row sets the type and bytes directly, and REG_NONE
    // means that value is not written at all.
    const QByteArray pw = sz(XorEncode(Key, "pw"));
    QTest::newRow("both") << reg::REG_SZ << pw << reg::REG_SZ << sz(XorEncode(Key, "300")) << "pw" << 300
                          << QString();
    QTest::newRow("expand sz accepted") << reg::REG_EXPAND_SZ << pw << reg::REG_EXPAND_SZ
                                        << sz(XorEncode(Key, "31")) << "pw" << 31 << QString();
    // An empty countdown raises after the password has been set, so the password reads "pw" while
    // the countdown keeps its sentinel 77.
    QTest::newRow("empty countdown") << reg::REG_SZ << pw << reg::REG_SZ << sz({}) << "pw" << 77
                                     << "'' is not a valid integer value";
    QTest::newRow("missing countdown") << reg::REG_SZ << pw << reg::REG_NONE << QByteArray() << "pw" << 77
                                       << "'' is not a valid integer value";
    QTest::newRow("countdown not a number") << reg::REG_SZ << pw << reg::REG_SZ << sz(XorEncode(Key, "3x"))
                                            << "pw" << 77 << "'3x' is not a valid integer value";
    QTest::newRow("countdown with blank") << reg::REG_SZ << pw << reg::REG_SZ << sz(XorEncode(Key, "30 "))
                                          << "pw" << 77 << "'30 ' is not a valid integer value";
    // Bytes of the wrong type with no terminator; the read raises ERegistryException with the
    // message exactly as given.
    QTest::newRow("countdown binary") << reg::REG_SZ << pw << reg::REG_BINARY << QByteArray("425f") << "pw" << 77
                                      << "Invalid data type for 'LogOffPwd'";
    // A binary password raises before either field changes, so "keep" and 77 stay.
    QTest::newRow("password binary") << reg::REG_BINARY << QByteArray("00") << reg::REG_SZ
                                     << sz(XorEncode(Key, "300")) << "keep" << 77
                                     << "Invalid data type for 'LogOffValue'";
    // A missing password reads as empty with no error, unlike a missing countdown.
    QTest::newRow("missing password") << reg::REG_NONE << QByteArray() << reg::REG_SZ << sz(XorEncode(Key, "40"))
                                      << "" << 40 << QString();
}

void TestProtectedKey::readParams()
{
    QFETCH(std::uint32_t, pwdType);
    QFETCH(QByteArray, pwdData);
    QFETCH(std::uint32_t, cdType);
    QFETCH(QByteArray, cdData);
    QFETCH(QString, password);
    QFETCH(int, countdown);
    QFETCH(QString, error);

    reg::RegKey::create(reg::Root::ClassesRoot, ParamsKeyPath, reg::KEY_ALL_ACCESS).close();
    if (pwdType != reg::REG_NONE)
        putValue(ParamsKeyPath, StopPasswordValue, pwdType, pwdData);
    if (cdType != reg::REG_NONE)
        putValue(ParamsKeyPath, CountdownValue, cdType, cdData);

    // Sentinels that show which fields the read overwrote before any exception.
    QString gotPassword = QStringLiteral("keep");
    int gotCountdown = 77;
    try {
        readLogOffParams(gotPassword, gotCountdown);
        // Reached only when the read did not throw, so a row that expects an error text fails
        // here.
        QVERIFY2(error.isEmpty(), "no error raised");
    } catch (const ERegistryException &e) {
        QCOMPARE(e.message(), error);
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), error);
    }
    QCOMPARE(gotPassword, password);
    QCOMPARE(gotCountdown, countdown);
}

void TestProtectedKey::missingParamsLeavesFields()
{
    // The main key alone, without Params.
    reg::RegKey::create(reg::Root::ClassesRoot, ProtectedKeyPath, reg::KEY_ALL_ACCESS).close();
    QString password = QStringLiteral("design");
    int countdown = 30;
    // Without Params both fields keep their prior values and nothing is raised.
    readLogOffParams(password, countdown);
    QCOMPARE(password, QStringLiteral("design"));
    QCOMPARE(countdown, 30);
}

void TestProtectedKey::xorKeySetting()
{
    // With the machine setting unset, the default key is used.
    QCOMPARE(paramsXorKey(), Key);
    {
        TRegistry machine;
        machine.SetRootKey(MachineSettingsRoot);
        QVERIFY(machine.OpenKey(MachineSettingsKeyPath, true));
        // An empty string counts as unset.
        machine.WriteString(ParamsXorKeyValue, QString());
        QCOMPARE(paramsXorKey(), Key); // empty means unset
        machine.WriteString(ParamsXorKeyValue, QStringLiteral("k3y"));
    }
    QCOMPARE(paramsXorKey(), QByteArray("k3y"));
    writeLogOffParams(QStringLiteral("pw"), 30, protectKey);
    QCOMPARE(valueOf(ParamsKeyPath, StopPasswordValue), (reg::Value{reg::REG_SZ, sz(XorEncode("k3y", "pw"))}));
    QString password;
    int countdown = 0;
    readLogOffParams(password, countdown);
    QCOMPARE(password, QStringLiteral("pw"));
    QCOMPARE(countdown, 30);

    // A setting of the wrong type is not replaced by a guess: the read
    // raises, and the exit-time write leaves what is stored.
    const auto setXorKey = [](const reg::Value &value) {
        reg::RegKey::create(MachineSettingsRoot, MachineSettingsKeyPath, reg::KEY_ALL_ACCESS)
            .setValue(ParamsXorKeyValue, value);
    };
    // A four-byte DWORD where a string is expected.
    setXorKey(reg::Value{reg::REG_DWORD, QByteArray(4, '\1')});
    try {
        (void)paramsXorKey();
        QFAIL("no error raised");
    } catch (const ERegistryException &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid data type for 'ParamsXorKey'"));
    }
    // With the key setting unreadable, the write stores nothing new, so the password encoded under
    // "k3y" remains.
    writeLogOffParams(QStringLiteral("other"), 45, protectKey);
    QCOMPARE(valueOf(ParamsKeyPath, StopPasswordValue), (reg::Value{reg::REG_SZ, sz(XorEncode("k3y", "pw"))}));
    // Restores a valid setting so the account check below reads "k3y".
    setXorKey(reg::Value{reg::REG_SZ, sz("k3y")});

    if (test::isRoot()) {
        // Readable by every account, changeable only by administrators.
        const int rc = test::runAs(1000, 1000, [] {
            TRegistry r;
            r.SetRootKey(MachineSettingsRoot);
            // Account 1000 must read the setting through paramsXorKey, yet OpenKey on the same key
            // must fail for it.
            return paramsXorKey() == "k3y" && !r.OpenKey(MachineSettingsKeyPath, false) ? 0 : 1;
        });
        QCOMPARE(rc, 0);
    }
}

void TestProtectedKey::storedTimeOfDay_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QTime>("time");
    // Only the fraction of a day counts, whatever the whole days in front: 0.75 × 24 = 18 gives
    // 18:00, and 45000.8125 gives 19.5 hours, 19:30.
    QTest::newRow("0.75") << 0.75 << QTime(18, 0);
    QTest::newRow("1.75") << 1.75 << QTime(18, 0);
    QTest::newRow("37425.75") << 37425.75 << QTime(18, 0);
    QTest::newRow("2958465.75") << 2958465.75 << QTime(18, 0);
    // -2.75 is taken as 2.75, so it also gives 18:00.
    QTest::newRow("negative takes absolute") << -2.75 << QTime(18, 0);
    QTest::newRow("zero is midnight") << 0.0 << QTime(0, 0);
    QTest::newRow("19:30") << 45000.8125 << QTime(19, 30);
    // Just under one day rounds up to 24:00, which wraps to 00:00 rather than giving 23:59.
    QTest::newRow("rounds up to midnight") << 1.0 - 1e-10 << QTime(0, 0);
}

void TestProtectedKey::storedTimeOfDay()
{
    QFETCH(double, serial);
    QFETCH(QTime, time);

    // Written in lower case and read in upper case.
    putValue(ProtectedKeyPath, QStringLiteral("alice"), reg::REG_BINARY, le(serial));
    const LogOffTimeLookup got = readLogOffTime(QStringLiteral("ALICE")); // names match regardless of case
    QVERIFY(got.keyOpened);
    QVERIFY(got.serial.has_value());
    QCOMPARE(logOffTimeOfDay(*got.serial), time);
}

void TestProtectedKey::logOffTimeBadValue_data()
{
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<QByteArray>("data");
    // Only REG_BINARY of exactly eight bytes is accepted; each row breaks one of these rules, and
    // the read must throw.
    QTest::newRow("string") << reg::REG_SZ << sz("18:00");
    QTest::newRow("dword") << reg::REG_DWORD << QByteArray(4, '\0');
    QTest::newRow("7 bytes") << reg::REG_BINARY << le(0.75).left(7);
    QTest::newRow("9 bytes") << reg::REG_BINARY << le(0.75) + '\0';
}

void TestProtectedKey::logOffTimeBadValue()
{
    QFETCH(std::uint32_t, type);
    QFETCH(QByteArray, data);
    putValue(ProtectedKeyPath, QStringLiteral("alice"), type, data);
    QVERIFY_THROWS_EXCEPTION(ERegistryException, (void)readLogOffTime(QStringLiteral("alice")));
}

void TestProtectedKey::setAndRemoveLogOffTime()
{
    // Before the key exists nothing is found and nothing removed.
    QVERIFY(!readLogOffTime(QStringLiteral("alice")).keyOpened);
    // keyOpened false tells a missing key apart from a missing value, and a delete on a missing
    // key reports false.
    QVERIFY(!deleteLogOffTime(QStringLiteral("alice")));

    // Set on a missing key creates it protected.
    QVERIFY(writeLogOffTime(QStringLiteral("alice"), QTime(19, 30), protectKey));
    // The write created the key through protectKey, so it carries the two protected entries.
    QCOMPARE(securityOf(ProtectedKeyPath).dacl.size(), 2);
    // 19:30 is stored as 19.5 / 24 = 0.8125 of a day.
    QCOMPARE(valueOf(ProtectedKeyPath, QStringLiteral("alice")), (reg::Value{reg::REG_BINARY, le(19.5 / 24)}));
    QCOMPARE(logOffTimeOfDay(*readLogOffTime(QStringLiteral("alice")).serial), QTime(19, 30));

    // The key exists but bob has no value, so keyOpened is true with no serial.
    const LogOffTimeLookup none = readLogOffTime(QStringLiteral("bob"));
    QVERIFY(none.keyOpened);
    QVERIFY(!none.serial.has_value());

    // The delete matches the name regardless of case and reports true only when it removed a
    // value.
    QVERIFY(deleteLogOffTime(QStringLiteral("Alice")));
    QVERIFY(!valueOf(ProtectedKeyPath, QStringLiteral("alice")).has_value());
    QVERIFY(!deleteLogOffTime(QStringLiteral("alice")));
}

void TestProtectedKey::enforcementPaths()
{
    // The directory prefix is joined as given, which is why this call passes it with a trailing
    // separator.
    const EnforcementExecutables exe = enforcementExecutables(QStringLiteral("/opt/vespera/bin/"));
    QCOMPARE(exe.service, QStringLiteral("/opt/vespera/bin/VesperaSvc.exe"));
    QCOMPARE(exe.counter, QStringLiteral("/opt/vespera/bin/Counter.exe"));
    QCOMPARE(ParamsKeyPath, QStringLiteral("CLSID\\{7F3C91A2-4B6E-4D08-9C5A-2E81B0D46F37}\\Params"));
}

// No GUI is needed; the tests use only the registry and files.
QTEST_GUILESS_MAIN(TestProtectedKey)
#include "tst_ProtectedKey.moc"
