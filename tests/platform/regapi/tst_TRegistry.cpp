/*
 * Exercises TRegistry, a cursor-style registry object: SetRootKey picks a hive, OpenKey,
 * OpenKeyReadOnly and CloseKey move a current key, and the Read and Write methods act on values
 * under that key. Values are seeded and checked byte for byte through reg::RegKey, pinning down
 * each stored encoding: UTF-8 with a NUL for strings, a little-endian DWORD for integers and eight
 * little-endian bytes of REG_BINARY for floats. Other tests cover how paths resolve relative to or
 * apart from the current key, and which failures throw ERegistryException versus returning false
 * or an empty result. The rest show how the requested access limits what an unprivileged account
 * sees.
 */
#include <QTest>

#include "platform/regapi/TRegistry.h"
#include "tests/support/TestEnv.h"

#include <QtEndian>

#include <bit>
#include <optional>

using vespera::ERegistryException;
using vespera::TRegistry;
namespace reg = vespera::reg;

// Lets the data-driven tests use std::uint32_t as a column type for registry value types.
Q_DECLARE_METATYPE(std::uint32_t)

namespace {

const QString TestKey = QStringLiteral("Software\\Quillon Software\\Test");

// Puts a value in place through the store itself, byte-exact.
void putValue(const QString &name, std::uint32_t type, const QByteArray &data)
{
    // create opens the key if it already exists, so repeated seeding within one test works.
    reg::RegKey key = reg::RegKey::create(reg::Root::CurrentUser, TestKey, reg::KEY_ALL_ACCESS);
    key.setValue(name, reg::Value{type, data});
}

std::optional<reg::Value> storedValue(const QString &name)
{
    reg::RegKey key = reg::RegKey::open(reg::Root::CurrentUser, TestKey, reg::KEY_READ);
    // Gives nullopt when the value is absent, which tests use to check presence.
    return key.value(name);
}

// Seeds value `name` (or only the key, for a missing value) from a data row
// and opens the key through a registry object.
void openSeeded(TRegistry &r, const QString &name)
{
    // QFETCH works here because the helper runs inside a data-driven test; each caller's _data
    // must define the present, type and data columns.
    QFETCH(bool, present);
    QFETCH(std::uint32_t, type);
    QFETCH(QByteArray, data);
    if (present)
        putValue(name, type, data);
    else
        reg::RegKey::create(reg::Root::CurrentUser, TestKey, reg::KEY_ALL_ACCESS).close();
    r.SetRootKey(reg::Root::CurrentUser);
    // QVERIFY returns only from this helper, so callers check QTest::currentTestFailed()
    // afterwards.
    QVERIFY(r.OpenKey(TestKey, false));
}

QByteArray le(double d)
{
    QByteArray out(8, '\0');
    // Reinterprets the double's bits and stores them little-endian; 0.75 has bits
    // 0x3FE8000000000000 and gives bytes 00 00 00 00 00 00 e8 3f.
    qToLittleEndian<quint64>(std::bit_cast<quint64>(d), out.data());
    return out;
}

} // namespace

class TestTRegistry : public QObject {
    Q_OBJECT

private slots:
    void init() { m_env.emplace(); }
    void cleanup() { m_env.reset(); }

    void readString_data();
    void readString();
    void writeStringKeepsTerminator();
    void readFloat_data();
    void readFloat();
    void writeFloatIsLittleEndianBinary();
    void integerRoundTrip();
    void relativeAndAbsolutePaths();
    void failedOpenKeepsCurrentKey();
    void createKeyLeavesCurrentKey();
    void writeWithoutKeyFails();
    void valueExistsAndDelete();
    void rootChangeClosesKey();
    void keyExistsNeedsRequestedAccess();
    void createKeyFailureMessage();

private:
    std::optional<vespera::test::TestEnv> m_env;
};

void TestTRegistry::readString_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");

    const QString invalid = QStringLiteral("Invalid data type for 'v'");
    // Terminated and unterminated REG_SZ both read as "abc": the NUL is optional.
    QTest::newRow("sz with zero") << true << reg::REG_SZ << QByteArray("abc", 4) << "abc" << QString();
    QTest::newRow("sz without zero") << true << reg::REG_SZ << QByteArray("abc") << "abc" << QString();
    QTest::newRow("expand sz") << true << reg::REG_EXPAND_SZ << QByteArray("%HOME%", 7) << "%HOME%" << QString();
    QTest::newRow("utf-8") << true << reg::REG_SZ << QByteArray("K\xc3\xa4se", 6) << QStringLiteral("K\u00e4se")
                           << QString();
    // Reading ends at the first NUL, so "ab\0cd" yields "ab".
    QTest::newRow("stops at first zero") << true << reg::REG_SZ << QByteArray("ab\0cd", 6) << "ab" << QString();
    QTest::newRow("zero-length sz") << true << reg::REG_SZ << QByteArray() << "" << QString();
    // A missing value reads as an empty string without error, unlike ReadFloat below.
    QTest::newRow("missing") << false << reg::REG_NONE << QByteArray() << "" << QString();
    // Types other than REG_SZ and REG_EXPAND_SZ are refused with a message naming the value, even
    // when the bytes would decode.
    QTest::newRow("binary") << true << reg::REG_BINARY << QByteArray("abc") << "" << invalid;
    QTest::newRow("dword") << true << reg::REG_DWORD << QByteArray(4, '\1') << "" << invalid;
    QTest::newRow("multi sz") << true << reg::REG_MULTI_SZ << QByteArray("a\0\0", 3) << "" << invalid;
}

void TestTRegistry::readString()
{
    QFETCH(QString, expected);
    QFETCH(QString, error);

    TRegistry r;
    openSeeded(r, QStringLiteral("v"));
    // openSeeded's own check failed; going on would read from a key that was never opened.
    if (QTest::currentTestFailed())
        return;
    if (error.isEmpty()) {
        QCOMPARE(r.ReadString(QStringLiteral("v")), expected);
    } else {
        try {
            (void)r.ReadString(QStringLiteral("v"));
            QFAIL("no error raised");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.message(), error);
        }
    }
}

void TestTRegistry::writeStringKeepsTerminator()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    QVERIFY(r.OpenKey(TestKey, true));
    r.WriteString(QStringLiteral("s"), QStringLiteral("K\u00e4se"));
    r.WriteString(QStringLiteral("empty"), QString());

    // "Käse" encodes to 5 UTF-8 bytes, and the trailing NUL makes 6.
    QCOMPARE(storedValue(QStringLiteral("s")), (reg::Value{reg::REG_SZ, QByteArray("K\xc3\xa4se", 6)}));
    // An empty string is stored as a lone NUL, not as zero bytes, and reads back empty.
    QCOMPARE(storedValue(QStringLiteral("empty")), (reg::Value{reg::REG_SZ, QByteArray(1, '\0')}));
    QCOMPARE(r.ReadString(QStringLiteral("s")), QStringLiteral("K\u00e4se"));
    QCOMPARE(r.ReadString(QStringLiteral("empty")), QString());
}

void TestTRegistry::readFloat_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("error");

    const QString invalid = QStringLiteral("Invalid data type for 'd'");
    const QString unreadable = QStringLiteral("Failed to get data for 'd'");
    QTest::newRow("8-byte binary") << true << reg::REG_BINARY << le(37425.75) << 37425.75 << QString();
    QTest::newRow("negative") << true << reg::REG_BINARY << le(-1.25) << -1.25 << QString();
    // ReadFloat needs REG_BINARY of exactly 8 bytes; shorter data is reported as the wrong type.
    QTest::newRow("7 bytes") << true << reg::REG_BINARY << le(0.75).left(7) << 0.0 << invalid;
    QTest::newRow("empty binary") << true << reg::REG_BINARY << QByteArray() << 0.0 << invalid;
    // Longer data gets a different message, the one for data that could not be fetched.
    QTest::newRow("9 bytes") << true << reg::REG_BINARY << le(0.75) + '\0' << 0.0 << unreadable;
    // Size alone is not enough: 8 bytes of REG_SZ are still the wrong type.
    QTest::newRow("8-byte sz") << true << reg::REG_SZ << QByteArray("1234567", 8) << 0.0 << invalid;
    QTest::newRow("dword") << true << reg::REG_DWORD << QByteArray(4, '\0') << 0.0 << invalid;
    // Unlike ReadString, a missing value here raises an error.
    QTest::newRow("missing") << false << reg::REG_NONE << QByteArray() << 0.0 << unreadable;
}

void TestTRegistry::readFloat()
{
    QFETCH(double, expected);
    QFETCH(QString, error);

    TRegistry r;
    openSeeded(r, QStringLiteral("d"));
    if (QTest::currentTestFailed())
        return;
    if (error.isEmpty()) {
        QCOMPARE(r.ReadFloat(QStringLiteral("d")), expected);
        // ReadDateTime reads the same 8-byte binary as ReadFloat and returns the same double.
        QCOMPARE(r.ReadDateTime(QStringLiteral("d")), expected);
    } else {
        try {
            (void)r.ReadDateTime(QStringLiteral("d"));
            QFAIL("no error raised");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.message(), error);
        }
    }
}

void TestTRegistry::writeFloatIsLittleEndianBinary()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    QVERIFY(r.OpenKey(TestKey, true));
    r.WriteDateTime(QStringLiteral("d"), 0.75);
    QCOMPARE(storedValue(QStringLiteral("d")),
             (reg::Value{reg::REG_BINARY, QByteArray::fromHex("000000000000e83f")}));
    // GetDataSize reports the stored byte count, 8 here.
    QCOMPARE(r.GetDataSize(QStringLiteral("d")), 8);
    QCOMPARE(r.GetDataType(QStringLiteral("d")), reg::REG_BINARY);
}

void TestTRegistry::integerRoundTrip()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    QVERIFY(r.OpenKey(TestKey, true));
    r.WriteInteger(QStringLiteral("i"), -2);
    // -2 is stored as its 32-bit two's complement 0xFFFFFFFE, written little-endian as fe ff ff
    // ff.
    QCOMPARE(storedValue(QStringLiteral("i")), (reg::Value{reg::REG_DWORD, QByteArray::fromHex("feffffff")}));
    QCOMPARE(r.ReadInteger(QStringLiteral("i")), -2);
    r.WriteString(QStringLiteral("s"), QStringLiteral("1"));
    // ReadInteger refuses REG_SZ even when its text is a number.
    QVERIFY_THROWS_EXCEPTION(ERegistryException, (void)r.ReadInteger(QStringLiteral("s")));
}

void TestTRegistry::relativeAndAbsolutePaths()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    // The true argument lets OpenKey create the key when absent.
    QVERIFY(r.OpenKey(QStringLiteral("Software"), true));
    QCOMPARE(r.CurrentPath(), QStringLiteral("Software"));
    // Relative to the open key.
    QVERIFY(r.OpenKey(QStringLiteral("Quillon Software\\Test"), true));
    QCOMPARE(r.CurrentPath(), TestKey);
    r.WriteString(QStringLiteral("here"), QStringLiteral("x"));
    QVERIFY(storedValue(QStringLiteral("here")).has_value());
    // Absolute from the root, whatever is open.
    QVERIFY(r.OpenKey(QStringLiteral("\\Software"), false));
    QCOMPARE(r.CurrentPath(), QStringLiteral("Software"));
    QVERIFY(r.KeyExists(QStringLiteral("Quillon Software")));
    // KeyExists follows the same rule: "\\Quillon Software" is looked up under the root, where it
    // does not exist.
    QVERIFY(!r.KeyExists(QStringLiteral("\\Quillon Software")));
    QCOMPARE(r.GetKeyNames(), QStringList{QStringLiteral("Quillon Software")});
    r.CloseKey();
    QCOMPARE(r.CurrentPath(), QString());
    QVERIFY(!r.HasCurrentKey());
    // With no key open, a path resolves from the root.
    QVERIFY(r.KeyExists(TestKey));
}

void TestTRegistry::failedOpenKeepsCurrentKey()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    QVERIFY(r.OpenKey(TestKey, true));
    // A failed open returns false rather than throwing, and the previous key stays current and
    // writable.
    QVERIFY(!r.OpenKey(QStringLiteral("\\Software\\Missing"), false));
    QCOMPARE(r.CurrentPath(), TestKey);
    QVERIFY(!r.KeyExists(QStringLiteral("\\Software\\Missing")));
    r.WriteString(QStringLiteral("still"), QStringLiteral("open"));
    QVERIFY(storedValue(QStringLiteral("still")).has_value());
}

void TestTRegistry::createKeyLeavesCurrentKey()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    QVERIFY(r.OpenKey(TestKey, true));
    // CreateKey resolves relative to the open key but does not make the new key current.
    QVERIFY(r.CreateKey(QStringLiteral("Child")));
    QCOMPARE(r.CurrentPath(), TestKey);
    QVERIFY(r.KeyExists(QStringLiteral("\\") + TestKey + QStringLiteral("\\Child")));
    // Creating a key that already exists still returns true.
    QVERIFY(r.CreateKey(QStringLiteral("Child"))); // an existing key is fine
}

void TestTRegistry::writeWithoutKeyFails()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    try {
        // With no key open, writes throw, while the reads and checks below quietly report nothing.
        r.WriteString(QStringLiteral("x"), QStringLiteral("y"));
        QFAIL("no error raised");
    } catch (const ERegistryException &e) {
        QCOMPARE(e.message(), QStringLiteral("Failed to set data for 'x'"));
    }
    QCOMPARE(r.ReadString(QStringLiteral("x")), QString());
    QVERIFY(!r.ValueExists(QStringLiteral("x")));
    // DeleteValue reports a missing key or value by returning false.
    QVERIFY(!r.DeleteValue(QStringLiteral("x")));

    // A key opened for reading refuses writes with the same text.
    reg::RegKey::create(reg::Root::CurrentUser, TestKey, reg::KEY_ALL_ACCESS).close();
    QVERIFY(r.OpenKeyReadOnly(TestKey));
    // OpenKeyReadOnly lowers the object's access to KEY_READ, so later writes fail.
    QCOMPARE(r.Access(), reg::KEY_READ);
    QVERIFY_THROWS_EXCEPTION(ERegistryException, r.WriteString(QStringLiteral("x"), QStringLiteral("y")));
}

void TestTRegistry::valueExistsAndDelete()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    QVERIFY(r.OpenKey(TestKey, true));
    r.WriteString(QStringLiteral("Alice"), QStringLiteral("1"));
    r.WriteString(QStringLiteral("bob"), QStringLiteral("2"));
    QVERIFY(r.ValueExists(QStringLiteral("ALICE"))); // names match regardless of case
    // The listing keeps each name's stored case.
    QCOMPARE(r.GetValueNames(), (QStringList{QStringLiteral("Alice"), QStringLiteral("bob")}));
    QVERIFY(r.DeleteValue(QStringLiteral("alice")));
    QVERIFY(!r.ValueExists(QStringLiteral("Alice")));
    QVERIFY(!r.DeleteValue(QStringLiteral("Alice")));
    // GetDataSize gives -1 for a value that does not exist.
    QCOMPARE(r.GetDataSize(QStringLiteral("Alice")), -1);
}

void TestTRegistry::rootChangeClosesKey()
{
    TRegistry r;
    r.SetRootKey(reg::Root::CurrentUser);
    QVERIFY(r.OpenKey(TestKey, true));
    // Changing the root closes the current key instead of carrying its path into the other hive.
    r.SetRootKey(reg::Root::LocalMachine);
    QVERIFY(!r.HasCurrentKey());
    QVERIFY(!r.KeyExists(TestKey)); // looked up in the other hive now
}

void TestTRegistry::keyExistsNeedsRequestedAccess()
{
    if (!vespera::test::isRoot())
        QSKIP("needs root to drop to another account");
    // Created as root before dropping privileges, so it exists when the child looks.
    reg::RegKey::create(reg::Root::LocalMachine, QStringLiteral("Software\\Shared"), reg::KEY_ALL_ACCESS).close();
    // Ordinary accounts may read the machine hive but not change it.
    const int rc = vespera::test::runAs(1000, 1000, [] {
        TRegistry full;
        full.SetRootKey(reg::Root::LocalMachine);
        // KeyExists and OpenKey depend on the object's requested access, so an object built
        // without one finds nothing here for this account.
        if (full.KeyExists(QStringLiteral("Software\\Shared")) || full.OpenKey(QStringLiteral("Software\\Shared"), false))
            return 1;
        TRegistry read(reg::KEY_READ);
        read.SetRootKey(reg::Root::LocalMachine);
        if (!read.KeyExists(QStringLiteral("Software\\Shared")))
            return 2;
        // OpenKeyReadOnly succeeds on that same object and lowers its access to KEY_READ.
        if (!full.OpenKeyReadOnly(QStringLiteral("Software\\Shared")) || full.Access() != reg::KEY_READ)
            return 3;
        return 0;
    });
    QCOMPARE(rc, 0);
}

void TestTRegistry::createKeyFailureMessage()
{
    if (!vespera::test::isRoot())
        QSKIP("needs root to drop to another account");
    const int rc = vespera::test::runAs(1000, 1000, [] {
        TRegistry r;
        r.SetRootKey(reg::Root::LocalMachine);
        try {
            // Creating under the machine hive is refused for this account and throws rather than
            // returning false.
            r.CreateKey(QStringLiteral("Software\\Nope"));
        } catch (const ERegistryException &e) {
            // The message names the path as given.
            return e.message() == QStringLiteral("Failed to create key Software\\Nope") ? 0 : 2;
        }
        return 1;
    });
    QCOMPARE(rc, 0);
}

QTEST_GUILESS_MAIN(TestTRegistry)
#include "tst_TRegistry.moc"
