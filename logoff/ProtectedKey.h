#pragma once
// The protected key shared with the enforcement service: creating and
// protecting it, the two log-off parameters in Params, and the per-account
// log-off times. Every access uses a fresh TRegistry requesting full access,
// so a key this account cannot open with full access counts as missing.

#include <QByteArray>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

#include "platform/regapi/TNTRegSecurity.h"

namespace vespera::logoff {

// The XOR-hex key of the parameters: the ParamsXorKey string of the
// machine-wide settings key, or DefaultParamsXorKey when the key or the value
// is missing or the value is empty. A value of another type raises
// ERegistryException: encoding with a guessed key would hand the service
// parameters it cannot read.
[[nodiscard]] QByteArray paramsXorKey();

// Creates the key if missing and gives it the access list [owner, SYSTEM],
// both full access and inherited by subkeys, in three separate writes.
// regSecurity names the key (RootKey HKEY_CLASSES_ROOT, CurrentPath
// ProtectedKeyPath). Throws on any failure; what was written stays.
void createProtectedKey(TNTRegSecurity &regSecurity);

// The exit-time write of the stop password and the countdown. Creates and
// protects the key through createKey when it cannot be opened with full
// access. Every failure ends the write silently; what was done stays.
void writeLogOffParams(const QString &password, int countdown,
                       const std::function<void()> &createKey) noexcept;

// The start-up read. A Params key that cannot be opened leaves both as they
// are. Otherwise the password is set first, then the countdown; a value of
// the wrong type raises ERegistryException and a countdown that is not a
// whole number raises EConvertError, after what was already set.
void readLogOffParams(QString &password, int &countdown);

// A per-account log-off time as stored: a date-time serial whose fraction is
// the time of day.
struct LogOffTimeLookup {
    bool keyOpened = false;        // false: key missing or not openable with full access
    std::optional<double> serial;  // no value for this account
};

// Raises ERegistryException when the value is not REG_BINARY of 8 bytes.
[[nodiscard]] LogOffTimeLookup readLogOffTime(const QString &account);
// The time of day of a serial: the fraction of its absolute value, to the
// millisecond (0.75 + any whole days is 18:00).
[[nodiscard]] QTime logOffTimeOfDay(double serial);
// The serial this program stores for a time: the time of day alone (whole days 0).
[[nodiscard]] double logOffSerial(const QTime &time);
// Stores the account's time. A key that cannot be opened with full access is
// first created and protected through createKey, so Set never leaves an
// unprotected key for the exit-time write to keep. False when the key still
// cannot be opened; a failed write raises ERegistryException.
[[nodiscard]] bool writeLogOffTime(const QString &account, const QTime &time,
                                   const std::function<void()> &createKey);
// Deletes the account's time; true when there was one and it is gone.
bool deleteLogOffTime(const QString &account);

namespace detail {
// Test seam of writeLogOffParams: runs before each Params value is written,
// with the value's name; an exception from it fails the write there.
using BeforeParamWrite = std::function<void(const QString &valueName)>;
void writeLogOffParams(const QString &password, int countdown, const std::function<void()> &createKey,
                       const BeforeParamWrite &beforeWrite) noexcept;
} // namespace detail

} // namespace vespera::logoff
