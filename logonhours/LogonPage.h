#pragma once
// Caption rules of the logon-hours page.

#include <QString>

namespace vespera::logonhours {

// Box h's caption: "h h" in the 24-hour form; "12 am", "1 am" ... "11 am",
// "12 pm", "1 pm" ... "11 pm" in the 12-hour form.
[[nodiscard]] QString hourCaption(int hour, bool twelveHour);

} // namespace vespera::logonhours
