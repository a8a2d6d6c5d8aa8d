/*
 * Maps the four stored property names to getter and setter pairs that test a control's Qt type at
 * run time and convert between its state and stored text. The public functions find a row by name,
 * ignoring letter case, and hand the control to it; a null control or an unknown name gives
 * nullopt or false. Integer properties are parsed with parseWholeNumber, and a text that is not a
 * whole number counts as 0.
 */
#include "options/StoredProperty.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>

namespace vespera::options {

namespace {

// One table row: the setter returns false and the getter nullopt when the control's type offers
// nothing for the property.
struct PropertyHandler {
    QLatin1StringView name;
    PropertyKind kind;
    std::function<std::optional<QString>(const QObject *)> get;
    std::function<bool(QObject *, const QString &)> set;
};

// A list index is valid from -1 (nothing selected) to count - 1.
bool validIndex(int index, int count) { return index >= -1 && index < count; }

std::optional<QString> getCaption(const QObject *o)
{
    // Buttons, group boxes and labels are tested first, so they give their own text even when
    // shown as windows; only another top-level widget falls back to its title.
    if (const auto *b = qobject_cast<const QAbstractButton *>(o))
        return b->text();
    if (const auto *g = qobject_cast<const QGroupBox *>(o))
        return g->title();
    if (const auto *l = qobject_cast<const QLabel *>(o))
        return l->text();
    if (const auto *w = qobject_cast<const QWidget *>(o); w && w->isWindow())
        return w->windowTitle();
    return std::nullopt;
}

bool setCaption(QObject *o, const QString &text)
{
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(text);
    else if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(text);
    else if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow())
        w->setWindowTitle(text);
    else
        return false;
    return true;
}

// A missing or non-numeric "Tag" converts to 0, so every control reads a Tag and this getter never
// returns nullopt.
std::optional<QString> getTag(const QObject *o) { return QString::number(o->property("Tag").toInt()); }

bool setTag(QObject *o, const QString &text)
{
    // The dynamic property is created when absent, so writing a Tag cannot fail; "12x" stores 0.
    o->setProperty("Tag", parseWholeNumber(text).value_or(0));
    return true;
}

// A control's own int property: a declared one, or a dynamic "ItemIndex".
std::optional<int> intProperty(const QObject *o, const char *name)
{
    // An object with neither a declared nor a dynamic property of this name gives an invalid
    // QVariant, hence nullopt.
    const QVariant v = o->property(name);
    if (!v.isValid() || !v.canConvert<int>())
        return std::nullopt;
    return v.toInt();
}

std::optional<QString> getItemIndex(const QObject *o)
{
    if (const auto *c = qobject_cast<const QComboBox *>(o))
        return QString::number(c->currentIndex());
    if (const auto *l = qobject_cast<const QListWidget *>(o))
        return QString::number(l->currentRow());
    // Other controls: a dynamic "ItemIndex" is tried before a declared "currentIndex".
    for (const char *name : {"ItemIndex", "currentIndex"}) {
        if (const auto v = intProperty(o, name))
            return QString::number(*v);
    }
    return std::nullopt;
}

bool setItemIndex(QObject *o, const QString &text)
{
    // Text that is not a number becomes index 0; with a count of 3 the indexes -1 to 2 pass and 3
    // is refused, while 0 on an empty list is refused too.
    const int index = parseWholeNumber(text).value_or(0);
    if (auto *c = qobject_cast<QComboBox *>(o)) {
        if (!validIndex(index, c->count()))
            return false;
        c->setCurrentIndex(index);
        return true;
    }
    if (auto *l = qobject_cast<QListWidget *>(o)) {
        if (!validIndex(index, l->count()))
            return false;
        l->setCurrentRow(index);
        return true;
    }
    for (const char *name : {"ItemIndex", "currentIndex"}) {
        if (intProperty(o, name))
            return o->setProperty(name, index) || o->property(name).toInt() == index;
    }
    return false;
}

std::optional<QString> getText(const QObject *o)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(o))
        return e->text();
    if (const auto *p = qobject_cast<const QPlainTextEdit *>(o))
        return p->toPlainText();
    // QTextEdit yields plain text, so any rich formatting is not stored.
    if (const auto *t = qobject_cast<const QTextEdit *>(o))
        return t->toPlainText();
    if (const auto *c = qobject_cast<const QComboBox *>(o))
        return c->currentText();
    return std::nullopt;
}

bool setText(QObject *o, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(o))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(o))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(o))
        t->setPlainText(text);
    else if (auto *c = qobject_cast<QComboBox *>(o))
        c->isEditable() ? c->setEditText(text) : c->setCurrentText(text);
    else
        return false;
    return true;
}

const std::array<PropertyHandler, 4> &handlers()
{
    // Built once, on the first call; the array size must equal the row count.
    static const std::array<PropertyHandler, 4> table{{
        {QLatin1StringView("Caption"), PropertyKind::Text, getCaption, setCaption},
        {QLatin1StringView("Tag"), PropertyKind::Integer, getTag, setTag},
        {QLatin1StringView("ItemIndex"), PropertyKind::Integer, getItemIndex, setItemIndex},
        {QLatin1StringView("Text"), PropertyKind::Text, getText, setText},
    }};
    return table;
}

// Property names match without regard to letter case, like the stored names.
const PropertyHandler *handlerFor(const QString &property)
{
    for (const PropertyHandler &h : handlers()) {
        // "caption" and "CAPTION" both find the Caption row.
        if (property.compare(h.name, Qt::CaseInsensitive) == 0)
            return &h;
    }
    return nullptr;
}

} // namespace

std::optional<PropertyKind> propertyKind(const QString &property)
{
    if (const PropertyHandler *h = handlerFor(property))
        return h->kind;
    return std::nullopt;
}

std::optional<QString> readProperty(const QObject *control, const QString &property)
{
    const PropertyHandler *h = handlerFor(property);
    if (!h || !control)
        return std::nullopt;
    return h->get(control);
}

bool writeProperty(QObject *control, const QString &property, const QString &text)
{
    const PropertyHandler *h = handlerFor(property);
    if (!h || !control)
        return false;
    return h->set(control, text);
}

QObject *findComponent(QWidget *window, const QString &name)
{
    if (!window || name.isEmpty())
        return nullptr;
    // The window is checked by its own name before its descendants are searched recursively.
    if (window->objectName() == name)
        return window;
    return window->findChild<QObject *>(name);
}

QString trimControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // " \tHello\n" gives "Hello"; a text of blanks only gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

std::optional<int> parseWholeNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // "-" or "+" alone is refused, "-42" gives -42, " 42" fails the digit check, and "99999999999"
    // passes it but fails toInt's overflow check.
    qsizetype i = (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k) {
        // Only ASCII digits: QString::toInt alone would accept blanks around.
        if (text.at(k) < QLatin1Char('0') || text.at(k) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace vespera::options
