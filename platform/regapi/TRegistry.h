#pragma once
// The registry object the windows use: a root key, at most one open current
// key and the access it requests. Every handler makes a fresh one and lets it
// go before it returns; destruction closes the current key.
//
// Paths are backslash-separated. A leading backslash makes a path absolute
// from the root key; any other path is relative to the current key when one
// is open, else to the root key.
//
// Strings are stored as UTF-8 bytes followed by one terminating zero byte;
// reading stops at the first zero byte and also accepts data without one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/registry/Registry.h"

namespace vespera {

class TRegistry {
public:
    explicit TRegistry(std::uint32_t access = reg::KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    [[nodiscard]] reg::Root RootKey() const { return m_root; }
    // Changing the root closes the current key.
    void SetRootKey(reg::Root root);
    [[nodiscard]] std::uint32_t Access() const { return m_access; }
    // Applies to keys opened from now on.
    void SetAccess(std::uint32_t access) { m_access = access; }

    // Opens (or with canCreate, opens or creates) the key and makes it the
    // current key. False when that fails; the current key then stays as it was.
    [[nodiscard]] bool OpenKey(const QString &key, bool canCreate);
    // Like OpenKey without creating, but with KEY_READ; Access becomes KEY_READ.
    [[nodiscard]] bool OpenKeyReadOnly(const QString &key);
    // Opens or creates the key and closes it again; the current key is kept.
    // Throws ERegistryException "Failed to create key %s" on failure.
    bool CreateKey(const QString &key);
    // True when the key can be opened with the requested access.
    [[nodiscard]] bool KeyExists(const QString &key) const;
    void CloseKey();
    // The current key's path from the root, without a leading backslash.
    [[nodiscard]] QString CurrentPath() const { return m_currentPath; }
    [[nodiscard]] bool HasCurrentKey() const;

    [[nodiscard]] bool ValueExists(const QString &name) const;
    [[nodiscard]] bool DeleteValue(const QString &name);
    [[nodiscard]] QStringList GetValueNames() const;
    [[nodiscard]] QStringList GetKeyNames() const;
    // REG_NONE for a missing value (or no current key).
    [[nodiscard]] std::uint32_t GetDataType(const QString &name) const;
    // -1 for a missing value (or no current key).
    [[nodiscard]] int GetDataSize(const QString &name) const;

    // REG_SZ or REG_EXPAND_SZ; "" for a missing value or zero-length data.
    [[nodiscard]] QString ReadString(const QString &name) const;
    // REG_SZ with its terminating zero.
    void WriteString(const QString &name, const QString &value);
    [[nodiscard]] int ReadInteger(const QString &name) const;
    void WriteInteger(const QString &name, int value);
    [[nodiscard]] QByteArray ReadBinaryData(const QString &name) const;
    void WriteBinaryData(const QString &name, const QByteArray &data);
    // REG_BINARY of exactly 8 bytes, a little-endian IEEE-754 double.
    [[nodiscard]] double ReadFloat(const QString &name) const;
    [[nodiscard]] double ReadDateTime(const QString &name) const { return ReadFloat(name); }
    void WriteFloat(const QString &name, double value);
    void WriteDateTime(const QString &name, double value) { WriteFloat(name, value); }

private:
    // The full path a key argument names, and whether it was relative.
    [[nodiscard]] QString resolve(const QString &key) const;
    [[nodiscard]] reg::Value getData(const QString &name) const;
    void putData(const QString &name, const reg::Value &value);

    reg::Root m_root = reg::Root::CurrentUser;
    std::uint32_t m_access;
    reg::RegKey m_current;
    QString m_currentPath;
};

} // namespace vespera
