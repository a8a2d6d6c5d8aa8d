/*
 * Implements the account-management component: the machine's normal accounts and an editable
 * weekly logon-hours grid for the selected account. TUserInfo::LogonHours() reads the grid through
 * NetUserGetInfo into TLogonHours, whose m_known flag records whether the bits are what is stored.
 * Every change made through TLogonHours or a TDayHours is written back at once, as the whole
 * 21-byte grid, through NetUserSetInfo. Selecting another account resets the grid, so LogonHours()
 * must be called again before any partial edit.
 */
#include "platform/netapi/TNTUserMan.h"

#include "platform/core/Errors.h"
#include "platform/netapi/NetApi.h"

namespace vespera {

namespace {

constexpr int DaysPerWeek = 7;
constexpr int HoursPerDay = 24;
// Byte budget for each NetUserEnum call. With 8-byte pointer slots, a 10-character name costs 8 +
// 11*2 = 30 bytes, so about two thousand such names come back in one batch.
constexpr std::uint32_t PreferredEnumSize = 65536;

void checkHour(int hour)
{
    if (hour < 0 || hour >= HoursPerDay)
        throw EListError(hour);
}

} // namespace

// --- TDayHours ---

bool TDayHours::GetItem(int hour) const
{
    checkHour(hour);
    return m_owner.bit(m_day, hour);
}

void TDayHours::SetItem(int hour, bool allowed)
{
    checkHour(hour);
    m_owner.requireKnownGrid();
    m_owner.setBit(m_day, hour, allowed);
    m_owner.SaveLogonHours();
}

void TDayHours::SetAll()
{
    m_owner.requireKnownGrid();
    m_owner.setDay(m_day, true);
    m_owner.SaveLogonHours();
}

void TDayHours::Clear()
{
    m_owner.requireKnownGrid();
    m_owner.setDay(m_day, false);
    m_owner.SaveLogonHours();
}

// --- TLogonHours ---

TLogonHours::TLogonHours(TUserInfo &owner)
    : m_owner(owner),
      m_days{TDayHours{*this, 0}, TDayHours{*this, 1}, TDayHours{*this, 2}, TDayHours{*this, 3},
             TDayHours{*this, 4}, TDayHours{*this, 5}, TDayHours{*this, 6}}
{
}

TDayHours &TLogonHours::GetDays(int day)
{
    if (day < 0 || day >= DaysPerWeek)
        throw EListError(day);
    return m_days[std::size_t(day)];
}

bool TLogonHours::bit(int day, int hour) const
{
    // Bits are numbered across the week, least significant first within each byte: day 2, hour 5
    // gives k = 53, which is bit 5 of byte 6.
    const int k = day * HoursPerDay + hour;
    return (m_bits[std::size_t(k / 8)] >> (k % 8)) & 1;
}

void TLogonHours::setBit(int day, int hour, bool on)
{
    const int k = day * HoursPerDay + hour;
    const auto mask = std::uint8_t(1u << (k % 8));
    auto &byte = m_bits[std::size_t(k / 8)];
    byte = on ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
}

void TLogonHours::setDay(int day, bool on)
{
    // A day's 24 hours fill exactly three whole bytes, 3*day to 3*day+2, so setting whole bytes
    // leaves the neighbouring days untouched.
    for (int i = 0; i < 3; ++i)
        m_bits[std::size_t(day * 3 + i)] = on ? 0xFF : 0x00;
}

void TLogonHours::SetAll()
{
    // Writing all 21 bytes needs no earlier read, so requireKnownGrid is not called here. m_known
    // is set only after the store succeeds; a failed store leaves the new bits in memory and the
    // flag as it was.
    m_bits.fill(0xFF);
    SaveLogonHours();
    m_known = true;
}

void TLogonHours::Clear()
{
    m_bits.fill(0x00);
    SaveLogonHours();
    m_known = true;
}

void TLogonHours::requireKnownGrid() const
{
    if (!m_known)
        throw ENTException(m_readError != 0 ? m_readError : int(netapi::ERROR_INVALID_DATA));
}

void TLogonHours::SaveLogonHours()
{
    const TNTUserMan &man = m_owner.owner();
    const netapi::UserInfo1020 info{netapi::UNITS_PER_WEEK, bytes()};
    const auto rc = netapi::NetUserSetInfo(man.MachineName(), man.UserName(), 1020, info);
    if (rc != netapi::NERR_Success)
        throw ENTException(int(rc));
}

QByteArray TLogonHours::bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bits.data()), Size);
}

void TLogonHours::assign(const QByteArray &grid)
{
    for (int i = 0; i < Size; ++i)
        m_bits[std::size_t(i)] = std::uint8_t(grid[i]);
    m_known = true;
    m_readError = 0;
}

void TLogonHours::reset()
{
    m_bits.fill(0x00);
    m_known = false;
    m_readError = 0;
}

// --- TUserInfo ---

TLogonHours &TUserInfo::LogonHours()
{
    netapi::UserInfo11 info;
    const auto rc = netapi::NetUserGetInfo(m_owner.MachineName(), m_owner.UserName(), 11, info);
    if (rc == netapi::NERR_Success && info.usri11_logon_hours.size() == TLogonHours::Size) {
        m_logonHours.assign(info.usri11_logon_hours);
    } else {
        // The old bits stay for whoever shows them, but they may no longer be
        // what is stored: no partial change may be written from them.
        m_logonHours.m_known = false;
        // A read that succeeded but returned a grid of another length is recorded as
        // ERROR_INVALID_DATA (13), which requireKnownGrid raises later.
        m_logonHours.m_readError = rc != netapi::NERR_Success ? int(rc) : int(netapi::ERROR_INVALID_DATA);
    }
    return m_logonHours;
}

// --- TNTUserMan ---

QStringList TNTUserMan::Users() const
{
    QStringList users;
    std::uint32_t resume = 0;
    std::uint32_t total = 0;
    bool first = true;
    do {
        QStringList batch;
        std::uint32_t read = 0;
        std::uint32_t callTotal = 0;
        const auto rc = netapi::NetUserEnum(m_machineName, 0, netapi::FILTER_NORMAL_ACCOUNT, batch,
                                            PreferredEnumSize, &read, &callTotal, &resume);
        // EOF comes when the resume position is already past the list, for example after accounts
        // were removed between calls. The names gathered so far are returned.
        if (rc == netapi::ERROR_HANDLE_EOF)
            break;
        if (rc != netapi::NERR_Success && rc != netapi::ERROR_MORE_DATA)
            throw ENTException(int(rc));
        // Only the first call's total counts from position 0; later totals count from the resume
        // position.
        if (first) {
            total = callTotal;
            first = false;
        }
        users.append(batch);
        // A total that never fills would otherwise loop for ever.
        if (batch.isEmpty())
            break;
    } while (std::uint32_t(users.size()) < total);
    return users;
}

void TNTUserMan::SetUserName(const QString &name)
{
    // Selecting the same account again keeps the grid already read and its m_known flag.
    if (name == m_userName)
        return;
    m_userName = name;
    m_userInfo.reset();
}

} // namespace vespera
