#pragma once
// The account-management component: the local account list and the selected
// account's logon-hours grid, over the network-management user functions.
//
// TNTUserMan owns one TUserInfo, which owns one TLogonHours, which owns seven
// TDayHours. They refer to their owners, so none of them is copied or moved.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace vespera {

class TLogonHours;
class TUserInfo;
class TNTUserMan;

// One day's 24 bits of the grid.
class TDayHours {
public:
    TDayHours(TLogonHours &owner, int day) : m_owner(owner), m_day(day) {}
    TDayHours(const TDayHours &) = delete;
    TDayHours &operator=(const TDayHours &) = delete;

    [[nodiscard]] int day() const { return m_day; }
    // Hours 0..23; anything else raises EListError.
    [[nodiscard]] bool GetItem(int hour) const;
    // These change the grid and store it at once (ENTException on failure;
    // the change stays in memory until the next read).
    void SetItem(int hour, bool allowed);
    void SetAll();
    void Clear();

private:
    TLogonHours &m_owner;
    int m_day;
};

// The selected account's 21-byte grid: bit d*24+h allows hour h (UTC) of day d.
class TLogonHours {
public:
    static constexpr int Size = 21;

    explicit TLogonHours(TUserInfo &owner);
    TLogonHours(const TLogonHours &) = delete;
    TLogonHours &operator=(const TLogonHours &) = delete;

    // Days 0 (Sunday) .. 6 (Saturday); anything else raises EListError.
    [[nodiscard]] TDayHours &GetDays(int day);
    [[nodiscard]] TDayHours &Sun() { return m_days[0]; }
    [[nodiscard]] TDayHours &Mon() { return m_days[1]; }
    [[nodiscard]] TDayHours &Tues() { return m_days[2]; }
    [[nodiscard]] TDayHours &Wed() { return m_days[3]; }
    [[nodiscard]] TDayHours &Thur() { return m_days[4]; }
    [[nodiscard]] TDayHours &Fri() { return m_days[5]; }
    [[nodiscard]] TDayHours &Sat() { return m_days[6]; }

    void SetAll();
    void Clear();
    // Stores the whole grid for the selected account; ENTException on failure.
    void SaveLogonHours();

    [[nodiscard]] QByteArray bytes() const;

private:
    friend class TDayHours;
    friend class TUserInfo;
    [[nodiscard]] bool bit(int day, int hour) const;
    void setBit(int day, int hour, bool on);
    void setDay(int day, bool on);
    void assign(const QByteArray &grid);
    void reset();
    // A change of some bits stores all 21 bytes, so it needs the stored grid
    // to have been read for this account: otherwise it would write zeros (or
    // another account's bits) over every other hour.
    void requireKnownGrid() const;

    bool m_known = false; // the bits are the account's stored grid
    int m_readError = 0;  // why the last read failed

    TUserInfo &m_owner;
    std::array<std::uint8_t, Size> m_bits{};
    std::array<TDayHours, 7> m_days;
};

class TUserInfo {
public:
    explicit TUserInfo(TNTUserMan &owner) : m_owner(owner), m_logonHours(*this) {}
    TUserInfo(const TUserInfo &) = delete;
    TUserInfo &operator=(const TUserInfo &) = delete;

    // Reads the selected account's grid anew. A failed read is not reported:
    // the object keeps the bits it held.
    [[nodiscard]] TLogonHours &LogonHours();
    [[nodiscard]] TNTUserMan &owner() { return m_owner; }

private:
    friend class TNTUserMan;
    void reset() { m_logonHours.reset(); }

    TNTUserMan &m_owner;
    TLogonHours m_logonHours;
};

class TNTUserMan {
public:
    TNTUserMan() : m_userInfo(*this) {}
    TNTUserMan(const TNTUserMan &) = delete;
    TNTUserMan &operator=(const TNTUserMan &) = delete;

    // The normal accounts of the computer, in the order the system gives
    // them. Raises ENTException when the enumeration fails.
    [[nodiscard]] QStringList Users() const;

    // Empty means the local computer.
    [[nodiscard]] QString MachineName() const { return m_machineName; }
    void SetMachineName(const QString &name) { m_machineName = name; }

    [[nodiscard]] QString UserName() const { return m_userName; }
    // Selecting another account drops what was held for the previous one;
    // nothing is read yet.
    void SetUserName(const QString &name);

    [[nodiscard]] TUserInfo &UserInfo() { return m_userInfo; }

private:
    QString m_machineName;
    QString m_userName;
    TUserInfo m_userInfo;
};

} // namespace vespera
