/*
 * Probes the C library's local UTC offset at noon UTC on 15 January and 15 July of the year of a
 * moment, and turns the smaller offset into a bias in minutes.
 */
#include "platform/timezone/TimeZone.h"

#include <algorithm>

namespace vespera::tz {

namespace {

long utcOffsetAt(int year, int month)
{
    std::tm probe{};
    probe.tm_year = year - 1900;
    probe.tm_mon = month;
    probe.tm_mday = 15;
    probe.tm_hour = 12;
    const std::time_t t = timegm(&probe);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

} // namespace

int standardBias(std::time_t at)
{
    tzset(); // pick up a TZ changed since the last call
    std::tm utc{};
    if (!gmtime_r(&at, &utc))
        return 0;
    const int year = utc.tm_year + 1900;
    // A zone at UTC+1 in winter and UTC+2 in summer gives min(3600, 7200) = 3600 seconds, so the
    // bias is -60.
    const long offset = std::min(utcOffsetAt(year, 0), utcOffsetAt(year, 6));
    return int(-offset / 60);
}

int standardBias()
{
    return standardBias(std::time(nullptr));
}

} // namespace vespera::tz
