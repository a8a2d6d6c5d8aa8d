// The command-line tool, run as a separate program on a temporary store.

#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnv.h"

#include <QProcess>
#include <QTest>

#include <optional>
#include <unistd.h>

using namespace vespera::reg;
using vespera::test::TestEnv;

namespace {

// Outcome of one tool run. code stays -1 when the run timed out or the process did not exit
// normally, so a crash never compares equal to 0 or 1.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Starts the tool at the build-time path VESPERAREG_PATH, passing each entry of args as a separate
// argument, and blocks for up to 60 s. On timeout it returns a default Result with code -1 and
// empty output. The child inherits this process's environment, so the VESPERA_ROOT and
// XDG_CONFIG_HOME set by TestEnv point it at the same temporary store that the test reads through
// RegKey.
Result runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VESPERAREG_PATH), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Key path in the short HKLM form that the tool parses. The test opens the same key directly
// through RegKey::open with Root::LocalMachine and the part after the root.
const QString Key = QStringLiteral("HKLM\\Software\\Quillon Software\\Vespera");

} // namespace

class VesperaRegTest : public QObject {
    Q_OBJECT

private slots:
    // Every case starts on a new TestEnv before resetCaches runs, so nothing stored in an earlier
    // case's store is reused. Calling emplace on an engaged optional first destroys the old
    // environment.
    void init()
    {
        m_env.emplace();
        resetCaches();
    }
    // Destroying the TestEnv puts back VESPERA_ROOT and XDG_CONFIG_HOME for whatever runs next.
    void cleanup() { m_env.reset(); }

    void addStoresTypedData_data();
    void addStoresTypedData();
    void queryListsValuesAndSubkeys();
    void deleteValueAndKey();
    void aclNamesAccounts();
    void exportCarriesEverything();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void refusedForOtherAccount();

private:
    // Held in an optional so that each case can build its own environment in init and tear it down
    // in cleanup.
    std::optional<TestEnv> m_env;
};

// Each row gives the type and data as typed on the command line, then the type and raw bytes
// expected in the store, and the text that query prints back. Strings are stored as UTF-8 plus one
// NUL. In the first row the en dash takes three bytes, so 28 characters become 30 bytes plus the
// NUL, giving 31.
void VesperaRegTest::addStoresTypedData_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<uint>("storedType");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sz") << "REG_SZ" << "Zeit ist um – bitte abmelden" << uint(REG_SZ)
                        << QByteArray("Zeit ist um \xe2\x80\x93 bitte abmelden\0", 31)
                        << "Zeit ist um – bitte abmelden";
    // An empty string is still stored as its terminating NUL: one byte, not zero.
    QTest::newRow("empty sz") << "REG_SZ" << "" << uint(REG_SZ) << QByteArray("\0", 1) << "";
    // The type name is matched without regard to case.
    QTest::newRow("expand sz") << "reg_expand_sz" << "%HOME%" << uint(REG_EXPAND_SZ) << QByteArray("%HOME%\0", 7)
                               << "%HOME%";
    // The literal backslash-zero on the command line separates items. The stored form is one, NUL,
    // two, NUL and a final NUL: 3+1+3+1+1 = 9 bytes. Query prints the same notation back.
    QTest::newRow("multi sz") << "REG_MULTI_SZ" << "one\\0two" << uint(REG_MULTI_SZ)
                              << QByteArray("one\0two\0\0", 9) << "one\\0two";
    // 4294967295 is the largest value that fits in 32 bits and is stored little-endian as four
    // 0xff bytes. Query always shows a DWORD as 0x followed by eight lowercase hex digits.
    QTest::newRow("dword decimal") << "REG_DWORD" << "4294967295" << uint(REG_DWORD) << QByteArray("\xff\xff\xff\xff", 4)
                                   << "0xffffffff";
    // Hex input is accepted too: 0x1E is stored little-endian as 1e 00 00 00 and shown as
    // 0x0000001e.
    QTest::newRow("dword hex") << "REG_DWORD" << "0x1E" << uint(REG_DWORD) << QByteArray("\x1e\0\0\0", 4)
                               << "0x0000001e";
    // Hex digits of either case pair up into bytes, and query prints them back in upper case.
    QTest::newRow("binary") << "REG_BINARY" << "00e8ff3F" << uint(REG_BINARY) << QByteArray("\0\xe8\xff\x3f", 4)
                            << "00E8FF3F";
    // Unlike an empty string, empty binary data stores zero bytes.
    QTest::newRow("empty binary") << "REG_BINARY" << "" << uint(REG_BINARY) << QByteArray() << "";
}

void VesperaRegTest::addStoresTypedData()
{
    QFETCH(QString, type);
    QFETCH(QString, data);
    QFETCH(uint, storedType);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    // stderr is compared before the exit code, so a failing run reports the tool's message in the
    // comparison output.
    const Result r = runTool({QStringLiteral("add"), Key, QStringLiteral("--value"), QStringLiteral("LogoffText_Text"),
                              QStringLiteral("--type"), type, QStringLiteral("--data"), data});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // The stored type and bytes are read through RegKey rather than through the tool, so they are
    // checked independently of the tool's own printing.
    const auto v = RegKey::open(Root::LocalMachine, QStringLiteral("Software\\Quillon Software\\Vespera"), KEY_READ)
                       .value(QStringLiteral("LogoffText_Text"));
    QVERIFY(v);
    QCOMPARE(v->type, storedType);
    QCOMPARE(v->data, stored);

    // The value name is given in lower case, yet the output shows the stored spelling, so name
    // lookup ignores case. Each value line is four spaces, name, four spaces, type, four spaces,
    // data.
    const Result q = runTool({QStringLiteral("query"), Key, QStringLiteral("--value"), QStringLiteral("logofftext_text")});
    QCOMPARE(q.code, 0);
    QCOMPARE(q.out, QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Quillon Software\\Vespera\n    LogoffText_Text    %1    %2\n")
                        .arg(typeName(storedType), shown));
}

void VesperaRegTest::queryListsValuesAndSubkeys()
{
    // The key goes under CurrentUser to check a second root and the long root name in the output.
    RegKey k = RegKey::create(Root::CurrentUser, QStringLiteral("Software\\Q"), KEY_ALL_ACCESS);
    // A value with an empty name is listed as (Default).
    k.setValue(QString(), {REG_SZ, QByteArray("def\0", 4)});
    k.setValue(QStringLiteral("Bin"), {REG_BINARY, QByteArray("\x01\x02", 2)});
    (void)RegKey::create(Root::CurrentUser, QStringLiteral("Software\\Q\\Sub B"), KEY_ALL_ACCESS);
    (void)RegKey::create(Root::CurrentUser, QStringLiteral("Software\\Q\\sub a"), KEY_ALL_ACCESS);
    // Both the long root name and the path are given entirely in lower case. The output still uses
    // the stored case.
    const Result r = runTool({QStringLiteral("query"), QStringLiteral("hkey_current_user\\software\\q")});
    QCOMPARE(r.code, 0);
    // Values come first, then a blank line, then each subkey as a full path. "sub a" is listed
    // before "Sub B", although 'S' sorts before 's' in ASCII, so subkeys are ordered without
    // regard to case.
    QCOMPARE(r.out, QStringLiteral("HKEY_CURRENT_USER\\Software\\Q\n"
                                   "    (Default)    REG_SZ    def\n"
                                   "    Bin    REG_BINARY    0102\n"
                                   "\n"
                                   "HKEY_CURRENT_USER\\Software\\Q\\sub a\n"
                                   "HKEY_CURRENT_USER\\Software\\Q\\Sub B\n"));
}

void VesperaRegTest::deleteValueAndKey()
{
    // HKCR is the short form of the ClassesRoot root.
    RegKey::create(Root::ClassesRoot, QStringLiteral("CLSID\\{A}\\Params"), KEY_ALL_ACCESS)
        .setValue(QStringLiteral("LogOffPwd"), {REG_SZ, "x"});
    QCOMPARE(runTool({QStringLiteral("delete"), QStringLiteral("HKCR\\CLSID\\{A}\\Params"), QStringLiteral("--value"),
                      QStringLiteral("logoffpwd")}).code, 0);
    // Deleting only the value leaves the key in place with no values.
    QVERIFY(RegKey::open(Root::ClassesRoot, QStringLiteral("CLSID\\{A}\\Params"), KEY_READ).valueNames().isEmpty());

    // A key that still has a subkey is not deleted recursively: the tool exits with 1 and prints a
    // message.
    const Result withSubkeys = runTool({QStringLiteral("delete"), QStringLiteral("HKCR\\CLSID\\{A}")});
    QCOMPARE(withSubkeys.code, 1);
    QVERIFY(!withSubkeys.err.isEmpty());
    // Deleting bottom-up works: first the child, then the now-empty parent.
    QCOMPARE(runTool({QStringLiteral("delete"), QStringLiteral("HKCR\\CLSID\\{A}\\Params")}).code, 0);
    QCOMPARE(runTool({QStringLiteral("delete"), QStringLiteral("HKCR\\CLSID\\{A}")}).code, 0);
    RegKey gone;
    // Code 2 is the same result that badInputChangesNothing expects for a key that was never
    // created.
    QCOMPARE(RegKey::tryOpen(Root::ClassesRoot, QStringLiteral("CLSID\\{A}"), KEY_READ, gone), 2);
}

void VesperaRegTest::aclNamesAccounts()
{
    RegKey k = RegKey::create(Root::LocalMachine, QStringLiteral("Software\\Acl"), KEY_ALL_ACCESS);
    // alice comes from the passwd file that TestEnv writes. value() requires the lookup to have
    // succeeded.
    const QString alice = vespera::ident::lookupSid(QStringLiteral("alice")).value();
    // Flags 0x03 print as OI|CI and flags 0 as "-". KEY_ALL_ACCESS prints as 0x000f003f and
    // KEY_SET_VALUE as 0x00000002. The account prefix TESTHOST is the upper-cased hostname from
    // TestEnv. The owner is not set here, so the expected Administrators owner is the one a new
    // key gets. "Allow" plus two spaces and "Deny" plus three both fill seven columns.
    k.setDacl({{ACCESS_ALLOWED_ACE_TYPE, 0x03, KEY_ALL_ACCESS, alice},
               {ACCESS_DENIED_ACE_TYPE, 0, KEY_SET_VALUE, vespera::ident::EveryoneSid}});
    const Result r = runTool({QStringLiteral("acl"), QStringLiteral("HKLM\\Software\\Acl")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Acl\n"
                                   "Owner: BUILTIN\\Administrators (S-1-5-32-544)\n"
                                   "    Allow  0x000f003f  OI|CI  TESTHOST\\alice (%1)\n"
                                   "    Deny   0x00000002  -  Everyone (S-1-1-0)\n")
                        .arg(alice));
}

void VesperaRegTest::exportCarriesEverything()
{
    RegKey k = RegKey::create(Root::LocalMachine, QStringLiteral("Software\\Ex"), KEY_ALL_ACCESS);
    // The name contains a quote and a backslash to test escaping. The type 0x1234 has no name, so
    // export writes it as REG_0x1234.
    k.setValue(QStringLiteral("quote\"back\\slash"), {0x1234, QByteArray("\0\x01", 2)});
    k.setDacl({{ACCESS_ALLOWED_ACE_TYPE, 0x02, KEY_ALL_ACCESS, vespera::ident::SystemSid}});
    // Kid is created after the parent's DACL is set. In the export it carries the same allow
    // entry, but with flags 0x12 instead of 0x02.
    RegKey::create(Root::LocalMachine, QStringLiteral("Software\\Ex\\Kid"), KEY_ALL_ACCESS)
        .setValue(QString(), {REG_SZ, QByteArray("a\0", 2)});
    // Export output: a header line, then one bracketed section per key in stored case, parent
    // before child. Each section holds the owner SID, the ACEs and the values, and ends with a
    // blank line. Value names are quoted with backslash escapes. Data is plain hex including the
    // string NUL, so "a" becomes 6100.
    const Result r = runTool({QStringLiteral("export"), QStringLiteral("HKLM\\software\\ex")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("VESPERAREG EXPORT 1\n\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\Ex]\n"
                                   "owner S-1-5-32-544\n"
                                   "ace allow 0x02 0x000f003f S-1-5-18\n"
                                   "value \"quote\\\"back\\\\slash\" REG_0x1234 0001\n"
                                   "\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\Ex\\Kid]\n"
                                   "owner S-1-5-32-544\n"
                                   "ace allow 0x12 0x000f003f S-1-5-18\n"
                                   "value \"\" REG_SZ 6100\n"
                                   "\n"));
}

// Every row must make the tool exit with 1, print nothing on stdout, write an error starting
// "vesperareg: ", and leave HKLM\Software\New uncreated.
void VesperaRegTest::badInputChangesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    const QString v = QStringLiteral("--value");
    const QString t = QStringLiteral("--type");
    const QString d = QStringLiteral("--data");
    const QString add = QStringLiteral("add");
    const QString key = QStringLiteral("HKLM\\Software\\New");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("copy"), key};
    QTest::newRow("unknown root") << QStringList{add, QStringLiteral("HKXX\\Software\\New"), v, QStringLiteral("a"), t,
                                                 QStringLiteral("REG_SZ"), d, QStringLiteral("x")};
    // The root must be followed by a backslash. HKLMSoftware is not read as HKLM plus Software.
    QTest::newRow("root without separator") << QStringList{add, QStringLiteral("HKLMSoftware"), v, QStringLiteral("a"),
                                                           t, QStringLiteral("REG_SZ"), d, QStringLiteral("x")};
    // The doubled backslash makes an empty path component, which is rejected rather than
    // collapsed.
    QTest::newRow("empty key name") << QStringList{add, QStringLiteral("HKLM\\Software\\\\New"), v, QStringLiteral("a"),
                                                   t, QStringLiteral("REG_SZ"), d, QStringLiteral("x")};
    QTest::newRow("bad type") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_TEXT"), d,
                                             QStringLiteral("x")};
    // Three hex digits cannot form whole bytes.
    QTest::newRow("odd hex") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_BINARY"), d,
                                            QStringLiteral("abc")};
    QTest::newRow("not hex") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_BINARY"), d,
                                            QStringLiteral("zz")};
    // A sign is rejected, even though a general number parser would accept "+1".
    QTest::newRow("signed hex") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_BINARY"), d,
                                               QStringLiteral("+1")};
    // 4294967296 is one more than the 4294967295 that the "dword decimal" row accepts.
    QTest::newRow("dword too big") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_DWORD"), d,
                                                  QStringLiteral("4294967296")};
    QTest::newRow("dword negative") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_DWORD"), d,
                                                   QStringLiteral("-1")};
    QTest::newRow("dword text") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_DWORD"), d,
                                               QStringLiteral("12abc")};
    QTest::newRow("add without data") << QStringList{add, key, v, QStringLiteral("a"), t, QStringLiteral("REG_SZ")};
    // --value is given as the last argument with no name after it.
    QTest::newRow("option without argument") << QStringList{add, key, v};
    QTest::newRow("missing key") << QStringList{QStringLiteral("query"), key};
    QTest::newRow("missing value") << QStringList{QStringLiteral("query"), QStringLiteral("HKLM\\Software"), v,
                                                  QStringLiteral("nothing")};
    QTest::newRow("delete missing value") << QStringList{QStringLiteral("delete"), QStringLiteral("HKLM\\Software"), v,
                                                         QStringLiteral("nothing")};
    QTest::newRow("delete root") << QStringList{QStringLiteral("delete"), QStringLiteral("HKLM")};
    QTest::newRow("delete predefined") << QStringList{QStringLiteral("delete"), QStringLiteral("HKLM\\Software")};
}

// Besides the exit code and stderr, the test checks that HKLM\Software still has Classes as its
// only subkey. A misparsed path that created some other key under Software would fail here as
// well.
void VesperaRegTest::badInputChangesNothing()
{
    QFETCH(QStringList, args);
    const Result r = runTool(args);
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.startsWith(QLatin1String("vesperareg: ")));
    RegKey k;
    QCOMPARE(RegKey::tryOpen(Root::LocalMachine, QStringLiteral("Software\\New"), KEY_READ, k), 2);
    QCOMPARE(RegKey::open(Root::LocalMachine, QStringLiteral("Software"), KEY_READ).subKeyNames(), QStringList{QStringLiteral("Classes")});
}

void VesperaRegTest::refusedForOtherAccount()
{
    // runAs has to call setuid to another account, which only root can do.
    if (!vespera::test::isRoot())
        QSKIP("dropping to another account needs root");
    RegKey k = RegKey::create(Root::LocalMachine, QStringLiteral("Software\\Locked"), KEY_ALL_ACCESS);
    k.setValue(QStringLiteral("secret"), {REG_SZ, "hidden"});
    // The DACL grants access only to SystemSid, so the unprivileged account gets nothing.
    k.setDacl({{ACCESS_ALLOWED_ACE_TYPE, 0x03, KEY_ALL_ACCESS, vespera::ident::SystemSid}});
    // 65534 is the "nobody" entry in TestEnv's default accounts. The lambda runs in a forked
    // child, so its checks can only report back through its exit code. 1 means the query check
    // failed, 2 means the add check failed and 0 means both were refused. Other codes come from
    // runAs itself.
    const int rc = vespera::test::runAs(65534, 65534, [] {
        const Result q = runTool({QStringLiteral("query"), QStringLiteral("HKLM\\Software\\Locked")});
        // The query must fail, say why, and not leak the value's data on stdout.
        if (q.code != 1 || !q.err.contains(QLatin1String("Access is denied.")) || q.out.contains(QLatin1String("hidden")))
            return 1;
        const Result a = runTool({QStringLiteral("add"), QStringLiteral("HKLM\\Software\\Locked"), QStringLiteral("--value"),
                                  QStringLiteral("x"), QStringLiteral("--type"), QStringLiteral("REG_SZ"),
                                  QStringLiteral("--data"), QStringLiteral("y")});
        if (a.code != 1 || !a.err.contains(QLatin1String("Access is denied.")))
            return 2;
        return 0;
    });
    QCOMPARE(rc, 0);
    // Back in the parent, "secret" is still the only value, so the refused add wrote nothing.
    QCOMPARE(RegKey::open(Root::LocalMachine, QStringLiteral("Software\\Locked"), KEY_READ).valueNames(),
             QStringList{QStringLiteral("secret")});
}

QTEST_GUILESS_MAIN(VesperaRegTest)
#include "tst_vesperareg.moc"
