/*
 * Decides key access for a token and builds the access lists that keys carry. accessAllowed maps
 * generic bits through mapGenericMask, credits the owner with two implicit rights, then walks the
 * DACL in stored order. inheritedDacl derives a new subkey's list from its parent's, and
 * valuesKeptPrivate decides from a list whether the key's values go to the private file.
 * encodeDacl and decodeDacl convert lists to and from the stored text, and the two root functions
 * give the hive roots' default lists.
 */
#include "platform/registry/Security.h"

#include <QStringList>

namespace vespera::reg {

std::uint32_t mapGenericMask(std::uint32_t mask)
{
    // Generic bits are stripped and replaced by key rights, e.g. 0x80000002 (GENERIC_READ plus
    // KEY_SET_VALUE) becomes 0x0002 | KEY_READ 0x00020019 = 0x0002001B.
    std::uint32_t out = mask & ~(GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
    if (mask & GENERIC_ALL)
        out |= KEY_ALL_ACCESS;
    if (mask & GENERIC_READ)
        out |= KEY_READ;
    if (mask & GENERIC_WRITE)
        out |= KEY_WRITE;
    if (mask & GENERIC_EXECUTE)
        out |= KEY_EXECUTE;
    return out;
}

bool accessAllowed(const SecurityDescriptor &sd, const ident::Token &token, std::uint32_t desired)
{
    // Administrators return before the DACL walk, so no deny entry ever applies to them.
    if (token.isAdmin)
        return true;
    desired = mapGenericMask(desired);
    std::uint32_t granted = 0;
    // The owner implicitly gets only READ_CONTROL and WRITE_DAC, and only the requested part of
    // them; a desired mask of zero also passes the next check.
    if (token.sids.contains(sd.owner))
        granted |= (READ_CONTROL | WRITE_DAC) & desired;
    if ((granted & desired) == desired)
        return true;
    for (const Ace &ace : sd.dacl) {
        // Inherit-only entries are meant for subkeys and grant or deny nothing on this key.
        if (ace.flags & INHERIT_ONLY_ACE)
            continue;
        if (!token.sids.contains(ace.sid))
            continue;
        const std::uint32_t mask = mapGenericMask(ace.mask);
        if (ace.type == ACCESS_DENIED_ACE_TYPE) {
            // A deny refuses only rights not yet granted by earlier allow entries, so order
            // decides: allow KEY_READ before deny KEY_READ for the same SID still passes a
            // KEY_READ request.
            if (mask & desired & ~granted)
                return false;
        } else if (ace.type == ACCESS_ALLOWED_ACE_TYPE) {
            granted |= mask & desired;
            if (granted == desired)
                return true;
        }
    }
    // Reached when the list runs out before every requested right is granted, including for an
    // empty DACL.
    return false;
}

QList<Ace> inheritedDacl(const QList<Ace> &parent, const QString &newOwner)
{
    QList<Ace> out;
    for (const Ace &ace : parent) {
        // Entries with only OBJECT_INHERIT_ACE do not reach subkeys.
        if (!(ace.flags & CONTAINER_INHERIT_ACE))
            continue;
        // With NO_PROPAGATE_INHERIT_ACE the child gets the entry without inherit flags, so it
        // stops at that child.
        const bool propagate = !(ace.flags & NO_PROPAGATE_INHERIT_ACE);
        if (ace.sid == ident::CreatorOwnerSid) {
            // The effective entry names the owner; the CREATOR OWNER entry
            // itself travels on, inherit-only, for grandchildren.
            out.append({ace.type, INHERITED_ACE, ace.mask, newOwner});
            if (propagate) {
                const auto flags = static_cast<std::uint8_t>(
                    (ace.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) | INHERIT_ONLY_ACE | INHERITED_ACE);
                out.append({ace.type, flags, ace.mask, ace.sid});
            }
            continue;
        }
        // The parent's INHERIT_ONLY_ACE is dropped, so the copy is effective on the new key.
        std::uint8_t flags = INHERITED_ACE;
        if (propagate)
            flags |= ace.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        out.append({ace.type, flags, ace.mask, ace.sid});
    }
    return out;
}

bool valuesKeptPrivate(const QList<Ace> &dacl)
{
    // Anyone who can open the public file can read what is in it, so only
    // values that every account may read belong there: an entry for one
    // account, or a deny entry, makes the difference the file cannot keep.
    bool everyoneReads = false;
    for (const Ace &ace : dacl) {
        if (ace.flags & INHERIT_ONLY_ACE)
            continue;
        if (!(mapGenericMask(ace.mask) & KEY_QUERY_VALUE))
            continue;
        // Administrators and SYSTEM read the private file; CREATOR OWNER in
        // an effective entry matches no account.
        const bool privileged = ace.sid == ident::SystemSid || ace.sid == ident::AdministratorsSid
            || ace.sid == ident::CreatorOwnerSid;
        if (ace.type == ACCESS_DENIED_ACE_TYPE) {
            // A deny entry with query rights for an ordinary account forces the private file.
            if (!privileged)
                return true;
        } else if (ace.type == ACCESS_ALLOWED_ACE_TYPE && (ace.sid == ident::EveryoneSid || ace.sid == ident::UsersSid)) {
            everyoneReads = true;
        }
    }
    return !everyoneReads;
}

bool isValidSid(const QString &sid)
{
    // The limit is 184 characters and at most 16 numbers after "S-1-"; each must be all digits and
    // fit in 48 bits, so "S-1-5-18" passes and "S-1-" fails on its empty part.
    if (!sid.startsWith(QLatin1String("S-1-")) || sid.size() > 184)
        return false;
    const QStringList parts = sid.mid(4).split(QLatin1Char('-'));
    if (parts.size() > 16)
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        if (p.isEmpty() || p.toULongLong(&ok) > 0xFFFFFFFFFFFFull || !ok)
            return false;
        for (const QChar c : p) {
            if (!c.isDigit())
                return false;
        }
    }
    return true;
}

QString encodeDacl(const QList<Ace> &dacl)
{
    QString out;
    for (const Ace &a : dacl)
        out += QStringLiteral("%1,%2,%3,%4\n").arg(a.type).arg(a.flags).arg(a.mask).arg(a.sid);
    return out;
}

QList<Ace> decodeDacl(const QString &text)
{
    QList<Ace> out;
    // Lines without exactly four fields are skipped; non-numeric fields decode as zero.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(','));
        if (f.size() != 4)
            continue;
        out.append({static_cast<std::uint8_t>(f[0].toUInt()), static_cast<std::uint8_t>(f[1].toUInt()),
                    static_cast<std::uint32_t>(f[2].toULong()), f[3]});
    }
    return out;
}

QList<Ace> machineRootDacl()
{
    // The CREATOR OWNER entry grants nothing on the root itself but becomes an owner entry in each
    // new subkey through inheritedDacl.
    return {
        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, ident::AdministratorsSid},
        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, ident::SystemSid},
        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, KEY_READ, ident::UsersSid},
        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE, KEY_ALL_ACCESS, ident::CreatorOwnerSid},
    };
}

QList<Ace> userRootDacl(const QString &userSid)
{
    return {
        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, userSid},
        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, ident::SystemSid},
        {ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, ident::AdministratorsSid},
    };
}

} // namespace vespera::reg
