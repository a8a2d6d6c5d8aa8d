#pragma once
// Where the program's machine-wide and per-user files live. Every machine-wide
// path is resolved under VESPERA_ROOT (default "/"), so tests and a staged
// installation never touch the real /etc or /var.

#include <QString>

namespace vespera::paths {

// VESPERA_ROOT, without a trailing slash ("" for "/").
[[nodiscard]] QString root();
// A machine-wide path such as "etc/passwd" resolved under root().
[[nodiscard]] QString machinePath(const QString &relative);
// The machine hive's folder: $VESPERA_ROOT/var/lib/vespera.
[[nodiscard]] QString machineHiveDir();
// The per-user hive's folder: $XDG_CONFIG_HOME/vespera (default ~/.config/vespera).
[[nodiscard]] QString userHiveDir();

} // namespace vespera::paths
