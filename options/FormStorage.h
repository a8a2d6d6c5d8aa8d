#pragma once
// TFormStorage: a window's stored settings in the registry.
//
// Data model. A storage names a list of "Component.Property" entries of its
// window (StoredProps). Each is kept as a REG_SZ value "Component_Property"
// under RegistryRoot\IniFileName\IniSection: an integer as decimal text, a
// text trimmed of characters 0..32 at both ends. "FormVersion" ("0") guards
// the whole set. With fpPosition the window's place is kept too, in the
// values Flags, ShowCmd, PixelsPerInch, MinMaxPos(WxH), MinMaxPos,
// NormPos(WxH), NormPos and Visible. A storage never deletes a value.
//
// Placement on Qt (there is no native placement record):
//   Flags         always 0: Qt offers none of the system's placement flags;
//   ShowCmd       1 normal, 2 minimised, 3 maximised (written, never read);
//   PixelsPerInch the screen's logical DPI; a stored value that differs
//                 stops the position from being restored;
//   MinMaxPos     "-1,-1,-1,-1": Qt has no minimised/maximised positions;
//   NormPos       the normal frame rectangle: left, top, left + width,
//                 top + height, in screen coordinates.
// Restoring applies the normal rectangle, only its place for a window whose
// size is fixed (minimum == maximum size, which PreventResize also gives).
//
// Automatic storage (Active): the storage filters its window's events, so it
// restores on each Show before the window's own showEvent runs, saves when a
// Close is accepted by the window, and saves once more when the window is
// destroyed if nothing was saved since the last restore. Failures there go to
// the error handler, and the window still shows or closes.
//
// PreventResize: no maximise button, minimum = maximum = the current size
// (set when the storage is attached to a window that has its size, and at
// each show), and a maximised state is undone. Window managers grey their
// size and maximise menu entries for a window whose minimum and maximum size
// are equal. A window that must change size later calls setFixedSize itself.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>

#include "platform/registry/Registry.h"

namespace vespera {

enum TPlacementOption { fpPosition = 0x1 };
Q_DECLARE_FLAGS(TPlacementOptions, TPlacementOption)

enum TPlacementRegRoot { prCurrentUser, prLocalMachine };

class TFormStorage : public QObject {
    Q_OBJECT
public:
    // What the window's screen is: its size names the screen-size values.
    struct ScreenMetrics {
        QSize size;
        int pixelsPerInch = 96;
    };
    using ScreenMetricsProvider = std::function<ScreenMetrics()>;
    using ErrorHandler = std::function<void(const std::exception &)>;

    // The storage belongs to its window (Qt parent ownership). Defaults are
    // the program's: "Software\Quillon Software", "Vespera", per-user root,
    // registry on, not automatic, no position, no resize lock.
    explicit TFormStorage(QWidget *window);
    ~TFormStorage() override;

    [[nodiscard]] QString IniFileName() const { return m_iniFileName; }
    void setIniFileName(const QString &path) { m_iniFileName = path; }
    [[nodiscard]] QString IniSection() const { return m_iniSection; }
    void setIniSection(const QString &section) { m_iniSection = section; }
    [[nodiscard]] bool Active() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    [[nodiscard]] TPlacementOptions Options() const { return m_options; }
    void setOptions(TPlacementOptions options) { m_options = options; }
    [[nodiscard]] bool PreventResize() const { return m_preventResize; }
    void setPreventResize(bool prevent);
    [[nodiscard]] TPlacementRegRoot RegistryRoot() const { return m_registryRoot; }
    void setRegistryRoot(TPlacementRegRoot root) { m_registryRoot = root; }
    // Only the registry is supported; with UseRegistry off both operations
    // raise an error rather than silently doing nothing.
    [[nodiscard]] bool UseRegistry() const { return m_useRegistry; }
    void setUseRegistry(bool use) { m_useRegistry = use; }
    [[nodiscard]] QStringList StoredProps() const { return m_storedProps; }
    void setStoredProps(const QStringList &props) { m_storedProps = props; }

    [[nodiscard]] QWidget *window() const { return m_window; }
    [[nodiscard]] bool restored() const { return m_restored; }
    [[nodiscard]] bool saved() const { return m_saved; }

    // Reads the stored values into the window. A missing key or value is no
    // error; a value of the wrong type is skipped, except a "FormVersion" of
    // the wrong type, which raises ERegistryException.
    void RestoreFormPlacement();
    // Writes the values. Registry failures raise (RegError / ERegistryException).
    // An automatic storage that has not been restored writes nothing.
    void SaveFormPlacement();

    // Where automatic restores and saves report failures; without one, a
    // critical message box titled with the application's name shows them.
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }
    // Seam for tests and odd set-ups; the default reads the primary screen.
    void setScreenMetricsProvider(ScreenMetricsProvider provider) { m_screenMetrics = std::move(provider); }

    // The registry value name of an entry: "CkbHour0.Caption" -> "CkbHour0_Caption".
    [[nodiscard]] static QString valueName(const QString &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save(bool destroying);
    void savePlacement(reg::RegKey &key) const;
    void restorePlacement(const reg::RegKey *key) const;
    void lockSize() const;
    void windowDestroying();
    void report(const std::exception &e) const;
    [[nodiscard]] ScreenMetrics screenMetrics() const;
    [[nodiscard]] reg::Root storeRoot() const;
    [[nodiscard]] QString sectionPath() const;

    QPointer<QWidget> m_window;
    QString m_iniFileName;
    QString m_iniSection;
    QStringList m_storedProps;
    TPlacementOptions m_options;
    TPlacementRegRoot m_registryRoot = prCurrentUser;
    bool m_active = false;
    bool m_preventResize = false;
    bool m_useRegistry = true;
    bool m_restored = false;
    bool m_saved = false;
    bool m_destroyHandled = false;
    ErrorHandler m_errorHandler;
    ScreenMetricsProvider m_screenMetrics;
};

} // namespace vespera

Q_DECLARE_OPERATORS_FOR_FLAGS(vespera::TPlacementOptions)
