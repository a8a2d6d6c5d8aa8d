#include "platform/netapi/NetApi.h"

#include "platform/core/Paths.h"
#include "platform/core/SystemMessages.h"
#include "platform/registry/Identity.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace vespera::netapi {

namespace {

const QString SamPath = QStringLiteral("SAM");
const QString NameValue = QStringLiteral("Name");
const QString LogonHoursValue = QStringLiteral("LogonHours");

bool isLocalServer(const QString &serverName)
{
    if (serverName.isEmpty())
        return true;
    QString name = serverName;
    if (name.startsWith(QStringLiteral("\\\\")))
        name.remove(0, 2);
    return name.compare(ident::computerName(), Qt::CaseInsensitive) == 0;
}

struct LocalAccount {
    QString name;
    std::uint32_t uid = 0;
    QString shell;
};

// The whole passwd database, in file order. Read here in full: a machine
// may hold thousands of accounts.
QList<LocalAccount> readAccounts()
{
    QList<LocalAccount> out;
    QFile f(paths::machinePath(QStringLiteral("etc/passwd")));
    // An account database that cannot be read is an error, never an empty list.
    if (!f.open(QIODevice::ReadOnly)) {
        throw reg::RegError(f.error() == QFileDevice::PermissionsError ? err::AccessDenied
                            : f.exists()                               ? err::InvalidData
                                                                       : err::FileNotFound);
    }
    const QByteArray text = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw reg::RegError(err::InvalidData);
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 7 || fields[0].isEmpty())
            continue;
        bool ok = false;
        const qulonglong uid = fields[2].toULongLong(&ok);
        if (!ok || uid > std::numeric_limits<std::uint32_t>::max())
            continue;
        out.append({QString::fromUtf8(fields[0]), std::uint32_t(uid), QString::fromUtf8(fields[6]).trimmed()});
    }
    return out;
}

bool isNoLoginShell(const QString &shell)
{
    const QString base = QFileInfo(shell).fileName();
    return base == QStringLiteral("nologin") || base == QStringLiteral("false");
}

std::optional<LocalAccount> findAccount(const QString &userName)
{
    if (userName.isEmpty())
        return std::nullopt;
    // Account names are case-sensitive here, unlike registry key names.
    for (const LocalAccount &e : readAccounts()) {
        if (e.name == userName)
            return e;
    }
    return std::nullopt;
}

QByteArray allHoursAllowed()
{
    return QByteArray(LogonHoursSize, char(0xFF));
}

// Administrators and SYSTEM alone, inherited by every key below; nothing from HKLM.
QList<reg::Ace> samDacl()
{
    const std::uint8_t inherit = reg::CONTAINER_INHERIT_ACE;
    return {
        reg::Ace{reg::ACCESS_ALLOWED_ACE_TYPE, inherit, reg::KEY_ALL_ACCESS, ident::AdministratorsSid},
        reg::Ace{reg::ACCESS_ALLOWED_ACE_TYPE, inherit, reg::KEY_ALL_ACCESS, ident::SystemSid},
    };
}

void ensureSamKey()
{
    reg::RegKey sam = reg::RegKey::create(reg::Root::LocalMachine, SamPath, reg::KEY_ALL_ACCESS);
    // Checked on every write, not only when the key is new: a process killed
    // between creating the key and protecting it must not leave the grids
    // readable by everyone.
    const reg::SecurityDescriptor sd = sam.security();
    if (sd.owner != ident::AdministratorsSid)
        sam.setOwner(ident::AdministratorsSid);
    if (sd.dacl != samDacl())
        sam.setDacl(samDacl());
}

std::optional<std::uint32_t> parseUid(const QString &text)
{
    bool ok = false;
    // Base 0: login.defs allows 0x.. and 0.. forms.
    const qulonglong v = text.toULongLong(&ok, 0);
    if (!ok || v > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

template <typename Fn>
NET_API_STATUS guarded(Fn &&fn)
{
    try {
        return fn();
    } catch (const reg::RegError &e) {
        return static_cast<NET_API_STATUS>(e.code());
    } catch (const std::exception &) {
        return 1016; // the store could not be read or written
    }
}

} // namespace

UidRange normalUidRange()
{
    UidRange range;
    QFile f(paths::machinePath(QStringLiteral("etc/login.defs")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return range;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        if (parts[0] == QStringLiteral("UID_MIN")) {
            if (const auto v = parseUid(parts[1]))
                range.min = *v;
        } else if (parts[0] == QStringLiteral("UID_MAX")) {
            if (const auto v = parseUid(parts[1]))
                range.max = *v;
        }
    }
    return range;
}

QStringList normalAccounts()
{
    const UidRange range = normalUidRange();
    QStringList names;
    for (const LocalAccount &e : readAccounts()) {
        if (e.uid >= range.min && e.uid <= range.max && !isNoLoginShell(e.shell))
            names.append(e.name);
    }
    return names;
}

QString accountKeyPath(std::uint32_t uid)
{
    // By uid in eight hex digits, like a relative id: registry names ignore
    // letter case, account names do not.
    return SamPath + QStringLiteral("\\Domains\\Account\\Users\\")
        + QStringLiteral("%1").arg(uid, 8, 16, QLatin1Char('0')).toUpper();
}

NET_API_STATUS NetUserEnum(const QString &serverName, std::uint32_t level, std::uint32_t filter,
                           QStringList &names, std::uint32_t prefMaxLen, std::uint32_t *entriesRead,
                           std::uint32_t *totalEntries, std::uint32_t *resumeHandle)
{
    names.clear();
    if (entriesRead)
        *entriesRead = 0;
    if (totalEntries)
        *totalEntries = 0;
    if (!entriesRead || !totalEntries)
        return ERROR_INVALID_PARAMETER;
    if (!isLocalServer(serverName))
        return NERR_InvalidComputer;
    if (level != 0)
        return ERROR_INVALID_LEVEL;
    // Only normal accounts exist here, so "all kinds" lists the same.
    if (filter != 0 && filter != FILTER_NORMAL_ACCOUNT)
        return ERROR_INVALID_PARAMETER;

    return guarded([&]() -> NET_API_STATUS {
        const QStringList all = normalAccounts();
        const qsizetype count = all.size();
        const qsizetype start = resumeHandle ? qsizetype(*resumeHandle) : 0;
        if (start > 0 && start >= count)
            return ERROR_HANDLE_EOF;

        const std::uint64_t budget = prefMaxLen;
        std::uint64_t used = 0;
        qsizetype i = start;
        for (; i < count; ++i) {
            const std::uint64_t cost = sizeof(void *) + (std::uint64_t(all[i].size()) + 1) * 2;
            if (i > start && used + cost > budget)
                break;
            used += cost;
            names.append(all[i]);
        }
        *entriesRead = std::uint32_t(names.size());
        *totalEntries = std::uint32_t(count - start);
        if (resumeHandle)
            *resumeHandle = std::uint32_t(i); // past the end: the next call gets ERROR_HANDLE_EOF
        return i < count ? ERROR_MORE_DATA : NERR_Success;
    });
}

namespace {

// The checks that every per-account call makes, in the order the caller
// sees them: server, level, rights (first, so that other accounts cannot
// probe for names), then the account. fn gets the account.
template <typename Fn>
NET_API_STATUS withAccount(const QString &serverName, std::uint32_t level, std::uint32_t wantedLevel,
                           const QString &userName, Fn &&fn)
{
    if (!isLocalServer(serverName))
        return NERR_InvalidComputer;
    if (level != wantedLevel)
        return ERROR_INVALID_LEVEL;
    return guarded([&]() -> NET_API_STATUS {
        if (!ident::currentToken().isAdmin)
            return ERROR_ACCESS_DENIED;
        const auto account = findAccount(userName);
        if (!account)
            return NERR_UserNotFound;
        return fn(*account);
    });
}

} // namespace

NET_API_STATUS NetUserGetInfo(const QString &serverName, const QString &userName, std::uint32_t level,
                              UserInfo11 &info)
{
    return withAccount(serverName, level, 11, userName, [&](const LocalAccount &account) -> NET_API_STATUS {
        QByteArray hours = allHoursAllowed();
        reg::RegKey key;
        const int rc = reg::RegKey::tryOpen(reg::Root::LocalMachine, accountKeyPath(account.uid),
                                            reg::KEY_READ, key);
        if (rc == 0) {
            const auto name = key.value(NameValue);
            const auto stored = key.value(LogonHoursValue);
            // A grid left by a deleted account whose uid was given again
            // does not bind the new one.
            const bool sameAccount = name && name->type == reg::REG_SZ
                && QString::fromUtf8(name->data).remove(QChar(0)) == account.name;
            if (stored && sameAccount) {
                if (stored->type != reg::REG_BINARY || stored->data.size() != LogonHoursSize)
                    return ERROR_INVALID_DATA;
                hours = stored->data;
            }
        } else if (rc != 2) {
            return NET_API_STATUS(rc);
        }
        info.usri11_name = account.name;
        info.usri11_units_per_week = UNITS_PER_WEEK;
        info.usri11_logon_hours = hours;
        return NERR_Success;
    });
}

NET_API_STATUS NetUserSetInfo(const QString &serverName, const QString &userName, std::uint32_t level,
                              const UserInfo1020 &info)
{
    return withAccount(serverName, level, 1020, userName, [&](const LocalAccount &account) -> NET_API_STATUS {
        if (info.usri1020_units_per_week != UNITS_PER_WEEK
            || info.usri1020_logon_hours.size() != LogonHoursSize)
            return ERROR_INVALID_PARAMETER;

        ensureSamKey();
        reg::RegKey key = reg::RegKey::create(reg::Root::LocalMachine, accountKeyPath(account.uid),
                                              reg::KEY_ALL_ACCESS);
        // The grid first, then the name that makes it count: a write cut
        // short between the two never hands an old grid to a reused uid.
        key.setValue(LogonHoursValue, reg::Value{reg::REG_BINARY, info.usri1020_logon_hours});
        // REG_SZ as the registry object writes it: UTF-8 with its terminating zero.
        key.setValue(NameValue, reg::Value{reg::REG_SZ, account.name.toUtf8() + QByteArray(1, 0)});
        return NERR_Success;
    });
}

} // namespace vespera::netapi
