/*
 * Presents one registry key's owner and access list as entries named by account. AccessList()
 * reads the key's DACL into the TAccessControlList. Add() and Clear() write the whole list back
 * through write(), which resolves trustees to SIDs and orders the entries before it replaces the
 * key's DACL. Store errors surface as ENTException carrying the store's code.
 */
#include "platform/regapi/TNTRegSecurity.h"

#include "platform/core/SystemMessages.h"
#include "platform/registry/Identity.h"

#include <algorithm>

namespace vespera {

namespace {

const QString NtAuthority = QStringLiteral("NT AUTHORITY");

QString accountText(const ident::AccountName &account)
{
    // Accounts of the NT AUTHORITY domain, and names with no domain, appear bare, as in "SYSTEM";
    // any other domain gives "DOMAIN\name".
    if (account.domain.isEmpty() || account.domain.compare(NtAuthority, Qt::CaseInsensitive) == 0)
        return account.name;
    return account.domain + QLatin1Char('\\') + account.name;
}

// Runs a store call and turns its failure into the security pack's error.
template <typename Fn>
auto guarded(Fn &&fn) -> decltype(fn())
{
    // Only RegError is converted, keeping its numeric code; any other exception passes through
    // unchanged.
    try {
        return fn();
    } catch (const reg::RegError &e) {
        throw ENTException(e.code());
    }
}

// These checks make the casts between entry types, flag sets and stored ACE fields in write() and
// AccessList() exact.
static_assert(actAccessAllowed == reg::ACCESS_ALLOWED_ACE_TYPE && actAccessDenied == reg::ACCESS_DENIED_ACE_TYPE);
static_assert(TAccessControlFlags{acfObjInherit, acfContainer}.aceFlags()
              == (reg::OBJECT_INHERIT_ACE | reg::CONTAINER_INHERIT_ACE));
static_assert(TAccessControlFlags{acfNoPropagate, acfInheritOnly, acfInherited}.aceFlags()
              == (reg::NO_PROPAGATE_INHERIT_ACE | reg::INHERIT_ONLY_ACE | reg::INHERITED_ACE));

} // namespace

const TAccessControlEntry &TAccessControlList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    return m_entries.at(index);
}

void TAccessControlList::Clear()
{
    // The key is emptied first; if that write throws, the cached entries stay as they were.
    write({});
    m_entries.clear();
}

void TAccessControlList::Add(const QString &trustee, std::uint32_t accessMask, TAccessControlFlags flags,
                             TAccessControlType aceType)
{
    if (aceType != actAccessAllowed && aceType != actAccessDenied)
        throw Exception(QStringLiteral("Invalid AceType parameter"));
    // The list mirrors the key: it changes only once the write succeeded.
    QList<TAccessControlEntry> entries = m_entries;
    // The new entry has no SID, so write() looks the trustee up by name.
    entries.append(TAccessControlEntry{trustee, accessMask, flags, aceType, {}});
    write(entries);
    m_entries = std::move(entries);
}

void TAccessControlList::write(const QList<TAccessControlEntry> &entries) const
{
    QList<reg::Ace> dacl;
    QList<int> rank; // sort key: inherited after not inherited, then allow after deny
    for (const TAccessControlEntry &e : entries) {
        QString sid = e.Sid;
        // Entries read from the key carry their SID. A trustee that cannot be resolved raises
        // NoneMapped (1332) before anything is written.
        if (sid.isEmpty()) {
            const std::optional<QString> found = ident::lookupSid(e.Trustee);
            if (!found)
                throw ENTException(err::NoneMapped);
            sid = *found;
        }
        const std::uint32_t mask = e.AccessMask == FullControlMask ? reg::KEY_ALL_ACCESS : e.AccessMask;
        dacl.append(reg::Ace{static_cast<std::uint8_t>(e.AceType), e.Flags.aceFlags(), mask, sid});
        // Ranks: own deny 0, own allow 1, inherited deny 2, inherited allow 3.
        rank.append((e.Flags.contains(acfInherited) ? 2 : 0) + (e.AceType == actAccessDenied ? 0 : 1));
    }
    QList<int> order(dacl.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort of the indices keeps the caller's order within each rank. For example, ranks
    // [1, 2, 0] for allow A, inherited deny B and deny C put C, A, B on the key. The cached list
    // keeps its unsorted order until AccessList() reads the key again.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank.at(a) < rank.at(b); });
    QList<reg::Ace> sorted;
    sorted.reserve(dacl.size());
    for (const int i : order)
        sorted.append(dacl.at(i));

    guarded([&] {
        reg::RegKey key = m_owner.openKey(reg::WRITE_DAC);
        key.setDacl(sorted);
    });
}

TNTRegSecurity::TNTRegSecurity() : m_list(*this) {}

TNTRegSecurity::TNTRegSecurity(reg::Root root, const QString &currentPath) : m_root(root), m_list(*this)
{
    SetCurrentPath(currentPath);
}

void TNTRegSecurity::SetCurrentPath(const QString &path)
{
    // Only one leading backslash is removed: "\Software\App" becomes "Software\App".
    m_path = path.startsWith(QLatin1Char('\\')) ? path.mid(1) : path;
}

reg::RegKey TNTRegSecurity::openKey(std::uint32_t access) const
{
    return reg::RegKey::open(m_root, m_path, access);
}

TAccessControlList &TNTRegSecurity::AccessList()
{
    const reg::SecurityDescriptor sd = guarded([&] { return openKey(reg::READ_CONTROL).security(); });
    QList<TAccessControlEntry> entries;
    entries.reserve(sd.dacl.size());
    for (const reg::Ace &ace : sd.dacl) {
        const std::optional<ident::AccountName> name = ident::lookupName(ace.sid);
        // The entry types share the stored type codes (0 allowed, 1 denied).
        const auto type = static_cast<TAccessControlType>(ace.type);
        // A SID with no account name is shown as the SID text itself. The SID is kept on the
        // entry, so a later write needs no name lookup.
        entries.append(TAccessControlEntry{name ? accountText(*name) : ace.sid, ace.mask,
                                           TAccessControlFlags::fromAceFlags(ace.flags), type, ace.sid});
    }
    // The same list object is refilled and returned, so references to it stay valid across reads.
    m_list.m_entries = std::move(entries);
    return m_list;
}

QString TNTRegSecurity::KeyOwner() const
{
    const QString owner = guarded([&] { return openKey(reg::READ_CONTROL).security().owner; });
    const std::optional<ident::AccountName> name = ident::lookupName(owner);
    // Unlike AccessList, an owner SID with no account name is an error rather than being shown
    // raw.
    if (!name)
        throw ENTException(err::NoneMapped);
    return accountText(*name);
}

} // namespace vespera
