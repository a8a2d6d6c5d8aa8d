#pragma once
// The message catalogue: the fixed caption and body texts of every message
// box the program shows, the logon graph's day names and title prefix, and
// the log-off page's "Not set". Each entry's id is fixed: a language module
// carries its translation under the same id.
//
// Texts are fetched anew at every use and never cached, so whatever module
// was chosen at start-up speaks for every message.

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <string_view>

namespace vespera::Clconst {

enum Entry : quint16 {
    STuesday = 65504,
    SWednesday = 65505,
    SThursday = 65506,
    SFriday = 65507,
    SSaturday = 65508,
    SSunday = 65509,
    STitle = 65510,
    SNone = 65520,
    SMsgSetLocalError1 = 65521,
    SMsgSetLocalError1Caption = 65522,
    SMsgSetLocalError2 = 65523,
    SMsgSetLocalError2Caption = 65524,
    SMsgBrowserError = 65525,
    SMsgBrowserErrorCaption = 65526,
    SApplyError = 65527,
    SErrorCaption = 65528,
    SNoPassword = 65529,
    SNoPasswordCaption = 65530,
    SMsgLangChanged = 65533,
    SMsgLangChangedCaption = 65534,
    SMonday = 65535,
};

struct EntryInfo {
    Entry entry;
    std::string_view name;    // the documented name, e.g. "SApplyError"
    std::string_view english; // the program's own text, UTF-8
};

// Every entry of the catalogue, in id order.
[[nodiscard]] const std::array<EntryInfo, 21> &entries();
[[nodiscard]] std::optional<EntryInfo> info(Entry entry);

// Puts the English texts into the program's own string table. Safe to call
// more than once; resStr() does it on first use.
void registerOwnStrings();

// The entry's text from the module in use (empty when the module lacks it).
[[nodiscard]] QString resStr(Entry entry);

// A message body with a detail: the entry's text, one blank, the detail.
[[nodiscard]] QString compose(Entry body, const QString &detail);

} // namespace vespera::Clconst
