#pragma once
// The string resources of a run: the program's own (English) table and at
// most one language module chosen at start-up. A fetch reads only the module
// in use; an id it lacks gives the empty text and never falls back to English,
// so a half-translated module shows gaps instead of mixed languages.
//
// The file form of a language module and its loading live elsewhere; here a
// module is just a StringTable that the loader hands over.

#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

namespace vespera::res {

// Longest text a fetch returns, in UTF-16 code units (the platform's fetch
// copies into a 1024-unit buffer that keeps its terminating null).
inline constexpr qsizetype MaxResStringLength = 1023;

class StringTable {
public:
    StringTable() = default;
    explicit StringTable(std::map<quint16, QString> strings);

    [[nodiscard]] std::optional<QString> find(quint16 id) const;
    [[nodiscard]] bool contains(quint16 id) const { return m_strings.contains(id); }
    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(m_strings.size()); }
    [[nodiscard]] const std::map<quint16, QString> &strings() const { return m_strings; }

    // Later entries replace earlier ones under the same id.
    void insert(quint16 id, const QString &text) { m_strings.insert_or_assign(id, text); }

private:
    std::map<quint16, QString> m_strings;
};

// Adds texts to the program's own table (each unit registers its catalogue).
void registerOwnStrings(const std::map<quint16, QString> &strings);

// The module every later fetch reads; null means the program's own table.
void setLanguageModule(std::shared_ptr<const StringTable> module);
void clearLanguageModule();
[[nodiscard]] bool hasLanguageModule();

// The text under id in the module in use, cut to MaxResStringLength; empty
// when that module has no such id.
[[nodiscard]] QString loadResString(quint16 id);

} // namespace vespera::res
