#pragma once
// The main window: navigation bar, the Welcome, Logon and ShutDown pages, the
// main menu and the status bar clock.

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>

#include "platform/netapi/TNTUserMan.h"
#include "platform/regapi/TNTRegSecurity.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTimeEdit;
class QToolButton;

namespace vespera {
class Application;
class TFormStorage;
namespace ui {
class ClockPanel;
class GradientPanel;
class HtmlLabel;
class NavBar;
class TabControl;
} // namespace ui
} // namespace vespera

namespace vespera::controls {
class TQxXPButton;
}
using vespera::controls::TQxXPButton;

class TVespera : public QMainWindow {
    Q_OBJECT
public:
    explicit TVespera(vespera::Application &app, QWidget *parent = nullptr);
    ~TVespera() override;

    // Controls other windows read and change.
    vespera::ui::NavBar *NavBar = nullptr;
    QStackedWidget *Notebook = nullptr;
    QListWidget *LBDayMon = nullptr;
    QListWidget *LBDaySun = nullptr;
    vespera::ui::HtmlLabel *HTMLabel1 = nullptr;
    QListWidget *UserList = nullptr;
    TQxXPButton *BtnLGraph = nullptr;
    vespera::ui::TabControl *HourTabControl = nullptr;
    std::array<QCheckBox *, 24> CkbHour{};
    TQxXPButton *BtnSetAll = nullptr;
    TQxXPButton *BtnClearAll = nullptr;
    QListWidget *ShutDownUserList = nullptr;
    QLabel *LogoffLabel = nullptr;
    QTimeEdit *TimePicker = nullptr;
    TQxXPButton *BtnSetShutdown = nullptr;
    TQxXPButton *BtnRemoveShutDown = nullptr;
    TQxXPButton *BtnApply = nullptr;
    QToolButton *BtnStart = nullptr;
    QToolButton *BtnLogonHeader = nullptr;
    QToolButton *BtnLogoffHeader = nullptr;
    QToolButton *BtnOptions = nullptr;
    QToolButton *BtnHelp = nullptr;
    QToolButton *BtnWeb = nullptr;
    QToolButton *BtnAbout = nullptr;
    QAction *LogOn1 = nullptr;
    QAction *LogOff1 = nullptr;
    QAction *Options1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *Help2 = nullptr;
    QAction *VesperaWebsite1 = nullptr;
    QAction *About1 = nullptr;
    vespera::ui::ClockPanel *StatusClock = nullptr;

    vespera::TNTUserMan UserMan;
    vespera::TNTRegSecurity RegSecurity;
    vespera::TFormStorage *FormStorage = nullptr;

    // Operations other windows call.
    [[nodiscard]] int GetTimeZoneShift() const;
    void SetDayTabs(int startDay);
    void SetHourCaptions(bool twelveHour);
    void CreateProtectedKey();

    // Handlers.
    void FormCreate();
    void FormShow();
    void BtnStartClick();
    void BtnLogonHeaderClick();
    void BtnLogoffHeaderClick();
    void Options1Click();
    void HTMLabel1AnchorClick(const QString &target);
    void Exit1Click();
    void About1Click();
    void VesperaWebsite1Click();
    void BtnLGraphMouseEnter(QObject *sender);
    void BtnLGraphMouseLeave(QObject *sender);
    void UserListClick();
    void CkbHour0MouseUp(QObject *sender);
    void BtnSetAllClick();
    void BtnClearAllClick();
    void BtnLGraphClick();

    // The welcome text with its three links.
    [[nodiscard]] static QString welcomeHtml();
    // The product's web page for a language choice (1 German, else English).
    [[nodiscard]] static QString webAddress(int languageIndex);

    // Seams: how the web address is opened (the shell's open verb), and the
    // options dialog's language choice (-1: none chosen) and opening.
    std::function<int(const QString &)> shellOpen;
    std::function<int()> languageChoice;
    std::function<void()> openOptions;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createNavigation();
    void createMenu();
    void createWelcomePage(QWidget *page);
    void createLogonPage(QWidget *page);
    void createShutDownPage(QWidget *page);
    void createStatusBar();
    TQxXPButton *createHoverButton(QWidget *parent, const QString &name, const QString &caption, int x, int y,
                                   bool raised, int width = 121);
    void handle(const std::function<void()> &handler);

    vespera::Application &m_app;
    bool m_shown = false;
    bool m_loading = false; // selecting the first account from FormShow
};

// The main window of the run.
extern TVespera *Vespera;
