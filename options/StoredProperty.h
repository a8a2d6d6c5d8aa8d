#pragma once
// Named properties of our Qt controls, as the property storages read and write
// them: "Caption", "Tag", "ItemIndex" and "Text". A stored value is text; an
// integer property travels as its decimal text.
//
// To store another property, add a row to the table in StoredProperty.cpp.

#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace vespera::options {

enum class PropertyKind { Integer, Text };

// The kind of a property name, or nullopt when no control has it.
[[nodiscard]] std::optional<PropertyKind> propertyKind(const QString &property);

// The control's current value as stored text; nullopt when the control does
// not have the property.
[[nodiscard]] std::optional<QString> readProperty(const QObject *control, const QString &property);

// Sets a property from stored text (already trimmed). An integer property
// takes the decimal number, or 0 when the text is not a whole number. Returns
// false, leaving the control as it was, when the control lacks the property
// or the value does not fit it (a list index outside the list).
[[nodiscard]] bool writeProperty(QObject *control, const QString &property, const QString &text);

// The control named by a stored entry: the window itself or one of its
// descendants with that objectName.
[[nodiscard]] QObject *findComponent(QWidget *window, const QString &name);

// Removes every leading and trailing character of code 0 to 32.
[[nodiscard]] QString trimControl(const QString &text);

// A whole decimal number with an optional sign that fits an int.
[[nodiscard]] std::optional<int> parseWholeNumber(const QString &text);

} // namespace vespera::options
