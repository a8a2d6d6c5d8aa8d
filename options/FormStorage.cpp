#include "options/FormStorage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <array>
#include <optional>

#include "options/StoredProperty.h"

namespace vespera {

namespace {

constexpr int FormVersion = 0;
const QString FormVersionName = QStringLiteral("FormVersion");

// A stored value as the store reads it.
struct StoredText {
    enum State { Missing, WrongType, Found } state = Missing;
    QString text;
};

// Text values are UTF-8 with one terminating zero; older writers may have
// left the terminator off, so trailing zeros are simply dropped.
StoredText readText(const reg::RegKey *key, const QString &name)
{
    if (!key || !key->isOpen())
        return {};
    const std::optional<reg::Value> v = key->value(name);
    if (!v)
        return {};
    if (v->type != reg::REG_SZ && v->type != reg::REG_EXPAND_SZ)
        return {StoredText::WrongType, {}};
    QByteArray data = v->data;
    while (data.endsWith('\0'))
        data.chop(1);
    return {StoredText::Found, QString::fromUtf8(data)};
}

void writeText(reg::RegKey &key, const QString &name, const QString &text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    key.setValue(name, reg::Value{reg::REG_SZ, data});
}

// The text of a placement value: under the screen-size name, else the plain
// name; nullopt when neither holds a text.
std::optional<QString> readSized(const reg::RegKey *key, const QString &name, const QString &sizeSuffix)
{
    for (const QString &n : {name + sizeSuffix, name}) {
        const StoredText t = readText(key, n);
        if (t.state == StoredText::Found && !t.text.isEmpty())
            return t.text;
    }
    return std::nullopt;
}

// Up to four numbers separated by blanks or commas; a missing or broken
// field takes its default.
std::array<int, 4> parseFields(const QString &text, const std::array<int, 4> &defaults)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]"));
    const QStringList fields = text.split(separators, Qt::SkipEmptyParts);
    std::array<int, 4> out = defaults;
    for (qsizetype i = 0; i < 4 && i < fields.size(); ++i)
        out[static_cast<std::size_t>(i)] = options::parseWholeNumber(fields.at(i)).value_or(defaults[static_cast<std::size_t>(i)]);
    return out;
}

QString formatFields(int a, int b, int c, int d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

QString sizeSuffix(QSize s)
{
    return QStringLiteral("(%1x%2)").arg(s.width()).arg(s.height());
}

// The window's frame around its client area (zero until the window has one).
QMargins frameMargins(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The frame rectangle the window has, or returns to, in the normal state.
QRect normalFrameRect(const QWidget *w)
{
    const bool special = w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    const QRect client = special && w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    return client.marginsAdded(frameMargins(w));
}

bool isFixedSize(const QWidget *w) { return w->minimumSize() == w->maximumSize(); }

} // namespace

TFormStorage::TFormStorage(QWidget *window)
    : QObject(window),
      m_window(window),
      m_iniFileName(QStringLiteral("Software\\Quillon Software")),
      m_iniSection(QStringLiteral("Vespera"))
{
    if (!window)
        return;
    window->installEventFilter(this);
    // QWidget announces its destruction before it deletes its children, so
    // the controls are still there for the last save.
    connect(window, &QObject::destroyed, this, [this] { windowDestroying(); });
}

TFormStorage::~TFormStorage() = default;

QString TFormStorage::valueName(const QString &entry)
{
    QString name = entry;
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

reg::Root TFormStorage::storeRoot() const
{
    return m_registryRoot == prLocalMachine ? reg::Root::LocalMachine : reg::Root::CurrentUser;
}

QString TFormStorage::sectionPath() const
{
    return m_iniSection.isEmpty() ? m_iniFileName : m_iniFileName + QLatin1Char('\\') + m_iniSection;
}

TFormStorage::ScreenMetrics TFormStorage::screenMetrics() const
{
    if (m_screenMetrics)
        return m_screenMetrics();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->geometry().size(), qRound(screen->logicalDotsPerInch())};
}

void TFormStorage::setPreventResize(bool prevent)
{
    m_preventResize = prevent;
    if (!prevent || !m_window)
        return;
    QWidget *w = m_window;
    Qt::WindowFlags flags = w->windowFlags();
    if (!(flags & Qt::CustomizeWindowHint)) {
        // Without the customise hint the window manager adds every button.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((flags & Qt::WindowType_Mask) == Qt::Window)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    flags &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
    if (flags != w->windowFlags()) {
        const bool visible = w->isVisible();
        w->setWindowFlags(flags); // hides a visible window
        if (visible)
            w->show();
    }
    // A window that has not been given its size gets it from its layout when
    // shown; the lock then happens at the show.
    if (w->testAttribute(Qt::WA_Resized) || w->isVisible())
        lockSize();
}

void TFormStorage::lockSize() const
{
    if (m_window)
        m_window->setFixedSize(m_window->size());
}

void TFormStorage::RestoreFormPlacement()
{
    if (!m_useRegistry)
        throw ERegistryException(QStringLiteral("Only the registry can hold stored settings."));
    m_saved = false;

    // The per-user key is always made sure of first, for reads too. A restore
    // that cannot create it just finds nothing.
    try {
        reg::RegKey base = reg::RegKey::create(reg::Root::CurrentUser, m_iniFileName, reg::KEY_ALL_ACCESS);
    } catch (const reg::RegError &) {
    }

    reg::RegKey section;
    const bool found = reg::RegKey::tryOpen(storeRoot(), sectionPath(), reg::KEY_READ, section) == 0;
    const reg::RegKey *key = found ? &section : nullptr;

    const StoredText version = readText(key, FormVersionName);
    if (version.state == StoredText::WrongType)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(FormVersionName));
    const int storedVersion =
        version.state == StoredText::Found ? options::parseWholeNumber(options::trimControl(version.text)).value_or(0) : 0;

    if (storedVersion >= FormVersion) {
        if (m_options.testFlag(fpPosition))
            restorePlacement(key);
        for (const QString &entry : std::as_const(m_storedProps)) {
            const qsizetype dot = entry.indexOf(QLatin1Char('.'));
            if (dot <= 0)
                continue;
            QObject *control = options::findComponent(m_window, entry.left(dot));
            const StoredText t = readText(key, valueName(entry));
            // Missing: the control keeps its value. Wrong type: left as it was.
            if (!control || t.state != StoredText::Found)
                continue;
            (void)options::writeProperty(control, entry.mid(dot + 1), options::trimControl(t.text));
        }
    }
    m_restored = true;
}

void TFormStorage::restorePlacement(const reg::RegKey *key) const
{
    QWidget *w = m_window;
    if (!w)
        return;
    const ScreenMetrics screen = screenMetrics();
    const QString suffix = sizeSuffix(screen.size);

    // "Flags" is read for form's sake: Qt has none of the placement flags.
    (void)readText(key, QStringLiteral("Flags"));

    const std::optional<QString> minMax = readSized(key, QStringLiteral("MinMaxPos"), suffix);
    if (minMax)
        (void)parseFields(*minMax, {0, 0, 0, 0}); // no minimised/maximised positions in Qt

    const QRect current = normalFrameRect(w);
    const std::optional<QString> norm = readSized(key, QStringLiteral("NormPos"), suffix);
    std::array<int, 4> rect = {current.left(), current.top(), current.left() + current.width(),
                               current.top() + current.height()};
    if (norm)
        rect = parseFields(*norm, rect);

    int pixelsPerInch = screen.pixelsPerInch;
    if (const StoredText ppi = readText(key, QStringLiteral("PixelsPerInch")); ppi.state == StoredText::Found)
        pixelsPerInch = options::parseWholeNumber(options::trimControl(ppi.text)).value_or(0);
    if ((!minMax && !norm) || pixelsPerInch != screen.pixelsPerInch)
        return;

    auto [left, top, right, bottom] = rect;
    // Only the place for a window whose size is fixed; a rectangle without
    // height would make the window vanish, so it keeps its height then.
    if (isFixedSize(w) || m_preventResize) {
        right = left + current.width();
        bottom = top + current.height();
    } else if (bottom <= top) {
        bottom = top + current.height();
    }
    if (right <= left)
        return;
    // Qt cannot set the normal rectangle behind a minimised or maximised
    // window; such a window keeps its place.
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;

    const QMargins m = frameMargins(w);
    w->move(left, top); // a window's pos is its frame's
    if (!isFixedSize(w) && !m_preventResize) {
        w->resize(qMax(0, right - left - m.left() - m.right()), qMax(0, bottom - top - m.top() - m.bottom()));
    }
    w->update();
}

void TFormStorage::SaveFormPlacement() { save(false); }

void TFormStorage::save(bool destroying)
{
    if (!m_useRegistry)
        throw ERegistryException(QStringLiteral("Only the registry can hold stored settings."));
    if (m_active && !m_restored)
        return;

    reg::RegKey base = reg::RegKey::create(reg::Root::CurrentUser, m_iniFileName, reg::KEY_ALL_ACCESS);
    if (m_registryRoot == prLocalMachine)
        base = reg::RegKey::create(reg::Root::LocalMachine, m_iniFileName, reg::KEY_ALL_ACCESS);
    reg::RegKey key = reg::RegKey::create(storeRoot(), sectionPath(), reg::KEY_ALL_ACCESS);
    base.close();

    writeText(key, FormVersionName, QString::number(FormVersion));
    if (m_options.testFlag(fpPosition) && m_window) {
        savePlacement(key);
        writeText(key, QStringLiteral("Visible"), destroying ? QStringLiteral("1") : QStringLiteral("0"));
    }
    for (const QString &entry : std::as_const(m_storedProps)) {
        const qsizetype dot = entry.indexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString property = entry.mid(dot + 1);
        const std::optional<QString> value =
            options::readProperty(options::findComponent(m_window, entry.left(dot)), property);
        if (!value)
            continue;
        const bool isText = options::propertyKind(property) == options::PropertyKind::Text;
        writeText(key, valueName(entry), isText ? options::trimControl(*value) : *value);
    }
    m_saved = true;
}

void TFormStorage::savePlacement(reg::RegKey &key) const
{
    const QWidget *w = m_window;
    const ScreenMetrics screen = screenMetrics();
    const QString suffix = sizeSuffix(screen.size);

    int showCmd = 1;
    if (w->isMinimized())
        showCmd = 2;
    else if (w->isMaximized() || w->isFullScreen())
        showCmd = 3;

    writeText(key, QStringLiteral("Flags"), QStringLiteral("0"));
    writeText(key, QStringLiteral("ShowCmd"), QString::number(showCmd));
    writeText(key, QStringLiteral("PixelsPerInch"), QString::number(screen.pixelsPerInch));

    const QString minMax = formatFields(-1, -1, -1, -1);
    writeText(key, QStringLiteral("MinMaxPos") + suffix, minMax);
    writeText(key, QStringLiteral("MinMaxPos"), minMax);

    const QRect r = normalFrameRect(w);
    const QString norm = formatFields(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    writeText(key, QStringLiteral("NormPos") + suffix, norm);
    writeText(key, QStringLiteral("NormPos"), norm);
}

bool TFormStorage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    QWidget *w = m_window;

    switch (event->type()) {
    case QEvent::Show:
        // A window coming back from the task bar is no new show.
        if (event->spontaneous())
            break;
        if (m_active) {
            try {
                RestoreFormPlacement();
            } catch (const std::exception &e) {
                report(e);
            }
        }
        if (m_preventResize)
            lockSize();
        break;
    case QEvent::Close: {
        if (!m_active)
            break;
        // Filters run before the window's own handler; let it decide first,
        // and save only a close it accepts. The event is then consumed here.
        const QPointer<QWidget> guard(w);
        static_cast<QObject *>(w)->event(event);
        if (guard && event->isAccepted()) {
            try {
                save(false);
            } catch (const std::exception &e) {
                report(e);
            }
        }
        return true;
    }
    case QEvent::WindowStateChange:
        if (m_preventResize && (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TFormStorage::windowDestroying()
{
    if (m_destroyHandled)
        return;
    m_destroyHandled = true;
    if (!m_active || m_saved || !m_restored)
        return;
    try {
        save(true);
    } catch (const std::exception &e) {
        report(e);
    }
}

void TFormStorage::report(const std::exception &e) const
{
    if (m_errorHandler) {
        m_errorHandler(e);
        return;
    }
    QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
}

} // namespace vespera
