/*
 * Keeps the program's own strings and an optional language table behind one mutex. loadResString
 * reads only the language table while one is set, never falling back to the program's own strings,
 * and cuts each result to MaxResStringLength.
 */
#include "platform/core/ResourceModule.h"

#include <mutex>
#include <utility>

namespace vespera::res {

namespace {

struct Modules {
    std::mutex mutex;
    StringTable own;
    std::shared_ptr<const StringTable> language;
};

// Function-local so that units registering their strings from static
// initialisers never see it unconstructed.
Modules &modules()
{
    static Modules m;
    return m;
}

QString cut(const QString &text)
{
    if (text.size() <= MaxResStringLength)
        return text;
    qsizetype n = MaxResStringLength;
    // Never hand out half of a surrogate pair.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace

StringTable::StringTable(std::map<quint16, QString> strings) : m_strings(std::move(strings)) {}

std::optional<QString> StringTable::find(quint16 id) const
{
    const auto it = m_strings.find(id);
    if (it == m_strings.end())
        return std::nullopt;
    return it->second;
}

void registerOwnStrings(const std::map<quint16, QString> &strings)
{
    Modules &m = modules();
    const std::lock_guard lock(m.mutex);
    for (const auto &[id, text] : strings)
        m.own.insert(id, text);
}

void setLanguageModule(std::shared_ptr<const StringTable> module)
{
    Modules &m = modules();
    const std::lock_guard lock(m.mutex);
    m.language = std::move(module);
}

void clearLanguageModule()
{
    setLanguageModule(nullptr);
}

bool hasLanguageModule()
{
    Modules &m = modules();
    const std::lock_guard lock(m.mutex);
    return m.language != nullptr;
}

QString loadResString(quint16 id)
{
    Modules &m = modules();
    const std::lock_guard lock(m.mutex);
    // While a language module is set, an id missing from it gives an empty string, not the
    // program's own text.
    const StringTable &table = m.language ? *m.language : m.own;
    return cut(table.find(id).value_or(QString()));
}

} // namespace vespera::res
