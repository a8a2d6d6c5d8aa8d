#pragma once
// The shell's "open" verb for an address: hands it to xdg-open, run directly
// (no shell), so the user's default browser opens it.

#include <QString>
#include <QStringList>

namespace vespera::shell {

// Result codes in the shell's manner: above 32 means the request was handed
// over; 32 or less is a failure (2: the opener was not found or could not be
// started; 8: nothing to open).
constexpr int OpenFileNotFound = 2;
constexpr int OpenOutOfResources = 8;
constexpr int OpenSucceeded = 42;

// Starts `program args... address` detached and returns a result code. The
// opener is "xdg-open" unless VESPERA_URL_OPENER names another program (used
// by tests and kiosk set-ups).
[[nodiscard]] int shellOpen(const QString &address);

} // namespace vespera::shell
