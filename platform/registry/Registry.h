#pragma once
// The embedded registry store: hives of keys and typed values kept in SQLite,
// with an owner and an access list per key, checked against the running
// account. See platform/registry/README.md for the data model.
//
// RegKey is the low-level handle (what an HKEY is to the real API). The
// registry object the windows use (TRegistry) and the key-security component
// (TNTRegSecurity) sit on top of it in platform/regapi.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/Errors.h"

namespace vespera::reg {

enum class Root { ClassesRoot, CurrentUser, LocalMachine };

// Value types.
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;

// Access rights.
constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr std::uint32_t KEY_NOTIFY = 0x0010;
constexpr std::uint32_t KEY_CREATE_LINK = 0x0020;
constexpr std::uint32_t DELETE_ACCESS = 0x00010000;
constexpr std::uint32_t READ_CONTROL = 0x00020000;
constexpr std::uint32_t WRITE_DAC = 0x00040000;
constexpr std::uint32_t WRITE_OWNER = 0x00080000;
constexpr std::uint32_t KEY_READ = 0x00020019;
constexpr std::uint32_t KEY_WRITE = 0x00020006;
constexpr std::uint32_t KEY_EXECUTE = 0x00020019;
constexpr std::uint32_t KEY_ALL_ACCESS = 0x000F003F;
constexpr std::uint32_t GENERIC_ALL = 0x10000000;

// Access entry types and flags.
constexpr std::uint8_t ACCESS_ALLOWED_ACE_TYPE = 0;
constexpr std::uint8_t ACCESS_DENIED_ACE_TYPE = 1;
constexpr std::uint8_t OBJECT_INHERIT_ACE = 0x01;
constexpr std::uint8_t CONTAINER_INHERIT_ACE = 0x02;
constexpr std::uint8_t NO_PROPAGATE_INHERIT_ACE = 0x04;
constexpr std::uint8_t INHERIT_ONLY_ACE = 0x08;
constexpr std::uint8_t INHERITED_ACE = 0x10;
constexpr std::uint8_t ACL_REVISION = 2;

struct Value {
    std::uint32_t type = REG_NONE;
    QByteArray data; // byte-exact as written (a REG_SZ keeps its terminating zero if written so)
    friend bool operator==(const Value &, const Value &) = default;
};

struct Ace {
    std::uint8_t type = ACCESS_ALLOWED_ACE_TYPE;
    std::uint8_t flags = 0;
    std::uint32_t mask = 0;
    QString sid; // string form, "S-1-5-18"
    friend bool operator==(const Ace &, const Ace &) = default;
};

struct SecurityDescriptor {
    QString owner;    // SID string
    QList<Ace> dacl;  // in stored order
    std::uint8_t aclRevision = ACL_REVISION;
};

// A registry call that failed with a system error code (2 not found, 5 access
// denied, ...). what() is the system text for the code.
class RegError : public Exception {
public:
    explicit RegError(int code);
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_code;
};

// Text form of a value's data, used by the command-line tool and exports.
QString typeName(std::uint32_t type); // "REG_SZ", ...; unknown -> "REG_0x%x"
// The reverse of typeName (case-insensitive); nullopt for an unknown name.
[[nodiscard]] std::optional<std::uint32_t> typeFromName(const QString &name);

// Drops every open connection and cached statement of this process, e.g.
// after a test rewrote the files under its temporary root. Changes of
// VESPERA_ROOT, XDG_CONFIG_HOME, the process or the account are noticed
// without it.
void resetCaches();

// An open key. Move-only; closes on destruction. Every operation checks the
// access that was granted when the key was opened and throws RegError(5) if it
// does not cover the operation.
class RegKey {
public:
    RegKey();
    ~RegKey();
    RegKey(RegKey &&) noexcept;
    RegKey &operator=(RegKey &&) noexcept;
    RegKey(const RegKey &) = delete;
    RegKey &operator=(const RegKey &) = delete;

    // Opens an existing key ("" opens the root itself). Paths are
    // backslash-separated; names match without regard to letter case.
    // Throws RegError(2) when missing, RegError(5) when access is refused.
    [[nodiscard]] static RegKey open(Root root, const QString &path, std::uint32_t access);
    // Opens or creates every missing key on the path, each new key inheriting
    // its parent's inheritable entries and owned by the running account.
    [[nodiscard]] static RegKey create(Root root, const QString &path, std::uint32_t access,
                                       bool *created = nullptr);
    // Like open, but returns the error code instead of throwing (0 on success).
    [[nodiscard]] static int tryOpen(Root root, const QString &path, std::uint32_t access, RegKey &out);

    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] Root root() const;
    [[nodiscard]] QString path() const;      // as stored, with the case keys were created with
    [[nodiscard]] std::uint32_t access() const;

    // Values (names case-insensitive; "" is the unnamed default value).
    [[nodiscard]] std::optional<Value> value(const QString &name) const;
    void setValue(const QString &name, const Value &value);
    // Throws RegError(2) when the value does not exist.
    void deleteValue(const QString &name);
    [[nodiscard]] QStringList valueNames() const; // in creation order, with stored case
    [[nodiscard]] QStringList subKeyNames() const;
    // Deletes a subkey that has no subkeys of its own (RegDeleteKey).
    void deleteSubKey(const QString &name);

    // Security (READ_CONTROL to read, WRITE_DAC for the access list,
    // WRITE_OWNER for the owner). setDacl stores the list exactly as given.
    [[nodiscard]] SecurityDescriptor security() const;
    void setDacl(const QList<Ace> &dacl);
    void setOwner(const QString &sid);

    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vespera::reg
