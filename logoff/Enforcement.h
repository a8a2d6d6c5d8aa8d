#pragma once
// Names shared with the enforcement side (the service VesperaSvc and the
// countdown program Counter.exe). Both sides read and write exactly these,
// so they live in one place.

#include <QDir>
#include <QString>

#include "platform/registry/Registry.h"

namespace vespera::logoff {

// The protected key, under HKEY_CLASSES_ROOT. Per-account log-off times are
// values of it named after the account; Params holds the two parameters.
constexpr reg::Root ProtectedKeyRoot = reg::Root::ClassesRoot;
inline const QString ProtectedKeyPath = QStringLiteral("CLSID\\{7F3C91A2-4B6E-4D08-9C5A-2E81B0D46F37}");
inline const QString ParamsSubKey = QStringLiteral("Params");
inline const QString ParamsKeyPath = ProtectedKeyPath + QLatin1Char('\\') + ParamsSubKey;
// The names are crossed against their contents on purpose; the service reads
// them with these meanings.
inline const QString StopPasswordValue = QStringLiteral("LogOffValue"); // the stop password
inline const QString CountdownValue = QStringLiteral("LogOffPwd");      // the countdown in seconds

constexpr int CountdownMin = 30;
constexpr int CountdownMax = 99999;
constexpr int CountdownDefault = 30;

// The machine-wide settings key, under HKEY_LOCAL_MACHINE.
constexpr reg::Root MachineSettingsRoot = reg::Root::LocalMachine;
inline const QString MachineSettingsKeyPath = QStringLiteral("Software\\Quillon Software\\Vespera");
inline const QString LogoffTextValue = QStringLiteral("LogoffText_Text");
inline const QString LogOffBehavValue = QStringLiteral("LogOffBehav_ItemIndex");
// The XOR-hex key of the two parameters (see logoff/README.md).
inline const QString ParamsXorKeyValue = QStringLiteral("ParamsXorKey");
inline const QByteArray DefaultParamsXorKey = QByteArrayLiteral("qopatz5rlk");

inline const QString ServiceName = QStringLiteral("VesperaSvc");
inline const QString ServiceExeName = QStringLiteral("VesperaSvc.exe");
inline const QString CounterExeName = QStringLiteral("Counter.exe");

struct EnforcementExecutables {
    QString service;
    QString counter;
};

// Both executables sit in this program's folder.
[[nodiscard]] inline EnforcementExecutables enforcementExecutables(const QString &programDir)
{
    const QDir dir(programDir);
    return {QDir::cleanPath(dir.absoluteFilePath(ServiceExeName)),
            QDir::cleanPath(dir.absoluteFilePath(CounterExeName))};
}

} // namespace vespera::logoff
