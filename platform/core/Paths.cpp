/*
 * Resolves the program's file locations: machine-wide ones under VESPERA_ROOT, and per-user ones
 * under the XDG config folder or the account's home.
 */
#include "platform/core/Paths.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace vespera::paths {

QString root()
{
    QString r = qEnvironmentVariable("VESPERA_ROOT", QStringLiteral("/"));
    // "/" becomes "" and "/tmp/r/" becomes "/tmp/r", so joining with "/" never doubles the slash.
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

QString machinePath(const QString &relative)
{
    QString rel = relative;
    // "/var/lib" and "var/lib" resolve alike; "/" as root gives "/var/lib".
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return root() + QLatin1Char('/') + rel;
}

QString machineHiveDir()
{
    return machinePath(QStringLiteral("var/lib/vespera"));
}

QString userHiveDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        // The real home of the running account, not $HOME, which sudo keeps.
        QString home;
        if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir)
            home = QString::fromLocal8Bit(pw->pw_dir);
        // Used when the account has no passwd entry or home field.
        if (home.isEmpty())
            home = QDir::homePath();
        base = home + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/vespera");
}

} // namespace vespera::paths
