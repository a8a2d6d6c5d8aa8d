#pragma once
// Who runs the program, and the names and SIDs of accounts. Local accounts
// come from the passwd database under VESPERA_ROOT; their SIDs are
// S-1-5-21-<three numbers from the machine id>-<uid>.

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace vespera::ident {

inline const QString SystemSid = QStringLiteral("S-1-5-18");             // NT AUTHORITY\SYSTEM
inline const QString AdministratorsSid = QStringLiteral("S-1-5-32-544"); // BUILTIN\Administrators
inline const QString UsersSid = QStringLiteral("S-1-5-32-545");          // BUILTIN\Users
inline const QString EveryoneSid = QStringLiteral("S-1-1-0");            // Everyone
inline const QString CreatorOwnerSid = QStringLiteral("S-1-3-0");        // CREATOR OWNER

struct PasswdEntry {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
    QString home;
    QString shell;
};

// The passwd database under VESPERA_ROOT, in file order.
[[nodiscard]] QList<PasswdEntry> readPasswd();

// The machine part of local SIDs ("S-1-5-21-a-b-c"), from
// $VESPERA_ROOT/etc/machine-id; stable for a machine.
[[nodiscard]] QString machineSidPrefix();
// The local computer's name, as the domain of local accounts.
[[nodiscard]] QString computerName();

// The running account: its SID and every SID it holds (user, groups; root
// also holds SYSTEM and Administrators).
struct Token {
    uid_t uid = 0;
    QString userSid;
    QStringList sids;
    bool isAdmin = false; // root: may do everything
    // The owner a new key gets: Administrators for an administrator, else the user.
    QString defaultOwner;
};
[[nodiscard]] Token currentToken();
// Forgets the cached token and machine SID prefix (they are otherwise kept
// per process, account and VESPERA_ROOT).
void resetIdentityCache();

// Name <-> SID. lookupSid accepts "name", "DOMAIN\name"; lookupName gives
// domain and name. Both return nullopt when nothing maps (error 1332).
struct AccountName {
    QString domain;
    QString name;
};
[[nodiscard]] std::optional<QString> lookupSid(const QString &accountName);
[[nodiscard]] std::optional<AccountName> lookupName(const QString &sid);

} // namespace vespera::ident
