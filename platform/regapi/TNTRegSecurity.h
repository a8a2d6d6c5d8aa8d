#pragma once
// The key-security component: the owner and access list of one registry key,
// named by RootKey and CurrentPath. It keeps no key open; every read and write
// opens the key for just that (READ_CONTROL to read, WRITE_DAC to write).
// A system error raises ENTException, "code: text".

#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>

#include "platform/registry/Registry.h"

namespace vespera {

enum TAccessControlFlag : std::uint8_t {
    acfObjInherit,
    acfContainer,
    acfNoPropagate,
    acfInheritOnly,
    acfInherited,
};

// A set of TAccessControlFlag.
class TAccessControlFlags {
public:
    constexpr TAccessControlFlags() = default;
    constexpr TAccessControlFlags(std::initializer_list<TAccessControlFlag> flags)
    {
        for (const TAccessControlFlag f : flags)
            m_bits = static_cast<std::uint8_t>(m_bits | bit(f));
    }
    [[nodiscard]] constexpr bool contains(TAccessControlFlag f) const { return (m_bits & bit(f)) != 0; }
    constexpr void insert(TAccessControlFlag f) { m_bits = static_cast<std::uint8_t>(m_bits | bit(f)); }
    [[nodiscard]] constexpr bool isEmpty() const { return m_bits == 0; }
    // The entry flags as stored: 0x01 object inherit ... 0x10 inherited.
    [[nodiscard]] constexpr std::uint8_t aceFlags() const { return m_bits; }
    [[nodiscard]] static constexpr TAccessControlFlags fromAceFlags(std::uint8_t aceFlags)
    {
        TAccessControlFlags result;
        result.m_bits = static_cast<std::uint8_t>(aceFlags & 0x1F);
        return result;
    }
    friend constexpr bool operator==(TAccessControlFlags, TAccessControlFlags) = default;

private:
    static constexpr std::uint8_t bit(TAccessControlFlag f) { return static_cast<std::uint8_t>(1u << f); }
    std::uint8_t m_bits = 0;
};

enum TAccessControlType : std::uint8_t {
    actAccessAllowed,
    actAccessDenied,
    actSystemAudit,
    actSystemAlarm,
};

// The pack's "full control"; written as KEY_ALL_ACCESS.
constexpr std::uint32_t FullControlMask = 0x08000000;

struct TAccessControlEntry {
    QString Trustee; // "DOMAIN\name", a bare name for NT AUTHORITY, or the SID when it maps to no name
    std::uint32_t AccessMask = 0;
    TAccessControlFlags Flags;
    TAccessControlType AceType = actAccessAllowed;
    // The SID the entry was read with; empty for an entry added by name.
    QString Sid;
};

class TNTRegSecurity;

// The access list of the component's key as last read. Clear and Add write
// the whole list to the key at once.
class TAccessControlList {
public:
    [[nodiscard]] int Count() const { return static_cast<int>(m_entries.size()); }
    // Throws EListError outside 0..Count()-1.
    [[nodiscard]] const TAccessControlEntry &Items(int index) const;
    [[nodiscard]] const QList<TAccessControlEntry> &entries() const { return m_entries; }

    void Clear();
    void Add(const QString &trustee, std::uint32_t accessMask, TAccessControlFlags flags,
             TAccessControlType aceType);

private:
    friend class TNTRegSecurity;
    explicit TAccessControlList(TNTRegSecurity &owner) : m_owner(owner) {}
    void write(const QList<TAccessControlEntry> &entries) const;

    TNTRegSecurity &m_owner;
    QList<TAccessControlEntry> m_entries;
};

class TNTRegSecurity {
public:
    TNTRegSecurity();
    TNTRegSecurity(reg::Root root, const QString &currentPath);
    TNTRegSecurity(const TNTRegSecurity &) = delete;
    TNTRegSecurity &operator=(const TNTRegSecurity &) = delete;

    [[nodiscard]] reg::Root RootKey() const { return m_root; }
    void SetRootKey(reg::Root root) { m_root = root; }
    [[nodiscard]] QString CurrentPath() const { return m_path; }
    // A leading backslash is accepted and dropped.
    void SetCurrentPath(const QString &path);

    // Fetches the key's access list afresh; the returned list replaces what
    // an earlier read gave.
    [[nodiscard]] TAccessControlList &AccessList();
    // The owner's account name: "DOMAIN\name", or "name" for NT AUTHORITY.
    [[nodiscard]] QString KeyOwner() const;

private:
    friend class TAccessControlList;
    [[nodiscard]] reg::RegKey openKey(std::uint32_t access) const;

    reg::Root m_root = reg::Root::ClassesRoot;
    QString m_path;
    TAccessControlList m_list;
};

} // namespace vespera
