/*
 * Both overloads turn the zone's standard bias into whole hours, the second at a given time.
 */
#include "logonhours/TimeShift.h"

#include "platform/timezone/TimeZone.h"

namespace vespera {

int timeZoneShift()
{
    return shiftFromBias(tz::standardBias());
}

int timeZoneShift(std::time_t at)
{
    return shiftFromBias(tz::standardBias(at));
}

} // namespace vespera
