// The registry store between processes: another account is kept out through
// the API and through the files, a killed writer leaves a sound store, a
// reader never sees half a value, and forked children use their own
// connections.

#include "platform/core/Paths.h"
#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace vespera::reg;
namespace ident = vespera::ident;
using vespera::test::TestEnv;

namespace {

// Runs the registry store across processes. Root-only tests fork a child that drops to uid 65534
// (Nobody) through runAs. That child must be refused a protected ClassesRoot key both through the
// API and at the private database file, and values not every account may read must never reach the
// public file. Forked writers are killed mid-loop or raced against a reader to show each write
// lands whole in the SQLite files. A child forked from a process with cached connections must work
// through its own.
constexpr uid_t Nobody = 65534;
// Path of the key makeProtectedKey() restricts to its owner and SYSTEM.
const QString Protected = QStringLiteral("CLSID\\{7F3C91A2-4B6E-4D08-9C5A-2E81B0D46F37}");
// Searched for in the database files, so finding it in one shows where a value is stored.
const QByteArray Secret("pw-1f0c7a9e-do-not-leak");

QString machineDb() { return vespera::paths::machineHiveDir() + QStringLiteral("/machine.db"); }
QString privateDb() { return vespera::paths::machineHiveDir() + QStringLiteral("/machine-private.db"); }

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns tryOpen's code, 0 on success, and drops the handle.
int openCode(Root root, const QString &path, std::uint32_t access)
{
    RegKey k;
    return RegKey::tryOpen(root, path, access, k);
}

// Owner and SYSTEM only, as the program protects its configuration key.
void makeProtectedKey()
{
    RegKey k = RegKey::create(Root::ClassesRoot, Protected, KEY_ALL_ACCESS);
    // The owner is read back from the new key, so the first entry names whoever created it.
    k.setDacl({{ACCESS_ALLOWED_ACE_TYPE, 0x03, KEY_ALL_ACCESS, k.security().owner},
               {ACCESS_ALLOWED_ACE_TYPE, 0x03, KEY_ALL_ACCESS, ident::SystemSid}});
    RegKey params = RegKey::create(Root::ClassesRoot, Protected + QStringLiteral("\\Params"), KEY_ALL_ACCESS);
    // The REG_SZ data adds a terminating zero, but Secret is still a substring, so file searches
    // find it.
    params.setValue(QStringLiteral("LogOffValue"), {REG_SZ, Secret + '\0'});
    k.setValue(QStringLiteral("alice"), {REG_BINARY, Secret});
}

QString integrityCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// Decodes 4 bytes as a little-endian DWORD, e.g. 28 00 00 00 gives 40; any other size gives 0.
quint32 counterOf(const Value &v) { return v.data.size() == 4 ? qFromLittleEndian<quint32>(v.data.constData()) : 0; }

// Reads whole numbers from a pipe until it closes or `until` is reached.
std::optional<quint32> readCounters(int fd, quint32 until)
{
    // last stays empty until a full 4-byte number arrives, so a writer that reported nothing
    // yields nullopt; a short read or EOF ends the loop.
    std::optional<quint32> last;
    quint32 n = 0;
    while (::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
        last = n;
        if (n >= until)
            break;
    }
    return last;
}

} // namespace

class RegistryProcessTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env.emplace();
        resetCaches();
    }
    void cleanup() { m_env.reset(); }

    void otherAccountRefusedThroughApi();
    void otherAccountRefusedThroughFiles();
    void valuesNotForEveryoneStayOutOfThePublicFile_data();
    void valuesNotForEveryoneStayOutOfThePublicFile();
    void killedWriterLeavesSoundStore_data();
    void killedWriterLeavesSoundStore();
    void readerNeverSeesHalfAValue();
    void forkedChildUsesOwnConnection();

private:
    std::optional<TestEnv> m_env;
};

// As uid 65534, every open of the protected key and its Params subkey fails with 5, even
// READ_CONTROL, and a create beneath it fails with 5. Software\Open stays readable but not
// writable. The child's exit code, 10 to 18, names the first check that failed.
void RegistryProcessTest::otherAccountRefusedThroughApi()
{
    if (!vespera::test::isRoot())
        QSKIP("dropping to another account needs root");
    makeProtectedKey();
    RegKey::create(Root::LocalMachine, QStringLiteral("Software\\Open"), KEY_ALL_ACCESS)
        .setValue(QStringLiteral("shared"), {REG_SZ, "visible"});

    const int rc = vespera::test::runAs(Nobody, Nobody, [] {
        // A token still marked admin would pass every access check, so the checks below would
        // prove nothing.
        if (ident::currentToken().isAdmin)
            return 10;
        if (openCode(Root::ClassesRoot, Protected, KEY_ALL_ACCESS) != 5)
            return 11;
        if (openCode(Root::ClassesRoot, Protected, KEY_QUERY_VALUE) != 5)
            return 12;
        if (openCode(Root::ClassesRoot, Protected + QStringLiteral("\\Params"), KEY_READ) != 5)
            return 13;
        if (openCode(Root::ClassesRoot, Protected, READ_CONTROL) != 5)
            return 14;
        try {
            (void)RegKey::create(Root::ClassesRoot, Protected + QStringLiteral("\\Mine"), KEY_READ);
            return 15;
        } catch (const RegError &e) {
            if (e.code() != 5)
                return 16;
        }
        // What Users may read stays readable; writing is still refused.
        RegKey open = RegKey::open(Root::LocalMachine, QStringLiteral("Software\\Open"), KEY_READ);
        if (open.value(QStringLiteral("shared"))->data != "visible")
            return 17;
        if (openCode(Root::LocalMachine, QStringLiteral("Software\\Open"), KEY_SET_VALUE) != 5)
            return 18;
        return 0;
    });
    QCOMPARE(rc, 0);
    // The refused create changed nothing.
    QCOMPARE(RegKey::open(Root::ClassesRoot, Protected, KEY_READ).subKeyNames(), QStringList{QStringLiteral("Params")});
}

// Checks below the API. The same account must get EACCES opening the private database and must
// read no rows from it through SQLite. It must still be able to read the public file and find no
// copy of the secret there.
void RegistryProcessTest::otherAccountRefusedThroughFiles()
{
    if (!vespera::test::isRoot())
        QSKIP("dropping to another account needs root");
    makeProtectedKey();
    // The secret is on disk (not a vacuous check), but only in the private file.
    QVERIFY(fileBytes(privateDb()).contains(Secret));
    QVERIFY(!fileBytes(machineDb()).contains(Secret));
    QVERIFY(!fileBytes(machineDb() + QStringLiteral("-journal")).contains(Secret));

    const int rc = vespera::test::runAs(Nobody, Nobody, [] {
        const QByteArray priv = QFile::encodeName(privateDb());
        // Both the failure and EACCES are required, so a missing file does not pass for
        // protection.
        if (::open(priv.constData(), O_RDONLY) >= 0 || errno != EACCES)
            return 20;
        if (::open((priv + "-journal").constData(), O_RDONLY) >= 0 && errno != ENOENT)
            return 21;
        sqlite3 *db = nullptr;
        const int orc = sqlite3_open_v2(priv.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        int result = 0;
        // Whether SQLite fails at open or at the first step, no row may come back.
        if (orc == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT data FROM vals", -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                result = 22;
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        if (result)
            return result;
        // The public file is readable, and holds no trace of the secret.
        QFile pub(machineDb());
        if (!pub.open(QIODevice::ReadOnly))
            return 23;
        if (pub.readAll().contains(Secret))
            return 24;
        return 0;
    });
    QCOMPARE(rc, 0);
}

void RegistryProcessTest::valuesNotForEveryoneStayOutOfThePublicFile_data()
{
    // Entries of the key's own DACL, besides Administrators and SYSTEM with
    // full control; whether alice (1000) and nobody may read its values.
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("inPublicFile");
    QTest::addColumn<int>("aliceReads"); // 0 value read, 5 access denied
    QTest::addColumn<int>("nobodyReads");
    // Only when Users may read and no account is denied does the value belong in the public file.
    QTest::newRow("Users read") << 0 << true << 0 << 0;
    QTest::newRow("given to alice alone") << 1 << false << 5 << 5;
    QTest::newRow("Users read, nobody denied") << 2 << false << 5 << 5;
}

// Whoever can open the public file can read all of it: values that not every
// account may read must not be in it, whatever their DACL admits.
void RegistryProcessTest::valuesNotForEveryoneStayOutOfThePublicFile()
{
    if (!vespera::test::isRoot())
        QSKIP("dropping to another account needs root");
    QFETCH(int, entries);
    QFETCH(bool, inPublicFile);
    QFETCH(int, aliceReads);
    QFETCH(int, nobodyReads);
    // Dereferenced without a check, so both named accounts must exist on the test machine.
    const QString alice = *ident::lookupSid(QStringLiteral("alice"));
    const QString nobody = *ident::lookupSid(QStringLiteral("nobody"));
    QList<Ace> dacl{{ACCESS_ALLOWED_ACE_TYPE, 0, KEY_ALL_ACCESS, ident::AdministratorsSid},
                    {ACCESS_ALLOWED_ACE_TYPE, 0, KEY_ALL_ACCESS, ident::SystemSid}};
    if (entries == 1)
        dacl.append({ACCESS_ALLOWED_ACE_TYPE, 0, KEY_READ, alice});
    else
        dacl.append({ACCESS_ALLOWED_ACE_TYPE, 0, KEY_READ, ident::UsersSid});
    if (entries == 2)
        dacl.prepend({ACCESS_DENIED_ACE_TYPE, 0, KEY_READ, nobody});
    const QString path = QStringLiteral("Software\\Given");
    RegKey k = RegKey::create(Root::LocalMachine, path, KEY_ALL_ACCESS);
    k.setDacl(dacl);
    // The value is written after setDacl, so each row checks where a value is first stored rather
    // than a move.
    k.setValue(QStringLiteral("v"), {REG_BINARY, Secret});
    QCOMPARE(fileBytes(machineDb()).contains(Secret), inPublicFile);
    QCOMPARE(fileBytes(privateDb()).contains(Secret), !inPublicFile);

    // What an account gets through the store: the value, or error 5 at the
    // open or at the read.
    const auto readAs = [&](uid_t uid) {
        return vespera::test::runAs(uid, uid, [&] {
            RegKey key;
            const int rc = RegKey::tryOpen(Root::LocalMachine, path, KEY_READ, key);
            if (rc != 0)
                return rc;
            try {
                const auto v = key.value(QStringLiteral("v"));
                // 99 marks a value that was missing or had other bytes.
                return v && v->data == Secret ? 0 : 99;
            } catch (const RegError &e) {
                return e.code();
            }
        });
    };
    QCOMPARE(readAs(1000), aliceReads);
    QCOMPARE(readAs(Nobody), nobodyReads);
}

void RegistryProcessTest::killedWriterLeavesSoundStore_data()
{
    QTest::addColumn<int>("root");
    QTest::addColumn<bool>("moveBetweenFiles");
    QTest::newRow("machine, value writes") << int(Root::LocalMachine) << false;
    QTest::newRow("machine, moves between files") << int(Root::LocalMachine) << true;
    QTest::newRow("user") << int(Root::CurrentUser) << false;
}

// A forked child writes counter n and reports it on the pipe after each setValue returns. With
// moveBetweenFiles it also flips the DACL each round, so the value moves between files. The parent
// kills the child after counter 40, drains the pipe, then checks the stored counter, the value
// list and SQLite integrity.
void RegistryProcessTest::killedWriterLeavesSoundStore()
{
    QFETCH(int, root);
    QFETCH(bool, moveBetweenFiles);
    const Root r = static_cast<Root>(root);
    const QString path = QStringLiteral("Software\\Counter");
    RegKey::create(r, path, KEY_ALL_ACCESS).setValue(QStringLiteral("n"), {REG_DWORD, QByteArray(4, '\0')});
    const QList<Ace> open{{ACCESS_ALLOWED_ACE_TYPE, 0, KEY_ALL_ACCESS, ident::AdministratorsSid},
                          {ACCESS_ALLOWED_ACE_TYPE, 0, KEY_READ, ident::UsersSid}};
    const QList<Ace> locked{{ACCESS_ALLOWED_ACE_TYPE, 0, KEY_ALL_ACCESS, ident::AdministratorsSid}};

    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::close(fds[0]);
        try {
            RegKey k = RegKey::open(r, path, KEY_ALL_ACCESS);
            for (quint32 n = 1;; ++n) {
                char le[4];
                qToLittleEndian(n, le);
                k.setValue(QStringLiteral("n"), {REG_DWORD, QByteArray(le, 4)});
                if (moveBetweenFiles)
                    k.setDacl(n % 2 ? locked : open);
                // Each number is written only after its setValue returned, so every counter on the
                // pipe was committed.
                if (::write(fds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n))
                    _exit(3);
            }
        } catch (...) {
            _exit(2);
        }
    }
    ::close(fds[1]);
    // Kill it once it is well into its loop, at whatever step it is in.
    const auto reached = readCounters(fds[0], 40);
    ::kill(pid, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // Drains numbers sent before the kill; UINT32_MAX means read until EOF, which comes because
    // the child is dead and the parent closed its write end.
    const auto last = readCounters(fds[0], UINT32_MAX);
    ::close(fds[0]);
    QVERIFY2(reached, "the writer committed nothing");
    QVERIFY(WIFSIGNALED(status));
    // If nothing arrived after the first read stopped, the count reached then is the last
    // committed one.
    const quint32 committed = last.value_or(*reached);

    resetCaches();
    const QString file = r == Root::CurrentUser ? vespera::paths::userHiveDir() + QStringLiteral("/user.db") : machineDb();
    const RegKey k = RegKey::open(r, path, KEY_READ);
    const auto v = k.value(QStringLiteral("n"));
    QVERIFY(v);
    // The write that was under way when it died may or may not have landed.
    QVERIFY2(counterOf(*v) == committed || counterOf(*v) == committed + 1,
             qPrintable(QStringLiteral("stored %1, last committed %2").arg(counterOf(*v)).arg(committed)));
    QCOMPARE(k.valueNames(), QStringList{QStringLiteral("n")});
    QCOMPARE(integrityCheck(file), QStringLiteral("ok"));
    // Machine writes can touch the private file too, so it must also pass.
    if (r == Root::LocalMachine)
        QCOMPARE(integrityCheck(privateDb()), QStringLiteral("ok"));
}

// A writer child alternates a 2 MiB run of A with a 1.5 MiB + 3 byte value of B and b, for 60
// writes. The parent reads until the child exits, and each read must equal one whole value.
void RegistryProcessTest::readerNeverSeesHalfAValue()
{
    const QByteArray a(2 * 1024 * 1024, 'A');
    const QByteArray b = QByteArray(1024 * 1024 + 3, 'B') + QByteArray(512 * 1024, 'b');
    const QString path = QStringLiteral("Software\\Big");
    RegKey::create(Root::LocalMachine, path, KEY_ALL_ACCESS).setValue(QStringLiteral("v"), {REG_BINARY, a});

    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::close(fds[0]);
        try {
            RegKey k = RegKey::open(Root::LocalMachine, path, KEY_ALL_ACCESS);
            for (int i = 0; i < 60; ++i) {
                k.setValue(QStringLiteral("v"), {REG_BINARY, i % 2 ? a : b});
                // Signals after the second write, so reading starts while writes are still under
                // way.
                if (i == 1 && ::write(fds[1], "go", 2) != 2)
                    _exit(3);
            }
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    ::close(fds[1]);
    char go[2];
    QCOMPARE(::read(fds[0], go, 2), 2); // the writer is under way
    ::close(fds[0]);

    const RegKey k = RegKey::open(Root::LocalMachine, path, KEY_READ);
    int reads = 0;
    int seenA = 0;
    int status = 0;
    pid_t done = 0;
    // WNOHANG returns 0 while the child runs, so reads keep racing writes until the child has
    // exited.
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0) {
        const auto v = k.value(QStringLiteral("v"));
        QVERIFY(v);
        QVERIFY2(v->data == a || v->data == b, "read a mix of two writes");
        seenA += v->data == a;
        ++reads;
    }
    QCOMPARE(done, pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(reads > 0);
    QCOMPARE(k.value(QStringLiteral("v"))->data, a); // the last write (i = 59)
    qInfo("%d reads, %d of the first value", reads, seenA);
}

// The parent caches a connection before runInChild. The child must open and write through its own
// connection, and the parent's cached one must then see that write and keep writing to a sound
// database.
void RegistryProcessTest::forkedChildUsesOwnConnection()
{
    RegKey parent = RegKey::create(Root::CurrentUser, QStringLiteral("Software\\F"), KEY_ALL_ACCESS);
    parent.setValue(QStringLiteral("x"), {REG_SZ, "parent"});
    QCOMPARE(parent.value(QStringLiteral("x"))->data, QByteArray("parent")); // connection and statements cached

    const int rc = vespera::test::runInChild([] {
        RegKey k = RegKey::open(Root::CurrentUser, QStringLiteral("Software\\F"), KEY_ALL_ACCESS);
        if (k.value(QStringLiteral("x"))->data != "parent")
            return 1;
        k.setValue(QStringLiteral("x"), {REG_SZ, "child"});
        return 0;
    });
    QCOMPARE(rc, 0);
    // The parent's cached connection sees another process's write at once.
    QCOMPARE(parent.value(QStringLiteral("x"))->data, QByteArray("child"));
    parent.setValue(QStringLiteral("y"), {REG_SZ, "after"});
    QCOMPARE(integrityCheck(vespera::paths::userHiveDir() + QStringLiteral("/user.db")), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(RegistryProcessTest)
#include "tst_registry_processes.moc"
