// The open verb: what the opener's exit says, an opener that keeps running,
// and the address reaching it as one untouched argument.

#include "platform/shell/ShellOpen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace std::chrono_literals;
namespace shell = vespera::shell;

class TstShellOpen : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // An opener script with the given body; VESPERA_URL_OPENER names it.
    void useOpener(const QByteArray &body)
    {
        const QString path = m_dir.filePath(QStringLiteral("opener"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("VESPERA_URL_OPENER", QFile::encodeName(path));
    }

private slots:
    void cleanup() { qunsetenv("VESPERA_URL_OPENER"); }

    void openerExit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        QTest::newRow("handed over") << QByteArray("exit 0") << shell::OpenSucceeded;
        QTest::newRow("no browser (xdg-open 3)") << QByteArray("exit 3") << shell::OpenNoAssociation;
        QTest::newRow("browser failed (xdg-open 4)") << QByteArray("exit 4") << shell::OpenNoAssociation;
        QTest::newRow("no such file (xdg-open 2)") << QByteArray("exit 2") << shell::OpenFileNotFound;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << shell::OpenNoAssociation;
        // A signal's number is no exit code: SIGINT (2) is not "no such file".
        QTest::newRow("interrupted") << QByteArray("kill -INT $$; sleep 1") << shell::OpenNoAssociation;
    }
    void openerExit()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        useOpener(body);
        QCOMPARE(shell::shellOpen(QStringLiteral("https://www.example.org/"), 10s), result);
    }

    // An opener that runs the browser in the foreground has handed the
    // address over; the caller does not wait for the browser to close.
    void runningOpenerHasHandedOver()
    {
        useOpener("exec sleep 5");
        QElapsedTimer t;
        t.start();
        QCOMPARE(shell::shellOpen(QStringLiteral("https://www.example.org/"), 200ms), shell::OpenSucceeded);
        QVERIFY2(t.elapsed() < 5000, "waited for the opener to end");
    }

    void addressIsOneUntouchedArgument()
    {
        const QString out = m_dir.filePath(QStringLiteral("args"));
        useOpener("printf '%s|%s' \"$#\" \"$1\" > '" + QFile::encodeName(out) + "'");
        const QString address = QStringLiteral("https://x.example/a b?q='1'&r=\"$(id)\";`id` | x");
        QCOMPARE(shell::shellOpen(address, 10s), shell::OpenSucceeded);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1|") + address);
    }

    // The opener is neither our child nor in our session: closing this
    // program, or its terminal, leaves the browser alone.
    void openerRunsDetached()
    {
        const QString out = m_dir.filePath(QStringLiteral("ids"));
        useOpener("read -r _ _ _ ppid _ sid _ < /proc/$$/stat; printf '%s %s' \"$ppid\" \"$sid\" > '"
                  + QFile::encodeName(out) + "'");
        QCOMPARE(shell::shellOpen(QStringLiteral("https://www.example.org/"), 10s), shell::OpenSucceeded);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> ids = f.readAll().split(' ');
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0].toLong() > 0 && ids[1].toLong() > 0);
        QVERIFY(ids[0].toLong() != long(getpid()));
        QVERIFY(ids[1].toLong() != long(getsid(0)));
    }

    void nothingToRun()
    {
        qputenv("VESPERA_URL_OPENER", "no-such-opener-anywhere");
        QCOMPARE(shell::shellOpen(QStringLiteral("https://www.example.org/")), shell::OpenFileNotFound);
        useOpener("exit 0");
        QCOMPARE(shell::shellOpen(QStringLiteral("  ")), shell::OpenOutOfResources);
    }
};

QTEST_GUILESS_MAIN(TstShellOpen)
#include "tst_shellopen.moc"
