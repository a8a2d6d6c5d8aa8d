#pragma once
// The standard-time bias of the time zone in force (TZ honoured), through the
// C library's zone database.

#include <ctime>

namespace vespera::tz {

// Minutes with UTC = local standard time + bias (east of UTC is negative).
// Standard time is the lesser of the zone's two UTC offsets in the year of
// `at` (looked at in mid-January and mid-July), which holds in both
// hemispheres and for zones whose winter time is the one marked as daylight.
[[nodiscard]] int standardBias(std::time_t at);
// The same for the current year.
[[nodiscard]] int standardBias();

} // namespace vespera::tz
