#pragma once
// Every control carries an integer Tag, kept as the dynamic property "Tag", so
// that stored settings and handlers can read it by name.

#include <QObject>
#include <QVariant>

namespace vespera::ui {

inline int tag(const QObject *o) { return o->property("Tag").toInt(); }
inline void setTag(QObject *o, int value) { o->setProperty("Tag", value); }

} // namespace vespera::ui
