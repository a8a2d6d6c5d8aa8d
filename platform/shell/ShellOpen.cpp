#include "platform/shell/ShellOpen.h"

#include <QProcess>
#include <QStandardPaths>

namespace vespera::shell {

int shellOpen(const QString &address)
{
    if (address.trimmed().isEmpty())
        return OpenOutOfResources;
    const QString opener = qEnvironmentVariable("VESPERA_URL_OPENER", QStringLiteral("xdg-open"));
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return OpenFileNotFound;
    // The address is one argument; nothing is interpreted by a shell.
    return QProcess::startDetached(program, {address}) ? OpenSucceeded : OpenFileNotFound;
}

} // namespace vespera::shell
