#pragma once
// The shell's "open" verb for an address: hands it to xdg-open, run directly
// (no shell), so the user's default browser opens it.

#include <QString>

#include <chrono>

namespace vespera::shell {

// Result codes in the shell's manner: above 32 means the request was handed
// over; 32 or less is a failure.
constexpr int OpenFileNotFound = 2;    // the opener is missing, cannot start, or names a missing file
constexpr int OpenOutOfResources = 8;  // nothing to open
constexpr int OpenNoAssociation = 31;  // the opener found nothing to open the address with, or failed
constexpr int OpenSucceeded = 42;

// How long shellOpen waits for the opener's verdict.
constexpr std::chrono::milliseconds OpenerVerdictWait{1500};

// Runs `opener address` detached (a session of its own, not our child) and
// returns a result code. The opener is "xdg-open" unless VESPERA_URL_OPENER
// names another program (tests, kiosk set-ups). An opener that fails says so
// quickly with its exit code (xdg-open: 3 when there is no browser); one that
// is still running after `wait` has handed the address on (some run the
// browser in the foreground) and goes on after this program ends. While
// waiting, windows repaint but take no input.
[[nodiscard]] int shellOpen(const QString &address, std::chrono::milliseconds wait = OpenerVerdictWait);

} // namespace vespera::shell
