/*
 * Maps local accounts to SIDs and back, and builds the token of the running user. A machine SID
 * prefix is derived from a hash of the machine id, and a local SID appends the uid to that prefix.
 * Five well-known SIDs are matched by name or by SID before the passwd database is consulted. The
 * prefix and the token sit in one mutex-guarded cache: prefixLocked rebuilds it after a fork or a
 * change of VESPERA_ROOT, and currentToken rebuilds the token when the effective uid changes.
 * Account lookups reread the passwd file on every call.
 */
#include "platform/registry/Identity.h"

#include "platform/core/Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace vespera::ident {

namespace {

const QString NtAuthority = QStringLiteral("NT AUTHORITY");
const QString Builtin = QStringLiteral("BUILTIN");

struct WellKnown {
    QString sid;
    QString domain;
    QString name;
};

const QList<WellKnown> &wellKnown()
{
    // Everyone and CREATOR OWNER have an empty domain, so a qualified lookup matches them only
    // with an empty domain, as in "\Everyone", and lookupName reports them with no domain.
    static const QList<WellKnown> list = {
        {SystemSid, NtAuthority, QStringLiteral("SYSTEM")},
        {AdministratorsSid, Builtin, QStringLiteral("Administrators")},
        {UsersSid, Builtin, QStringLiteral("Users")},
        {EveryoneSid, QString(), QStringLiteral("Everyone")},
        {CreatorOwnerSid, QString(), QStringLiteral("CREATOR OWNER")},
    };
    return list;
}

// Reads at most 64 KiB; a missing or unreadable file gives an empty array.
QByteArray readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

// The passwd database is read whole: a machine may hold thousands of accounts.
QByteArray readWholeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The first twelve bytes of the SHA-256 of the trimmed machine id become three little-endian
// 32-bit numbers, so the prefix changes only when the machine id does.
QString computePrefix()
{
    const QByteArray id = readSmallFile(paths::machinePath(QStringLiteral("etc/machine-id"))).trimmed();
    if (id.isEmpty())
        return QStringLiteral("S-1-5-21-0-0-0"); // no machine id: still a stable, valid prefix
    const QByteArray h = QCryptographicHash::hash(id, QCryptographicHash::Sha256);
    const auto *p = reinterpret_cast<const uchar *>(h.constData());
    return QStringLiteral("S-1-5-21-%1-%2-%3")
        .arg(qFromLittleEndian<quint32>(p))
        .arg(qFromLittleEndian<quint32>(p + 4))
        .arg(qFromLittleEndian<quint32>(p + 8));
}

// Token and SID prefix are asked for on every key open: keep them per
// process, account and root so a fork, a setuid or a new VESPERA_ROOT is
// noticed without rereading files each time.
struct TokenCache {
    std::mutex lock;
    // Starts at a value the fork counter does not hold at first use, so the first call computes
    // the prefix.
    unsigned generation = ~0u;
    uid_t euid = static_cast<uid_t>(-1);
    std::string root; // VESPERA_ROOT as last seen
    QString prefix;
    Token token;
};

TokenCache &tokenCache()
{
    static TokenCache c;
    return c;
}

std::atomic<unsigned> forks{0};

// getpid() is a system call; a fork handler tells a child apart for free.
unsigned forkGeneration()
{
    // The child handler is registered on the first call; each later fork increments the counter in
    // the child, so a prefix cached by the parent is seen as stale there.
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)registered;
    return forks.load(std::memory_order_relaxed);
}

std::string rootEnv()
{
    const char *v = ::getenv("VESPERA_ROOT");
    // The marker keeps an unset variable distinct from one set to the empty string, so switching
    // between the two also refreshes the cache.
    return v ? std::string(v) : std::string("\x01unset");
}

// With c.lock held.
const QString &prefixLocked(TokenCache &c)
{
    const std::string root = rootEnv();
    // The token is cleared together with the prefix because its SIDs embed the prefix;
    // currentToken rebuilds it on its next call.
    if (c.generation != forkGeneration() || c.root != root || c.prefix.isEmpty()) {
        c.prefix = computePrefix();
        c.root = root;
        c.generation = forkGeneration();
        c.token = Token(); // built on the old prefix
    }
    return c.prefix;
}

// Example with prefix P: uid 1000 gets P-1000, Everyone and Users, with P-1000 as default owner.
// uid 0 also gets SYSTEM and Administrators, isAdmin and Administrators as default owner. uid 999
// holds only its own SID and Everyone.
Token buildToken(uid_t uid, const QString &prefix)
{
    Token t;
    t.uid = uid;
    t.userSid = prefix + QLatin1Char('-') + QString::number(uid);
    t.sids << t.userSid << EveryoneSid;
    // Ordinary accounts (and root) are members of Users; system accounts
    // below 1000 are not, so they get only what Everyone gets.
    if (uid == 0 || uid >= 1000)
        t.sids << UsersSid;
    if (uid == 0) {
        t.isAdmin = true;
        t.sids << SystemSid << AdministratorsSid;
        t.defaultOwner = AdministratorsSid;
    } else {
        t.defaultOwner = t.userSid;
    }
    return t;
}

std::optional<PasswdEntry> findUser(const std::function<bool(const PasswdEntry &)> &match)
{
    // Parses the whole passwd file on each call and returns the first match in file order.
    for (const PasswdEntry &e : readPasswd()) {
        if (match(e))
            return e;
    }
    return std::nullopt;
}

} // namespace

// Skips comment lines, lines with fewer than seven colon fields, an empty name, or a uid or gid
// that is not a number; a missing file gives an empty list.
QList<PasswdEntry> readPasswd()
{
    QList<PasswdEntry> out;
    const QByteArray text = readWholeFile(paths::machinePath(QStringLiteral("etc/passwd")));
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split(':');
        if (f.size() < 7 || f[0].isEmpty())
            continue;
        bool okUid = false;
        bool okGid = false;
        const qulonglong uid = f[2].toULongLong(&okUid);
        const qulonglong gid = f[3].toULongLong(&okGid);
        if (!okUid || !okGid)
            continue;
        out.append({QString::fromUtf8(f[0]), static_cast<uid_t>(uid), static_cast<gid_t>(gid),
                    QString::fromUtf8(f[5]), QString::fromUtf8(f[6])});
    }
    return out;
}

QString machineSidPrefix()
{
    TokenCache &c = tokenCache();
    const std::lock_guard guard(c.lock);
    return prefixLocked(c);
}

QString computerName()
{
    // Only the first line of the hostname file counts, with the system host name as fallback; the
    // result is upper-cased.
    QString name = QString::fromUtf8(readSmallFile(paths::machinePath(QStringLiteral("etc/hostname")))).section(
        QLatin1Char('\n'), 0, 0).trimmed();
    if (name.isEmpty()) {
        char buf[256] = {};
        if (gethostname(buf, sizeof buf - 1) == 0)
            name = QString::fromLocal8Bit(buf).trimmed();
    }
    return name.toUpper();
}

Token currentToken()
{
    TokenCache &c = tokenCache();
    const std::lock_guard guard(c.lock);
    const QString &prefix = prefixLocked(c);
    const uid_t euid = geteuid();
    // The cached token is reused while the effective uid matches; after a setuid the new uid
    // forces a rebuild.
    if (c.euid != euid || c.token.userSid.isEmpty()) {
        c.token = buildToken(euid, prefix);
        c.euid = euid;
    }
    return c.token;
}

void resetIdentityCache()
{
    TokenCache &c = tokenCache();
    const std::lock_guard guard(c.lock);
    // Clearing the prefix makes the next prefixLocked recompute it, because an empty prefix is one
    // of its triggers.
    c.prefix.clear();
    c.token = Token();
}

// Well-known names are tried first: a bare name matches whatever their domain, a qualified name
// needs the matching domain. Local accounts are looked up only for a bare name, the domain "." or
// this computer's name. So "BUILTIN\Users" gives the Users SID, while "OTHER\alice" gives nullopt.
std::optional<QString> lookupSid(const QString &accountName)
{
    QString domain;
    QString name = accountName.trimmed();
    const bool qualified = name.contains(QLatin1Char('\\'));
    if (qualified) {
        domain = name.section(QLatin1Char('\\'), 0, 0);
        name = name.section(QLatin1Char('\\'), 1);
    }
    if (name.isEmpty())
        return std::nullopt;
    for (const WellKnown &w : wellKnown()) {
        if (name.compare(w.name, Qt::CaseInsensitive) != 0)
            continue;
        if (!qualified || domain.compare(w.domain, Qt::CaseInsensitive) == 0)
            return w.sid;
    }
    if (qualified && domain != QLatin1String(".") && domain.compare(computerName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Account names are case-sensitive on this system; prefer an exact match.
    auto user = findUser([&](const PasswdEntry &e) { return e.name == name; });
    if (!user)
        user = findUser([&](const PasswdEntry &e) { return e.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (!user)
        return std::nullopt;
    return machineSidPrefix() + QLatin1Char('-') + QString::number(user->uid);
}

// Only SIDs under this machine's prefix with a purely numeric last part are mapped to passwd
// accounts, with the computer name as domain; for example prefix-1000 becomes COMPUTER and the
// name of uid 1000.
std::optional<AccountName> lookupName(const QString &sid)
{
    for (const WellKnown &w : wellKnown()) {
        if (sid.compare(w.sid, Qt::CaseInsensitive) == 0)
            return AccountName{w.domain, w.name};
    }
    const QString prefix = machineSidPrefix() + QLatin1Char('-');
    if (!sid.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const qulonglong uid = sid.mid(prefix.size()).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    const auto user = findUser([&](const PasswdEntry &e) { return e.uid == uid; });
    if (!user)
        return std::nullopt;
    return AccountName{computerName(), user->name};
}

} // namespace vespera::ident
