#pragma once
// Hours of the stored grid are UTC; the page and the graph show local hours,
// one whole-hour shift away, wrapped within the same day.

#include <ctime>

namespace vespera {

// x folded into 0..23 by one step of 24 (the day never changes).
[[nodiscard]] constexpr int WrapHour(int x)
{
    if (x > 23)
        return x - 24;
    if (x < 0)
        return x + 24;
    return x;
}

// The day index shown at display position p (0..6) for start day s
// (0 Sunday first, 1 Monday first).
[[nodiscard]] constexpr int DisplayDay(int p, int s)
{
    const int d = p + s;
    return d > 6 ? 0 : d;
}

// The shift for a standard bias in minutes: half hours are dropped, toward zero.
[[nodiscard]] constexpr int shiftFromBias(int biasMinutes)
{
    return -(biasMinutes / 60);
}

// Hours to add to a grid hour to get the local hour, from the zone in force.
[[nodiscard]] int timeZoneShift();
[[nodiscard]] int timeZoneShift(std::time_t at);

} // namespace vespera
