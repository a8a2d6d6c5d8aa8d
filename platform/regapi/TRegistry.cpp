/*
 * Implements TRegistry on top of reg::RegKey. resolve turns a key argument into a path from the
 * root. OpenKey and OpenKeyReadOnly replace the current key only when an open succeeds, and every
 * value method first checks that a current key is open. The query helpers (ValueExists,
 * GetDataType, GetDataSize and the name lists) catch registry exceptions and return a neutral
 * result. The typed readers and writers go through getData and putData, which turn any failure
 * into an ERegistryException naming the value; typed reads check both the stored type and the byte
 * length before decoding little-endian data.
 */
#include "platform/regapi/TRegistry.h"

#include <QtEndian>

#include <bit>

namespace vespera {

namespace {

QString invalidType(const QString &name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

QString getFailed(const QString &name)
{
    return QStringLiteral("Failed to get data for '%1'").arg(name);
}

QString setFailed(const QString &name)
{
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}

// Only a leading backslash makes a path absolute; an empty key counts as relative.
bool isRelative(const QString &key)
{
    return !key.startsWith(QLatin1Char('\\'));
}

} // namespace

TRegistry::TRegistry(std::uint32_t access) : m_access(access) {}

TRegistry::~TRegistry() = default; // m_current closes itself

void TRegistry::SetRootKey(reg::Root root)
{
    CloseKey();
    m_root = root;
}

bool TRegistry::HasCurrentKey() const
{
    return m_current.isOpen();
}

// With current path "A\B": "\X" gives "X", "C" gives "A\B\C" and "" gives "A\B". With no open key,
// "C" stays "C" and is taken from the root.
QString TRegistry::resolve(const QString &key) const
{
    if (!isRelative(key))
        return key.mid(1);
    if (!HasCurrentKey())
        return key;
    if (key.isEmpty() || m_currentPath.isEmpty())
        return key.isEmpty() ? m_currentPath : key;
    return m_currentPath + QLatin1Char('\\') + key;
}

// The path is resolved against the key that is current before this call. m_current and
// m_currentPath are assigned only after the open or create succeeds, so on failure the previous
// key stays usable; any Exception from create becomes false.
bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QString path = resolve(key);
    try {
        reg::RegKey opened;
        // Creating "" would only reopen the base key, so that is a plain open.
        if (canCreate && !key.isEmpty() && key != QLatin1String("\\")) {
            opened = reg::RegKey::create(m_root, path, m_access);
        } else if (reg::RegKey::tryOpen(m_root, path, m_access, opened) != 0) {
            return false;
        }
        m_current = std::move(opened);
        m_currentPath = path;
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// Each access set is tried in turn, widest first. On success m_access keeps the set that worked,
// for example KEY_QUERY_VALUE alone when the first two were refused. Only when every set fails is
// the earlier value restored.
bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    const std::uint32_t old = m_access;
    // Fall back to narrower read rights, as a key may grant only some of them.
    for (const std::uint32_t access : {reg::KEY_READ,
                                       reg::READ_CONTROL | reg::KEY_QUERY_VALUE | reg::KEY_ENUMERATE_SUB_KEYS,
                                       reg::KEY_QUERY_VALUE}) {
        m_access = access;
        if (OpenKey(key, false))
            return true;
    }
    m_access = old;
    return false;
}

// The new handle is closed at once, so m_current and m_currentPath are left alone; the method
// either returns true or throws, never false.
bool TRegistry::CreateKey(const QString &key)
{
    const QString path = resolve(key);
    try {
        reg::RegKey created = reg::RegKey::create(m_root, path, m_access);
        created.close();
        return true;
    } catch (const Exception &) {
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    }
}

// A throwaway handle is opened with the current access, so a key that exists but refuses these
// rights reports false.
bool TRegistry::KeyExists(const QString &key) const
{
    try {
        reg::RegKey probe;
        return reg::RegKey::tryOpen(m_root, resolve(key), m_access, probe) == 0;
    } catch (const Exception &) {
        return false;
    }
}

void TRegistry::CloseKey()
{
    m_current.close();
    // Resetting to a default RegKey makes HasCurrentKey false, which every value method checks
    // first.
    m_current = reg::RegKey();
    m_currentPath.clear();
}

bool TRegistry::ValueExists(const QString &name) const
{
    if (!HasCurrentKey())
        return false;
    try {
        return m_current.value(name).has_value();
    } catch (const Exception &) {
        return false;
    }
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (!HasCurrentKey())
        return false;
    try {
        m_current.deleteValue(name);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

QStringList TRegistry::GetValueNames() const
{
    if (!HasCurrentKey())
        return {};
    try {
        return m_current.valueNames();
    } catch (const Exception &) {
        return {};
    }
}

QStringList TRegistry::GetKeyNames() const
{
    if (!HasCurrentKey())
        return {};
    try {
        return m_current.subKeyNames();
    } catch (const Exception &) {
        return {};
    }
}

// REG_NONE is returned both for a missing value and for a value stored with that type.
std::uint32_t TRegistry::GetDataType(const QString &name) const
{
    if (!HasCurrentKey())
        return reg::REG_NONE;
    try {
        const auto v = m_current.value(name);
        return v ? v->type : reg::REG_NONE;
    } catch (const Exception &) {
        return reg::REG_NONE;
    }
}

int TRegistry::GetDataSize(const QString &name) const
{
    if (!HasCurrentKey())
        return -1;
    try {
        const auto v = m_current.value(name);
        return v ? static_cast<int>(v->data.size()) : -1;
    } catch (const Exception &) {
        return -1;
    }
}

// No current key, a lookup that throws and a missing value all produce the same "Failed to get
// data" message.
reg::Value TRegistry::getData(const QString &name) const
{
    if (!HasCurrentKey())
        throw ERegistryException(getFailed(name));
    std::optional<reg::Value> v;
    try {
        v = m_current.value(name);
    } catch (const Exception &) {
        throw ERegistryException(getFailed(name));
    }
    if (!v)
        throw ERegistryException(getFailed(name));
    return *std::move(v);
}

void TRegistry::putData(const QString &name, const reg::Value &value)
{
    if (!HasCurrentKey())
        throw ERegistryException(setFailed(name));
    try {
        m_current.setValue(name, value);
    } catch (const Exception &) {
        throw ERegistryException(setFailed(name));
    }
}

QString TRegistry::ReadString(const QString &name) const
{
    // GetDataSize gives -1 for a missing value and 0 for empty data, so both return "" without a
    // type check; only non-empty data has to be REG_SZ or REG_EXPAND_SZ.
    if (GetDataSize(name) <= 0)
        return {};
    const reg::Value v = getData(name);
    if (v.type != reg::REG_SZ && v.type != reg::REG_EXPAND_SZ)
        throw ERegistryException(invalidType(name));
    // Example: the bytes "ab\0" decode to "ab"; data with no zero byte is taken whole.
    const qsizetype end = v.data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? v.data : v.data.left(end));
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    QByteArray data = value.toUtf8();
    data.append('\0');
    putData(name, reg::Value{reg::REG_SZ, data});
}

int TRegistry::ReadInteger(const QString &name) const
{
    const reg::Value v = getData(name);
    // Data longer than 4 bytes fails as a read error before its type is examined. Data of 0 to 4
    // bytes must then be a REG_DWORD of exactly 4 bytes, so a 2-byte REG_DWORD gives "Invalid data
    // type".
    if (v.data.size() > 4)
        throw ERegistryException(getFailed(name));
    if (v.type != reg::REG_DWORD || v.data.size() != 4)
        throw ERegistryException(invalidType(name));
    return qFromLittleEndian<qint32>(v.data.constData());
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(value, data.data());
    putData(name, reg::Value{reg::REG_DWORD, data});
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const
{
    const reg::Value v = getData(name);
    // REG_NONE data is accepted as binary as well as REG_BINARY.
    if (v.type != reg::REG_BINARY && v.type != reg::REG_NONE)
        throw ERegistryException(invalidType(name));
    return v.data;
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &data)
{
    putData(name, reg::Value{reg::REG_BINARY, data});
}

double TRegistry::ReadFloat(const QString &name) const
{
    const reg::Value v = getData(name);
    // The classic class reads into an 8-byte buffer: a longer value of any
    // type fails the read itself, before its type is looked at.
    if (v.data.size() > 8)
        throw ERegistryException(getFailed(name));
    if (v.type != reg::REG_BINARY || v.data.size() != 8)
        throw ERegistryException(invalidType(name));
    // The 8 bytes are read as a little-endian integer and reinterpreted bit for bit, the reverse
    // of WriteFloat's layout.
    return std::bit_cast<double>(qFromLittleEndian<quint64>(v.data.constData()));
}

void TRegistry::WriteFloat(const QString &name, double value)
{
    QByteArray data(8, '\0');
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), data.data());
    putData(name, reg::Value{reg::REG_BINARY, data});
}

} // namespace vespera
