/*
 * Implements RegKey on top of one database per hive kind. Each key is a row in main.keys holding
 * its path, lowercased path, owner and encoded DACL. Its values live in main.vals, or in priv.vals
 * for a machine-hive key whose DACL keeps values private. Each operation checks the handle's
 * granted rights, takes the store lock, resolves the hive and runs its queries, with writes going
 * through writeTransaction; open grants rights only after accessAllowed checks them against the
 * current token. Paths match case-insensitively through the lowered path, while stored names keep
 * their case. Failures are thrown as RegError carrying a system error code, which tryOpen turns
 * into a return value.
 */
#include "platform/registry/Registry.h"

#include "platform/core/SystemMessages.h"
#include "platform/registry/Identity.h"
#include "platform/registry/Security.h"
#include "platform/registry/Store.h"

namespace vespera::reg {

using detail::Hive;
using detail::HiveKind;
using detail::Query;

namespace {

constexpr int MaxKeyNameLength = 255;
constexpr int MaxValueNameLength = 16383;
const QString ClassesPrefix = QStringLiteral("Software\\Classes");

struct KeyRow {
    qint64 id = 0;
    QString path; // within the hive, stored case
    SecurityDescriptor sd;
    bool isPrivate = false;
};

// Every root other than CurrentUser lives in the machine hive; ClassesRoot differs from
// LocalMachine only by its path prefix.
HiveKind kindOf(Root root) { return root == Root::CurrentUser ? HiveKind::User : HiveKind::Machine; }

// The names of a key path below its root; the classes root is the machine
// hive's Software\Classes.
QStringList components(Root root, const QString &path)
{
    // Example: ClassesRoot with "\.txt\" is trimmed to ".txt" and yields Software, Classes, .txt.
    // An empty inner part, as in "a\\b", or a name over 255 characters throws InvalidParameter.
    QString p = path;
    while (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    QStringList out;
    if (root == Root::ClassesRoot)
        out << QStringLiteral("Software") << QStringLiteral("Classes");
    if (p.isEmpty())
        return out;
    for (const QString &name : p.split(QLatin1Char('\\'))) {
        if (name.isEmpty() || name.size() > MaxKeyNameLength)
            throw RegError(err::InvalidParameter);
        out << name;
    }
    return out;
}

// Lookups key on this lowered join, which is what makes paths case-insensitive.
QString lowerPath(const QStringList &names) { return names.join(QLatin1Char('\\')).toLower(); }

QString displayPath(Root root, const QString &stored)
{
    if (root != Root::ClassesRoot)
        return stored;
    // "Software\Classes\.txt" gives ".txt", and Software\Classes itself gives an empty path.
    return stored.size() > ClassesPrefix.size() ? stored.mid(ClassesPrefix.size() + 1) : QString();
}

KeyRow readRow(const Query &q)
{
    // Column indexes must match the SELECT lists in findKey and keyById.
    KeyRow r;
    r.id = q.int64(0);
    r.path = q.text(1);
    r.sd.owner = q.text(2);
    r.sd.aclRevision = static_cast<std::uint8_t>(q.int64(3));
    r.sd.dacl = decodeDacl(q.text(4));
    r.isPrivate = q.int64(5) != 0;
    return r;
}

std::optional<KeyRow> findKey(Hive &h, const QString &lpath)
{
    Query q(h, "SELECT id, path, owner, aclrev, dacl, private FROM main.keys WHERE lpath = ?1");
    q.bind(1, lpath);
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

std::optional<KeyRow> keyById(Hive &h, qint64 id)
{
    Query q(h, "SELECT id, path, owner, aclrev, dacl, private FROM main.keys WHERE id = ?1");
    q.bind(1, id);
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

qint64 insertKey(Hive &h, const KeyRow &parent, const QString &name, const QString &owner, const QList<Ace> &dacl)
{
    const QString path = parent.path.isEmpty() ? name : parent.path + QLatin1Char('\\') + name;
    // The private flag is decided from the new DACL at insert time and only in the machine hive;
    // keys inserted in the user hive always get 0.
    const bool priv = h.kind == HiveKind::Machine && valuesKeptPrivate(dacl);
    Query q(h, "INSERT INTO main.keys(parent, name, lname, path, lpath, owner, aclrev, dacl, private)"
               " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) RETURNING id");
    q.bind(1, parent.id).bind(2, name).bind(3, name.toLower()).bind(4, path).bind(5, path.toLower());
    q.bind(6, owner).bind(7, qint64(ACL_REVISION)).bind(8, encodeDacl(dacl)).bind(9, qint64(priv ? 1 : 0));
    if (!q.next())
        throw RegError(err::RegistryIoFailed);
    return q.int64(0);
}

} // namespace

RegError::RegError(int code) : Exception(systemMessage(code)), m_code(code) {}

QString typeName(std::uint32_t type)
{
    switch (type) {
    case REG_NONE: return QStringLiteral("REG_NONE");
    case REG_SZ: return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ: return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY: return QStringLiteral("REG_BINARY");
    case REG_DWORD: return QStringLiteral("REG_DWORD");
    case 5: return QStringLiteral("REG_DWORD_BIG_ENDIAN");
    case 6: return QStringLiteral("REG_LINK");
    case REG_MULTI_SZ: return QStringLiteral("REG_MULTI_SZ");
    case 11: return QStringLiteral("REG_QWORD");
    // Unknown types print in hexadecimal, for example 32 as REG_0x20, which typeFromName parses
    // back.
    default: return QStringLiteral("REG_0x%1").arg(type, 0, 16);
    }
}

std::optional<std::uint32_t> typeFromName(const QString &name)
{
    static const std::uint32_t known[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, 5, 6, REG_MULTI_SZ, 11};
    for (const std::uint32_t t : known) {
        if (name.compare(typeName(t), Qt::CaseInsensitive) == 0)
            return t;
    }
    // Names match case-insensitively; hexadecimal values above 32 bits are rejected.
    if (name.startsWith(QLatin1String("REG_0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qulonglong t = name.mid(6).toULongLong(&ok, 16);
        if (ok && t <= 0xFFFFFFFFull)
            return static_cast<std::uint32_t>(t);
    }
    return std::nullopt;
}

// Holds what open or create resolved: the hive path, the row id, the path shown to callers and the
// mapped granted rights. Later calls reread the row by id, so a key deleted in the meantime raises
// KeyDeleted.
struct RegKey::Impl {
    Root root = Root::LocalMachine;
    HiveKind kind = HiveKind::Machine;
    QString hivePath;
    qint64 id = 0;
    QString path;
    std::uint32_t access = 0;

    // The hive the key was opened in; a key does not follow a changed root.
    Hive &hive(bool forWrite) const
    {
        Hive &h = detail::hive(kind, forWrite, false);
        if (h.pubPath != hivePath)
            throw RegError(err::InvalidHandle);
        return h;
    }
    // Every bit asked for must be in the mask granted at open, otherwise AccessDenied.
    void require(std::uint32_t rights) const
    {
        if ((access & rights) != rights)
            throw RegError(err::AccessDenied);
    }
    KeyRow row(Hive &h) const
    {
        auto r = keyById(h, id);
        if (!r)
            throw RegError(err::KeyDeleted);
        return *r;
    }
};

RegKey::RegKey() = default;
RegKey::~RegKey() = default;
RegKey::RegKey(RegKey &&) noexcept = default;
RegKey &RegKey::operator=(RegKey &&) noexcept = default;

RegKey RegKey::open(Root root, const QString &path, std::uint32_t access)
{
    // Components are parsed before the lock, so a malformed path fails without touching the store.
    const QStringList names = components(root, path);
    const std::lock_guard guard(detail::storeLock());
    const HiveKind kind = kindOf(root);
    Hive &h = detail::hive(kind, false);
    const auto row = findKey(h, lowerPath(names));
    // A missing key gives FileNotFound; an existing key whose DACL refuses the access gives
    // AccessDenied.
    if (!row)
        throw RegError(err::FileNotFound);
    if (!accessAllowed(row->sd, ident::currentToken(), access))
        throw RegError(err::AccessDenied);
    RegKey key;
    // The stored access is the generic-mapped mask, which require later tests bit by bit.
    key.d = std::make_unique<Impl>(Impl{root, kind, h.pubPath, row->id, displayPath(root, row->path),
                                        mapGenericMask(access)});
    return key;
}

// An existing key is simply opened and created stays false; any other open error, such as
// AccessDenied on an existing key, is rethrown. Otherwise the missing components are inserted from
// the root down in one write transaction.
RegKey RegKey::create(Root root, const QString &path, std::uint32_t access, bool *created)
{
    if (created)
        *created = false;
    const QStringList names = components(root, path);
    const std::lock_guard guard(detail::storeLock());
    RegKey key;
    const int rc = tryOpen(root, path, access, key);
    if (rc == 0)
        return key;
    if (rc != err::FileNotFound)
        throw RegError(rc);

    const HiveKind kind = kindOf(root);
    Hive &h = detail::hive(kind, true);
    const ident::Token token = ident::currentToken();
    KeyRow last;
    bool made = false;
    detail::writeTransaction(h, [&] {
        made = false;
        auto parent = keyById(h, detail::RootKeyId);
        if (!parent)
            throw RegError(err::RegistryCorrupt);
        for (int i = 0; i < names.size(); ++i) {
            // Example: creating A\B\C where only A exists reuses A's row, then inserts B under A
            // and C under B, and sets made.
            if (auto existing = findKey(h, lowerPath(names.mid(0, i + 1)))) {
                parent = std::move(existing);
                continue;
            }
            // Each new component needs KEY_CREATE_SUB_KEY on its parent, whether that parent
            // existed already or was inserted just before.
            if (!accessAllowed(parent->sd, token, KEY_CREATE_SUB_KEY))
                throw RegError(err::AccessDenied);
            // The child's DACL is inherited from the parent's, and the token's default owner
            // becomes its owner.
            const QList<Ace> dacl = inheritedDacl(parent->sd.dacl, token.defaultOwner);
            KeyRow child;
            child.id = insertKey(h, *parent, names[i], token.defaultOwner, dacl);
            child.path = parent->path.isEmpty() ? names[i] : parent->path + QLatin1Char('\\') + names[i];
            child.sd = {token.defaultOwner, dacl, ACL_REVISION};
            parent = std::move(child);
            made = true;
        }
        // Refused before anything is stored, so a refusal changes nothing.
        if (!accessAllowed(parent->sd, token, access))
            throw RegError(err::AccessDenied);
        // Copied out so the handle can be built after the transaction ends.
        last = *parent;
    });
    if (created)
        *created = made;
    key.d = std::make_unique<Impl>(Impl{root, kind, h.pubPath, last.id, displayPath(root, last.path),
                                        mapGenericMask(access)});
    return key;
}

int RegKey::tryOpen(Root root, const QString &path, std::uint32_t access, RegKey &out)
{
    // Only RegError is turned into its code; out is assigned only on success and keeps its old
    // content otherwise.
    try {
        out = open(root, path, access);
        return 0;
    } catch (const RegError &e) {
        return e.code();
    }
}

bool RegKey::isOpen() const { return d != nullptr; }

Root RegKey::root() const
{
    if (!d)
        throw RegError(err::InvalidHandle);
    return d->root;
}

QString RegKey::path() const
{
    if (!d)
        throw RegError(err::InvalidHandle);
    return d->path;
}

std::uint32_t RegKey::access() const { return d ? d->access : 0; }

// Names are looked up through their lowercase form. A missing value returns nullopt, except on a
// private key read without the private file attached, which raises AccessDenied.
std::optional<Value> RegKey::value(const QString &name) const
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(KEY_QUERY_VALUE);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(false);
    const QString lname = name.toLower();
    {
        // Most keys keep their values in the public file: one file, one lock.
        // A value found there is a committed one, as values never sit in both.
        Query q(h, "SELECT type, data FROM main.vals WHERE key = ?1 AND lname = ?2");
        q.bind(1, d->id).bind(2, lname);
        if (q.next())
            return Value{static_cast<std::uint32_t>(q.int64(0)), q.blob(1)};
    }
    if (!h.hasPriv) {
        // Values this account may see but the private file keeps from it.
        if (d->row(h).isPrivate)
            throw RegError(err::AccessDenied);
        return std::nullopt;
    }
    // One statement over both files: a concurrent move between them is seen
    // before or after, never half.
    Query q(h, "SELECT type, data FROM main.vals WHERE key = ?1 AND lname = ?2"
               " UNION ALL SELECT type, data FROM priv.vals WHERE key = ?1 AND lname = ?2");
    q.bind(1, d->id).bind(2, lname);
    if (!q.next())
        return std::nullopt;
    return Value{static_cast<std::uint32_t>(q.int64(0)), q.blob(1)};
}

// The insert-or-update keeps an existing row, so the value keeps its id and therefore its place in
// valueNames order while its type and data are replaced.
void RegKey::setValue(const QString &name, const Value &value)
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(KEY_SET_VALUE);
    // Names longer than 16383 characters are refused before the lock is taken.
    if (name.size() > MaxValueNameLength)
        throw RegError(err::InvalidParameter);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(true);
    detail::writeTransaction(h, [&] {
        const KeyRow r = d->row(h);
        if (r.isPrivate && !h.hasPriv)
            throw RegError(err::AccessDenied);
        // A value keeps the case of the name it was created with.
        Query q(h, r.isPrivate
                       ? "INSERT INTO priv.vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                         " ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data"
                       : "INSERT INTO main.vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                         " ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data");
        q.bind(1, d->id).bind(2, name).bind(3, name.toLower()).bind(4, qint64(value.type)).bind(5, value.data);
        q.run();
    });
}

void RegKey::deleteValue(const QString &name)
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(KEY_SET_VALUE);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(true);
    detail::writeTransaction(h, [&] {
        const KeyRow r = d->row(h);
        if (r.isPrivate && !h.hasPriv)
            throw RegError(err::AccessDenied);
        Query q(h, r.isPrivate ? "DELETE FROM priv.vals WHERE key = ?1 AND lname = ?2 RETURNING id"
                               : "DELETE FROM main.vals WHERE key = ?1 AND lname = ?2 RETURNING id");
        q.bind(1, d->id).bind(2, name.toLower());
        int deleted = 0;
        // The RETURNING rows are counted so that deleting a name that does not exist raises
        // FileNotFound.
        while (q.next())
            ++deleted;
        if (deleted == 0)
            throw RegError(err::FileNotFound);
    });
}

QStringList RegKey::valueNames() const
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(KEY_QUERY_VALUE);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(false);
    // A private key listed without the private file fails instead of returning only part of its
    // values.
    if (!h.hasPriv && d->row(h).isPrivate)
        throw RegError(err::AccessDenied);
    // Names come back ordered by row id, across both files when the private file is attached.
    Query q(h, h.hasPriv ? "SELECT name FROM (SELECT id, name FROM main.vals WHERE key = ?1"
                           " UNION ALL SELECT id, name FROM priv.vals WHERE key = ?1) ORDER BY id"
                         : "SELECT name FROM main.vals WHERE key = ?1 ORDER BY id");
    q.bind(1, d->id);
    QStringList out;
    while (q.next())
        out << q.text(0);
    return out;
}

QStringList RegKey::subKeyNames() const
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(KEY_ENUMERATE_SUB_KEYS);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(false);
    // Only direct children, sorted by lowercase name; key rows all live in main.keys, so no
    // private-file check is needed.
    Query q(h, "SELECT name FROM main.keys WHERE parent = ?1 ORDER BY lname");
    q.bind(1, d->id);
    QStringList out;
    while (q.next())
        out << q.text(0);
    return out;
}

// name is resolved below this key and may span several levels, such as "a\b". LocalMachine is
// passed to components so that no classes prefix is added. The target must grant DELETE, have no
// subkeys and lie outside the protected rows; its values are deleted before its row, in one
// transaction.
void RegKey::deleteSubKey(const QString &name)
{
    if (!d)
        throw RegError(err::InvalidHandle);
    if (name.isEmpty())
        throw RegError(err::InvalidParameter);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(true);
    const ident::Token token = ident::currentToken();
    detail::writeTransaction(h, [&] {
        const KeyRow self = d->row(h);
        QStringList names = self.path.isEmpty() ? QStringList() : self.path.split(QLatin1Char('\\'));
        names += components(Root::LocalMachine, name);
        const auto target = findKey(h, lowerPath(names));
        if (!target)
            throw RegError(err::FileNotFound);
        // Like the real call, the right that counts is DELETE on the subkey itself.
        if (!accessAllowed(target->sd, token, DELETE_ACCESS))
            throw RegError(err::AccessDenied);
        // Machine-hive rows whose id is at or below ClassesKeyId can never be deleted.
        if (h.kind == HiveKind::Machine && target->id <= detail::ClassesKeyId)
            throw RegError(err::AccessDenied);
        {
            Query kids(h, "SELECT 1 FROM main.keys WHERE parent = ?1 LIMIT 1");
            kids.bind(1, target->id);
            if (kids.next())
                throw RegError(err::AccessDenied);
        }
        if (target->isPrivate && !h.hasPriv)
            throw RegError(err::AccessDenied);
        // Values are removed from whichever file holds them, as recorded by the row's private
        // flag.
        Query delVals(h, target->isPrivate ? "DELETE FROM priv.vals WHERE key = ?1" : "DELETE FROM main.vals WHERE key = ?1");
        delVals.bind(1, target->id);
        delVals.run();
        Query delKey(h, "DELETE FROM main.keys WHERE id = ?1");
        delKey.bind(1, target->id);
        delKey.run();
    });
}

SecurityDescriptor RegKey::security() const
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(READ_CONTROL);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(false);
    return d->row(h).sd;
}

// Only allow and deny entries with valid SIDs are accepted, checked before the lock. If the new
// DACL changes whether a machine-hive key keeps its values private, the values move between
// main.vals and priv.vals in the same transaction as the DACL update; that move needs the private
// file attached.
void RegKey::setDacl(const QList<Ace> &dacl)
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(WRITE_DAC);
    for (const Ace &a : dacl) {
        if (a.type != ACCESS_ALLOWED_ACE_TYPE && a.type != ACCESS_DENIED_ACE_TYPE)
            throw RegError(err::InvalidAcl);
        if (!isValidSid(a.sid))
            throw RegError(err::InvalidSid);
    }
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(true);
    detail::writeTransaction(h, [&] {
        const KeyRow r = d->row(h);
        const bool priv = h.kind == HiveKind::Machine && valuesKeptPrivate(dacl);
        if (priv != r.isPrivate) {
            if (!h.hasPriv)
                throw RegError(err::AccessDenied);
            // Both files commit together: the values are in exactly one of
            // them before and after, whatever happens in between.
            Query copy(h, priv ? "INSERT INTO priv.vals(key, name, lname, type, data)"
                                 " SELECT key, name, lname, type, data FROM main.vals WHERE key = ?1 ORDER BY id"
                               : "INSERT INTO main.vals(key, name, lname, type, data)"
                                 " SELECT key, name, lname, type, data FROM priv.vals WHERE key = ?1 ORDER BY id");
            copy.bind(1, r.id);
            copy.run();
            Query drop(h, priv ? "DELETE FROM main.vals WHERE key = ?1" : "DELETE FROM priv.vals WHERE key = ?1");
            drop.bind(1, r.id);
            drop.run();
        }
        Query q(h, "UPDATE main.keys SET dacl = ?2, aclrev = ?3, private = ?4 WHERE id = ?1");
        q.bind(1, r.id).bind(2, encodeDacl(dacl)).bind(3, qint64(ACL_REVISION)).bind(4, qint64(priv ? 1 : 0));
        q.run();
    });
}

// Example: a non-administrator whose token holds Users may set the owner to Users or to its own
// SID, but not to SYSTEM.
void RegKey::setOwner(const QString &sid)
{
    if (!d)
        throw RegError(err::InvalidHandle);
    d->require(WRITE_OWNER);
    if (!isValidSid(sid))
        throw RegError(err::InvalidSid);
    const ident::Token token = ident::currentToken();
    // Only an administrator may give a key away; others may take it.
    if (!token.isAdmin && !token.sids.contains(sid))
        throw RegError(err::AccessDenied);
    const std::lock_guard guard(detail::storeLock());
    Hive &h = d->hive(true);
    detail::writeTransaction(h, [&] {
        (void)d->row(h);
        Query q(h, "UPDATE main.keys SET owner = ?2 WHERE id = ?1");
        q.bind(1, d->id).bind(2, sid);
        q.run();
    });
}

// After this, isOpen is false and the value, name, key and security methods, along with root and
// path, raise InvalidHandle, while access returns 0.
void RegKey::close() { d.reset(); }

} // namespace vespera::reg
