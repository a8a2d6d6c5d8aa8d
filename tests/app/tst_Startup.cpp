// Start-up and exit of the whole program, each run in a process of its own
// (the program makes its own application object).

#include "app/Startup.h"
#include "app/VesperaU.h"
#include "platform/application/Application.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace vespera;

namespace {

// The child's side: runs the program with one scenario and prints every box.
int runScenario(const QByteArray &scenario, int argc, char **argv)
{
    // runProgram calls these hooks. applicationCreated installs a box handler that prints each box
    // as "box|caption|text" and answers OK. The parent then reads the boxes from standard output
    // and no dialog blocks.
    StartupHooks hooks;
    hooks.applicationCreated = [](Application &app) {
        app.setBoxHandler([](const BoxRecord &box) {
            std::printf("box|%s|%s\n", qPrintable(box.caption), qPrintable(box.text));
            // Each line is flushed at once, so it still reaches the parent when the process ends,
            // including after an error.
            std::fflush(stdout);
            return int(BoxOk);
        });
    };
    hooks.mainWindowCreated = [scenario](QWidget *window) {
        auto *main = qobject_cast<TVespera *>(window);
        // If the global pointer does not match the created window, the extra line printed here
        // makes the parent's exact line comparison fail.
        if (main != Vespera)
            std::printf("global reference not set\n");
        // "throw" fails inside window creation. The parent expects this message in a box, with a
        // full stop added, and a return code of 0. "exit" queues a trigger of the Exit menu item
        // for when the event loop runs.
        if (scenario == "throw")
            throw std::runtime_error("Cannot build the window");
        if (scenario == "exit")
            QTimer::singleShot(0, main, [main] { main->Exit1->trigger(); });
    };
    const int rc = runProgram(argc, argv, hooks);
    // The return code is printed last, so the parent can check that every box came before it.
    std::printf("rc|%d\n", rc);
    return rc;
}

struct Run {
    int exitCode;
    QStringList lines;
};

// Runs this test program again as a child with --scenario and the offscreen platform. It waits up
// to 120 seconds. A timeout or a crash gives exit code -1, and the output is split into non-empty
// lines.
Run runChild(const QString &scenario)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario"), scenario});
    if (!p.waitForFinished(120000))
        return {-1, {}};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void escapingErrorIsShownAndEndsWithZero();
    void exitClosesAndSavesTheMainWindow();
};

void TestStartup::escapingErrorIsShownAndEndsWithZero()
{
    test::TestEnv env;
    const Run run = runChild(QStringLiteral("throw"));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({QStringLiteral("box|Qx Vespera!|Cannot build the window."), QStringLiteral("rc|0")}));
}

void TestStartup::exitClosesAndSavesTheMainWindow()
{
    test::TestEnv env;
    const Run run = runChild(QStringLiteral("exit"));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({QStringLiteral("rc|0")}));
    // Closing saved the window's settings, as a closed (not destroyed) window.
    const reg::RegKey key =
        reg::RegKey::open(reg::Root::CurrentUser, QStringLiteral("Software\\Quillon Software\\Vespera"), reg::KEY_READ);
    const auto visible = key.value(QStringLiteral("Visible"));
    QVERIFY(visible.has_value());
    QCOMPARE(visible->data.left(1), QByteArray("0"));
    QVERIFY(key.value(QStringLiteral("CkbHour23_Caption")).has_value());
}

int main(int argc, char *argv[])
{
    // The child side is chosen before any QCoreApplication is created here, because runProgram
    // creates the program's own application object. Any other arguments run the tests.
    if (argc == 3 && qstrcmp(argv[1], "--scenario") == 0)
        return runScenario(argv[2], argc, argv);
    QCoreApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Startup.moc"
