/*
 * Builds hour captions; an hour with hour % 12 == 0 shows as 12, so 0 is "12 am" and 13 is "1 pm".
 */
#include "logonhours/LogonPage.h"

namespace vespera::logonhours {

QString hourCaption(int hour, bool twelveHour)
{
    if (!twelveHour)
        return QStringLiteral("%1 h").arg(hour);
    const int onClock = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2").arg(onClock).arg(hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

} // namespace vespera::logonhours
