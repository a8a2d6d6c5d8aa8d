/*
 * Reads and writes the registry values shared with the enforcement service: the encoded stop
 * password and countdown under Params, and one date-time value per account under the protected
 * key. Each function opens its own TRegistry on the protected root. The writers call createKey
 * only when the key is absent. Both parameters pass through XorEncode or XorDecode with the key
 * paramsXorKey returns.
 */
#include "logoff/ProtectedKey.h"

#include "logoff/Enforcement.h"
#include "logoff/XorHex.h"
#include "platform/regapi/TRegistry.h"

#include <cmath>
#include <limits>

namespace vespera::logoff {

namespace {

constexpr qint64 MSecsPerDay = 24LL * 60 * 60 * 1000;

// A whole decimal number with an optional sign and nothing else; the classic
// conversion's range and message.
int strToInt(const QString &text)
{
    // The plain check turns away a leading or trailing blank whatever toLongLong makes of it, so "
    // 12" throws; "3000000000" parses but is outside int and throws too.
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    const bool plain = !text.isEmpty() && !text.at(0).isSpace() && !text.back().isSpace();
    if (!ok || !plain || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw EConvertError::notInteger(text);
    return static_cast<int>(n);
}

} // namespace

QByteArray paramsXorKey()
{
    // Only a missing setting means the default. A value that cannot be read
    // raises: encoding with the wrong key would hand the service garbage.
    TRegistry reg(reg::KEY_READ);
    reg.SetRootKey(MachineSettingsRoot);
    // A key that cannot be opened for reading falls through to the default, as does an empty
    // string.
    if (reg.OpenKeyReadOnly(MachineSettingsKeyPath)) {
        const QByteArray key = reg.ReadString(ParamsXorKeyValue).toUtf8();
        if (!key.isEmpty())
            return key;
    }
    return DefaultParamsXorKey;
}

void createProtectedKey(TNTRegSecurity &regSecurity)
{
    TRegistry reg(reg::KEY_ALL_ACCESS);
    reg.SetRootKey(regSecurity.RootKey());
    reg.CreateKey(regSecurity.CurrentPath()); // no key is open: from the root

    // Three writes, as the service may expect: empty, [owner], [owner, SYSTEM].
    regSecurity.AccessList().Clear();
    TAccessControlList &withOwner = regSecurity.AccessList();
    withOwner.Add(regSecurity.KeyOwner(), FullControlMask, {acfObjInherit, acfContainer}, actAccessAllowed);
    regSecurity.AccessList().Add(QStringLiteral("SYSTEM"), FullControlMask, {acfObjInherit, acfContainer},
                                 actAccessAllowed);
}

void detail::writeLogOffParams(const QString &password, int countdown, const std::function<void()> &createKey,
                               const BeforeParamWrite &beforeWrite) noexcept
{
    try {
        TRegistry reg(reg::KEY_ALL_ACCESS);
        reg.SetRootKey(ProtectedKeyRoot);
        if (!reg.KeyExists(ProtectedKeyPath) && createKey)
            createKey();
        // This open does not create, so when the protected key is still unavailable nothing is
        // written; the creating open of Params below then only adds Params under a key that
        // exists.
        if (!reg.OpenKey(ProtectedKeyPath, false))
            return;
        reg.CloseKey();
        // Its result does not matter: with no key open the writes below fail.
        (void)reg.OpenKey(ParamsKeyPath, true);

        const QByteArray xorKey = paramsXorKey();
        if (beforeWrite)
            beforeWrite(StopPasswordValue);
        // The password goes first; a failure at the countdown leaves the new password beside the
        // old countdown.
        reg.WriteString(StopPasswordValue, QString::fromLatin1(XorEncode(xorKey, password.toUtf8())));
        if (beforeWrite)
            beforeWrite(CountdownValue);
        // The countdown is not range-checked here; 45 is stored as the text "45", encoded.
        reg.WriteString(CountdownValue, QString::fromLatin1(XorEncode(xorKey, QByteArray::number(countdown))));
    } catch (...) {
        // The exit-time write fails silently by design.
    }
}

void writeLogOffParams(const QString &password, int countdown, const std::function<void()> &createKey) noexcept
{
    detail::writeLogOffParams(password, countdown, createKey, {});
}

void readLogOffParams(QString &password, int &countdown)
{
    TRegistry reg(reg::KEY_ALL_ACCESS);
    reg.SetRootKey(ProtectedKeyRoot);
    if (!reg.OpenKey(ParamsKeyPath, false))
        return;
    const QByteArray xorKey = paramsXorKey();
    // Both values are decoded with the same key; a value written under another key decodes to
    // other bytes rather than failing.
    password = QString::fromUtf8(XorDecode(xorKey, reg.ReadString(StopPasswordValue).toUtf8()));
    countdown = strToInt(QString::fromUtf8(XorDecode(xorKey, reg.ReadString(CountdownValue).toUtf8())));
}

LogOffTimeLookup readLogOffTime(const QString &account)
{
    TRegistry reg(reg::KEY_ALL_ACCESS);
    reg.SetRootKey(ProtectedKeyRoot);
    LogOffTimeLookup result;
    if (!reg.OpenKey(ProtectedKeyPath, false))
        return result;
    result.keyOpened = true;
    if (reg.ValueExists(account))
        result.serial = reg.ReadDateTime(account);
    return result;
}

QTime logOffTimeOfDay(double serial)
{
    if (!std::isfinite(serial))
        return QTime(0, 0);
    const double a = std::fabs(serial);
    // Worked number: -1.25 gives a = 1.25, fraction 0.25, 21,600,000 ms, 06:00.
    const auto ms = static_cast<qint64>(std::llround((a - std::floor(a)) * static_cast<double>(MSecsPerDay)));
    // llround can reach a full day for a fraction just under 1, such as 0.9999999999; the modulo
    // turns that 86,400,000 into 00:00.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % MSecsPerDay));
}

double logOffSerial(const QTime &time)
{
    return static_cast<double>(time.msecsSinceStartOfDay()) / static_cast<double>(MSecsPerDay);
}

bool writeLogOffTime(const QString &account, const QTime &time, const std::function<void()> &createKey)
{
    TRegistry reg(reg::KEY_ALL_ACCESS);
    reg.SetRootKey(ProtectedKeyRoot);
    if (!reg.KeyExists(ProtectedKeyPath) && createKey)
        createKey();
    if (!reg.OpenKey(ProtectedKeyPath, false))
        return false;
    reg.WriteDateTime(account, logOffSerial(time));
    return true;
}

bool deleteLogOffTime(const QString &account)
{
    TRegistry reg(reg::KEY_ALL_ACCESS);
    reg.SetRootKey(ProtectedKeyRoot);
    // Short-circuits: with no key or no value nothing is deleted and the result is false.
    return reg.OpenKey(ProtectedKeyPath, false) && reg.ValueExists(account) && reg.DeleteValue(account);
}

} // namespace vespera::logoff
