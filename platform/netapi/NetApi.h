#pragma once
// The network-management user functions the account component relies on,
// served from this machine's local accounts. Accounts come from the passwd
// database under VESPERA_ROOT; each account's logon-hours grid lives in the
// machine hive under a key only administrators and SYSTEM may open (see
// platform/netapi/README.md).
//
// Unlike the originals, results come back in value types, so there is no
// buffer to free.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vespera::netapi {

using NET_API_STATUS = std::uint32_t;

constexpr NET_API_STATUS NERR_Success = 0;
constexpr NET_API_STATUS ERROR_ACCESS_DENIED = 5;
constexpr NET_API_STATUS ERROR_INVALID_DATA = 13;
constexpr NET_API_STATUS ERROR_HANDLE_EOF = 38;
constexpr NET_API_STATUS ERROR_INVALID_PARAMETER = 87;
constexpr NET_API_STATUS ERROR_INVALID_LEVEL = 124;
constexpr NET_API_STATUS ERROR_MORE_DATA = 234;
constexpr NET_API_STATUS NERR_UserNotFound = 2221;
constexpr NET_API_STATUS NERR_InvalidComputer = 2351;

constexpr std::uint32_t FILTER_NORMAL_ACCOUNT = 0x0002;
constexpr std::uint32_t MAX_PREFERRED_LENGTH = 0xFFFFFFFF;

// One unit is one hour; the grid is one bit per unit.
constexpr std::uint32_t UNITS_PER_WEEK = 168;
constexpr int LogonHoursSize = 21;

// Level 11: of the full record only these fields are filled.
struct UserInfo11 {
    QString usri11_name;
    std::uint32_t usri11_units_per_week = 0;
    QByteArray usri11_logon_hours; // UNITS_PER_WEEK / 8 bytes
};

// Level 1020: the logon hours alone.
struct UserInfo1020 {
    std::uint32_t usri1020_units_per_week = UNITS_PER_WEEK;
    QByteArray usri1020_logon_hours;
};

// Lists the names of normal accounts (level 0 only). Each call returns as
// many names as fit in prefMaxLen bytes, counted as the real API lays them
// out (a pointer slot plus the name in UTF-16 with its terminator), and at
// least one. resumeHandle starts at 0 and is advanced by the call; result
// ERROR_MORE_DATA means further calls are needed. totalEntries is the number
// of entries from the resume position on.
[[nodiscard]] NET_API_STATUS NetUserEnum(const QString &serverName, std::uint32_t level,
                                         std::uint32_t filter, QStringList &names,
                                         std::uint32_t prefMaxLen, std::uint32_t *entriesRead,
                                         std::uint32_t *totalEntries, std::uint32_t *resumeHandle);

// Level 11. Needs administrator rights.
[[nodiscard]] NET_API_STATUS NetUserGetInfo(const QString &serverName, const QString &userName,
                                            std::uint32_t level, UserInfo11 &info);

// Level 1020. Needs administrator rights; the unit count must be 168.
[[nodiscard]] NET_API_STATUS NetUserSetInfo(const QString &serverName, const QString &userName,
                                            std::uint32_t level, const UserInfo1020 &info);

// The range of normal accounts' uids from login.defs (UID_MIN, UID_MAX).
struct UidRange {
    std::uint32_t min = 1000;
    std::uint32_t max = 60000;
};
[[nodiscard]] UidRange normalUidRange();

// The normal accounts of the passwd database, in file order.
[[nodiscard]] QStringList normalAccounts();

// The registry path (under HKEY_LOCAL_MACHINE) of an account's key.
[[nodiscard]] QString accountKeyPath(std::uint32_t uid);

} // namespace vespera::netapi
