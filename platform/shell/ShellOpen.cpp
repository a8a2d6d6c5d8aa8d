#include "platform/shell/ShellOpen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace vespera::shell {

int shellOpen(const QString &address, std::chrono::milliseconds wait)
{
    if (address.trimmed().isEmpty())
        return OpenOutOfResources;
    const QString opener = qEnvironmentVariable("VESPERA_URL_OPENER", QStringLiteral("xdg-open"));
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return OpenFileNotFound;

    // Owned by the application, so an opener still running at exit is not
    // leaked; one that finishes earlier frees itself.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    // The address is one argument; nothing is interpreted by a shell.
    process->setArguments({address});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return OpenFileNotFound;
    }

    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return OpenSucceeded;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    delete process;
    if (ok)
        return OpenSucceeded;
    // xdg-open: 2 the file does not exist, 3 no tool to open it, 4 the tool failed.
    return code == 2 ? OpenFileNotFound : OpenNoAssociation;
}

} // namespace vespera::shell
