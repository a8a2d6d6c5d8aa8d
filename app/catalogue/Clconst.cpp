/*
 * Keeps the catalogue table, which pairs each Entry id with its documented name and English text,
 * and serves texts through the resource module's string table. registerOwnStrings copies the
 * English texts into that table keyed by id. It runs once from a namespace-scope static at load
 * and once more from resStr's function-local static, so lookups work whichever static setup runs
 * first. resStr goes to res::loadResString on every call and keeps no copy.
 */
#include "app/catalogue/Clconst.h"

#include "platform/core/ResourceModule.h"

#include <map>

namespace vespera::Clconst {

namespace {

// Rows are sorted by ascending id, so SMonday (65535) is last. The count 21 must match both the
// initializer and the return type of entries().
constexpr std::array<EntryInfo, 21> kEntries{{
    {STuesday, "STuesday", "Tuesday"},
    {SWednesday, "SWednesday", "Wednesday"},
    {SThursday, "SThursday", "Thursday"},
    {SFriday, "SFriday", "Friday"},
    {SSaturday, "SSaturday", "Saturday"},
    {SSunday, "SSunday", "Sunday"},
    {STitle, "STitle", "Logon hours for"},
    {SNone, "SNone", "Not set"},
    {SMsgSetLocalError1, "SMsgSetLocalError1",
     "Registry key could not be opened. Language not changed."},
    {SMsgSetLocalError1Caption, "SMsgSetLocalError1Caption", "Registry error"},
    {SMsgSetLocalError2, "SMsgSetLocalError2",
     "An error occured by changing the language. The error message is:"},
    {SMsgSetLocalError2Caption, "SMsgSetLocalError2Caption", "Language setting error"},
    {SMsgBrowserError, "SMsgBrowserError",
     "Your default web browser could not be started. Please visit the following web site "
     "to purchase the full version:"},
    {SMsgBrowserErrorCaption, "SMsgBrowserErrorCaption", "Unable to start browser"},
    {SApplyError, "SApplyError", "Cannot apply Vespera! changes."},
    {SErrorCaption, "SErrorCaption", "Vespera! Message"},
    // The note ends in a blank; the empty line sets the question apart in the box.
    {SNoPassword, "SNoPassword",
     "No password has been set. Please note the Vespera! count down timer cannot be stopped "
     "until a password is set. \r\n\r\nDo you want to set a password now?"},
    {SNoPasswordCaption, "SNoPasswordCaption", "No password set"},
    {SMsgLangChanged, "SMsgLangChanged",
     "The program's interface language has been changed. You have to restart the program so "
     "that the changes take effect."},
    {SMsgLangChangedCaption, "SMsgLangChangedCaption", "Language has been changed"},
    {SMonday, "SMonday", "Monday"},
}};

QString fromView(std::string_view s)
{
    // The size is passed explicitly because a string_view need not end in a NUL.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

const std::array<EntryInfo, 21> &entries()
{
    return kEntries;
}

std::optional<EntryInfo> info(Entry entry)
{
    // This is a linear scan over the 21 rows. An Entry value with no row, such as 65511, yields
    // nullopt.
    for (const EntryInfo &e : kEntries) {
        if (e.entry == entry)
            return e;
    }
    return std::nullopt;
}

void registerOwnStrings()
{
    // The map is keyed by id, and emplace keeps the first text when an id repeats.
    std::map<quint16, QString> strings;
    for (const EntryInfo &e : kEntries)
        strings.emplace(static_cast<quint16>(e.entry), fromView(e.english));
    res::registerOwnStrings(strings);
}

// Registered when the program loads, so a raw loadResString() finds them too;
// resStr() makes sure of it again in case another unit's static setup fetches first.
[[maybe_unused]] const bool kRegisteredAtLoad = (registerOwnStrings(), true);

QString resStr(Entry entry)
{
    // The function-local static runs registration once per process, on the first resStr call, even
    // if the load-time registration has not run yet.
    static const bool registered = (registerOwnStrings(), true);
    Q_UNUSED(registered);
    return res::loadResString(static_cast<quint16>(entry));
}

QString compose(Entry body, const QString &detail)
{
    // For example, compose(SApplyError, "x") gives the entry's text, one blank, then "x". An empty
    // detail still leaves the trailing blank.
    return resStr(body) + QLatin1Char(' ') + detail;
}

} // namespace vespera::Clconst
