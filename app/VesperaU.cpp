/*
 * Builds and drives the main window: a navigation bar, a three-page notebook (welcome, logon
 * hours, log-off time), a menu and a status bar, all at fixed coordinates. The constructor creates
 * every widget, connects each signal to a handler through handle(), configures form storage and
 * then runs FormCreate, which fills both account lists and shows the welcome page. The first
 * showEvent then runs FormShow, which sets the day tabs and loads the first account. The 24 hour
 * boxes show one day of the account named in UserMan, offset by the time-zone shift. UserListClick
 * loads them, CkbHour0MouseUp writes one hour back, and eventFilter keeps the list selection and
 * the boxes in step.
 */
#include "app/VesperaU.h"

#include "app/AboutBoxU.h"
#include "app/Artwork.h"
#include "app/WebPage.h"
#include "app/catalogue/Clconst.h"
#include "controls/QxXPButton.h"
#include "logonhours/LogonPage.h"
#include "logonhours/TimeShift.h"
#include "logoff/Enforcement.h"
#include "logoff/ProtectedKey.h"
#include "options/FormStorage.h"
#include "platform/application/Application.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/Tag.h"
#include "platform/ui/pack/ClockPanel.h"
#include "platform/ui/pack/FlatStyle.h"
#include "platform/ui/pack/GradientPanel.h"
#include "platform/ui/pack/HtmlLabel.h"
#include "platform/ui/pack/NavBar.h"
#include "platform/ui/pack/ShadowLabel.h"
#include "platform/ui/pack/TabControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolButton>

// Set at the end of the constructor and cleared by the destructor only if it still points at that
// window; it is null before any window is built.
TVespera *Vespera = nullptr;

namespace {

using vespera::ui::setTag;

QGroupBox *groupBox(QWidget *parent, const QString &name, const QString &title, QRect geometry)
{
    auto *box = new vespera::ui::FlatGroupBox(title, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

// Both account lists sit at the same spot inside their group boxes. Sorting stays off, so the rows
// keep the order in which names were added, and both lists end up in the same order.
QListWidget *accountList(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(16, 25, 225, 256);
    list->setAccessibleName(accessibleName);
    list->setSortingEnabled(false);
    return list;
}

QLabel *label(QWidget *parent, const QString &text, QRect geometry, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

// shellOpen and languageChoice are replaceable function members. By default the first opens the
// address through the shell and the second reports no choice (-1).
TVespera::TVespera(vespera::Application &app, QWidget *parent)
    : QMainWindow(parent),
      shellOpen([](const QString &address) { return vespera::shell::shellOpen(address); }),
      languageChoice([] { return -1; }),
      m_app(app)
{
    setObjectName(QStringLiteral("Vespera"));
    setWindowTitle(tr("Vespera!"));
    setWindowIcon(vespera::art::productIcon());
    // The program's font for every window and box: style sheets on the
    // panels would otherwise hand their children the toolkit's default.
    QApplication::setFont(vespera::art::windowFont());
    setFont(vespera::art::windowFont());

    // The registry object is pointed at the protected key's path under the classes root;
    // CreateProtectedKey later works on this same object.
    RegSecurity.SetRootKey(vespera::reg::Root::ClassesRoot);
    RegSecurity.SetCurrentPath(vespera::logoff::ProtectedKeyPath);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The client area is fixed at 794 × 422: the nav bar takes 89 pixels on the left and the
    // background panel the remaining 705.
    client->setFixedSize(794, 422);
    setCentralWidget(client);

    auto *bevel = new QFrame(client);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, 0, 794, 2);

    NavBar = new vespera::ui::NavBar(client);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    NavBar->setGeometry(0, 2, 89, 420);

    auto *background = new vespera::ui::GradientPanel(client);
    background->setObjectName(QStringLiteral("BackPanel"));
    background->setGeometry(89, 2, 705, 420);
    auto *decoration = new QLabel(background);
    decoration->setGeometry(7, 10, 692, 401);
    decoration->setPixmap(vespera::art::backgroundPicture(QSize(692, 401)));
    // The decoration lies under the notebook and lets mouse events pass through to what is beneath
    // it.
    decoration->setAttribute(Qt::WA_TransparentForMouseEvents);

    Notebook = new QStackedWidget(background);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->setGeometry(24, 24, 651, 374);
    Notebook->setAutoFillBackground(true);
    QPalette white = Notebook->palette();
    white.setColor(QPalette::Window, Qt::white);
    Notebook->setPalette(white);
    // This order fixes the page indices used everywhere else: 0 welcome, 1 logon hours, 2 log-off
    // time.
    const QStringList pageNames{QStringLiteral("Welcome"), QStringLiteral("Logon"), QStringLiteral("ShutDown")};
    for (const QString &name : pageNames) {
        auto *page = new QWidget;
        page->setObjectName(name);
        page->setAccessibleName(name);
        Notebook->addWidget(page);
    }

    // The two day-caption lists are resources of the window, never shown.
    LBDaySun = new QListWidget(background);
    LBDaySun->setObjectName(QStringLiteral("LBDaySun"));
    // Sunday-first captions. LBDayMon below holds the same seven names starting on Monday, and
    // SetDayTabs picks between the two.
    LBDaySun->addItems({tr("Sun"), tr("Mon"), tr("Tues"), tr("Wed"), tr("Thur"), tr("Fri"), tr("Sat")});
    LBDaySun->hide();
    LBDayMon = new QListWidget(background);
    LBDayMon->setObjectName(QStringLiteral("LBDayMon"));
    LBDayMon->addItems({tr("Mon"), tr("Tues"), tr("Wed"), tr("Thur"), tr("Fri"), tr("Sat"), tr("Sun")});
    LBDayMon->hide();

    // createLogonPage reads LBDaySun for its first tab captions, so the day lists must exist
    // before the pages are built.
    createWelcomePage(Notebook->widget(0));
    createLogonPage(Notebook->widget(1));
    createShutDownPage(Notebook->widget(2));
    createNavigation();
    createMenu();
    createStatusBar();

    // Before the creation handler runs, the Logon page is the visible one.
    Notebook->setCurrentIndex(1);

    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint
                    | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint)
                   & ~Qt::WindowMaximizeButtonHint);
    // 441 is the client's 422 pixels plus the status bar's fixed 19 (see createStatusBar), and the
    // menu bar's height is added on top; a 20-pixel menu bar gives 461.
    setFixedSize(794, menuBar()->sizeHint().height() + 441);
    move(191, 114);

    FormStorage = new vespera::TFormStorage(this);
    FormStorage->setObjectName(QStringLiteral("FormStorage"));
    FormStorage->setIniFileName(QStringLiteral("Software\\Quillon Software"));
    FormStorage->setIniSection(QStringLiteral("Vespera"));
    FormStorage->setOptions(vespera::fpPosition);
    // The stored properties are the 24 hour-box captions and the tab control's tag, which selects
    // the week's first day and is read in FormShow. Those object names were set in
    // createLogonPage, which has already run.
    QStringList props;
    for (int h = 0; h < 24; ++h)
        props << QStringLiteral("CkbHour%1.Caption").arg(h);
    props << QStringLiteral("HourTabControl.Tag");
    FormStorage->setStoredProps(props);
    FormStorage->setPreventResize(true);
    // Errors raised inside form storage go to the application's exception display.
    FormStorage->setErrorHandler([this](const std::exception &e) { m_app.showException(e); });
    // Activated only after the file, section, properties and error handler are all set.
    FormStorage->setActive(true);

    Vespera = this;
    // FormCreate runs last, once every widget exists, and goes through handle like every other
    // handler.
    handle([this] { FormCreate(); });
}

TVespera::~TVespera()
{
    if (Vespera == this)
        Vespera = nullptr;
}

// Every signal handler, and FormCreate and FormShow, reaches its code through here, so each one
// runs inside the application's guard.
void TVespera::handle(const std::function<void()> &handler)
{
    m_app.guard(handler);
}

// The hover handlers are shared: every button made here calls BtnLGraphMouseEnter/Leave, which act
// on whichever button sent the event. The accessible name drops the mnemonic marker, so "&Show
// Logon Graph" becomes "Show Logon Graph".
TQxXPButton *TVespera::createHoverButton(QWidget *parent, const QString &name, const QString &caption, int x, int y,
                                         bool raised, int width)
{
    auto *b = new TQxXPButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    vespera::controls::applySharedLook(*b);
    b->setTextStyle(raised ? vespera::ui::TTextStyle::Raised : vespera::ui::TTextStyle::Lowered);
    b->setFixedSize(width, 25);
    b->move(x, y);
    b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    b->OnMouseEnter = [this](QObject *sender) { BtnLGraphMouseEnter(sender); };
    b->OnMouseLeave = [this](QObject *sender) { BtnLGraphMouseLeave(sender); };
    return b;
}

void TVespera::createNavigation()
{
    using vespera::art::Picture;
    using vespera::art::icon;
    // addGroup returns the group's index, which is used to place each button. The program group is
    // opened at the end.
    const int program = NavBar->addGroup(tr("Program"));
    BtnStart = NavBar->addButton(program, QStringLiteral("BtnStart"), tr("Start"), icon(Picture::Start));
    BtnLogonHeader = NavBar->addButton(program, QStringLiteral("BtnLogonHeader"), tr("Log On"), icon(Picture::LogOn));
    BtnLogoffHeader = NavBar->addButton(program, QStringLiteral("BtnLogoffHeader"), tr("Log Off"), icon(Picture::LogOff));
    BtnOptions = NavBar->addButton(program, QStringLiteral("BtnOptions"), tr("Options"), icon(Picture::Options));
    const int help = NavBar->addGroup(tr("Help"));
    BtnHelp = NavBar->addButton(help, QStringLiteral("BtnHelp"), tr("Help"), icon(Picture::Help));
    BtnWeb = NavBar->addButton(help, QStringLiteral("BtnWeb"), tr("Web"), icon(Picture::Web));
    BtnAbout = NavBar->addButton(help, QStringLiteral("BtnAbout"), tr("About"), icon(Picture::About));
    NavBar->openGroup(program);

    connect(BtnStart, &QToolButton::clicked, this, [this] { handle([this] { BtnStartClick(); }); });
    connect(BtnLogonHeader, &QToolButton::clicked, this, [this] { handle([this] { BtnLogonHeaderClick(); }); });
    connect(BtnLogoffHeader, &QToolButton::clicked, this, [this] { handle([this] { BtnLogoffHeaderClick(); }); });
    connect(BtnOptions, &QToolButton::clicked, this, [this] { handle([this] { Options1Click(); }); });
    connect(BtnWeb, &QToolButton::clicked, this, [this] { handle([this] { VesperaWebsite1Click(); }); });
    connect(BtnAbout, &QToolButton::clicked, this, [this] { handle([this] { About1Click(); }); });
}

void TVespera::createMenu()
{
    using vespera::art::Picture;
    using vespera::art::icon;
    QMenuBar *bar = menuBar();
    QFont menuFont;
    // The menu prefers Tahoma at 11 pixels and falls back through the same list as the window
    // font.
    menuFont.setFamilies(vespera::art::sansFamilies(QStringLiteral("Tahoma")));
    menuFont.setPixelSize(11);
    bar->setFont(menuFont);

    QMenu *program = bar->addMenu(tr("&Program Menu"));
    program->setObjectName(QStringLiteral("ProgramMenu"));
    program->setFont(menuFont);
    LogOn1 = program->addAction(icon(Picture::LogOn), tr("Log &On"));
    LogOn1->setObjectName(QStringLiteral("LogOn1"));
    LogOn1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    LogOff1 = program->addAction(icon(Picture::LogOff), tr("&Log Off"));
    LogOff1->setObjectName(QStringLiteral("LogOff1"));
    LogOff1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    program->addSeparator();
    Options1 = program->addAction(icon(Picture::Options), tr("Op&tions..."));
    Options1->setObjectName(QStringLiteral("Options1"));
    Options1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    program->addSeparator();
    Exit1 = program->addAction(icon(Picture::Exit), tr("&Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    QMenu *helpMenu = bar->addMenu(tr("&Help Menu"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    helpMenu->setFont(menuFont);
    Help2 = helpMenu->addAction(icon(Picture::Help), tr("&Help"));
    Help2->setObjectName(QStringLiteral("Help2"));
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    VesperaWebsite1 = helpMenu->addAction(icon(Picture::Web), tr("&Vespera! Website"));
    VesperaWebsite1->setObjectName(QStringLiteral("VesperaWebsite1"));
    helpMenu->addSeparator();
    About1 = helpMenu->addAction(icon(Picture::About), tr("&About..."));
    About1->setObjectName(QStringLiteral("About1"));

    // Shortcuts work while their item is enabled, also with the menu closed.
    for (QAction *a : {LogOn1, LogOff1, Options1, Exit1, Help2, VesperaWebsite1, About1})
        addAction(a);

    // The menu's page items do what the bar's page buttons do.
    connect(LogOn1, &QAction::triggered, this, [this] { handle([this] { BtnLogonHeaderClick(); }); });
    connect(LogOff1, &QAction::triggered, this, [this] { handle([this] { BtnLogoffHeaderClick(); }); });
    connect(Options1, &QAction::triggered, this, [this] { handle([this] { Options1Click(); }); });
    connect(Exit1, &QAction::triggered, this, [this] { handle([this] { Exit1Click(); }); });
    connect(VesperaWebsite1, &QAction::triggered, this, [this] { handle([this] { VesperaWebsite1Click(); }); });
    connect(About1, &QAction::triggered, this, [this] { handle([this] { About1Click(); }); });
}

// The link targets are fixed words matched by HTMLabel1AnchorClick. Only the visible texts go
// through tr(), so a translation cannot change a target.
QString TVespera::welcomeHtml()
{
    const auto link = [](const QString &target, const QString &text) {
        return QStringLiteral("<A href=\"%1\">%2</A>").arg(target, text);
    };
    return tr("Welcome to the Vespera! software program!<BR><BR>With this program you have the possibility to define "
              "the users log on and log off times.<BR><BR>I.e. assumed you would like that your children cannot be "
              "logged on after 7 p.m., so this can be adjust in the section ")
        + link(QStringLiteral("logon"), tr("Log On"))
        + tr(".<BR><BR>If your children have logged on before 7 p.m., so in the section ")
        + link(QStringLiteral("logoff"), tr("Log Off"))
        + tr(" can be configured when it is time to log them off and shut down the system. <BR><BR>In the section ")
        + link(QStringLiteral("options"), tr("Options"))
        + tr(" you can adjust general settings of the program.");
}

void TVespera::createWelcomePage(QWidget *page)
{
    auto *panel = new vespera::ui::FlatPanel(page);
    panel->setObjectName(QStringLiteral("WelcomePanel"));
    panel->setGeometry(8, 15, 641, 346);

    auto *heading = new vespera::ui::ShadowLabel(tr("Welcome !!"), panel);
    heading->setObjectName(QStringLiteral("WelcomeHeading"));
    QFont hf(QStringLiteral("Arial"));
    // This replaces the single family given to the constructor with the fallback list.
    hf.setFamilies(vespera::art::sansFamilies(QStringLiteral("Arial")));
    hf.setPixelSize(32);
    hf.setBold(true);
    hf.setUnderline(true);
    heading->setFont(hf);
    heading->setShadowColor(QColor(192, 192, 192));
    heading->setGeometry(16, 16, 260, 44);

    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("WelcomePicture"));
    picture->setGeometry(470, 20, 165, 307);
    picture->setPixmap(vespera::art::welcomePicture(QSize(165, 307)));

    HTMLabel1 = new vespera::ui::HtmlLabel(panel);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setGeometry(16, 96, 409, 169);
    HTMLabel1->setHtml(welcomeHtml());
    HTMLabel1->setAccessibleName(tr("Welcome !!"));
    connect(HTMLabel1, &vespera::ui::HtmlLabel::anchorClicked, this,
            [this](const QString &target) { handle([this, target] { HTMLabel1AnchorClick(target); }); });
}

void TVespera::createLogonPage(QWidget *page)
{
    auto *users = groupBox(page, QStringLiteral("FlatGroupBox2"), tr("User List"), QRect(8, 9, 257, 352));
    UserList = accountList(users, QStringLiteral("UserList"), tr("User List"));
    BtnLGraph = createHoverButton(users, QStringLiteral("BtnLGraph"), tr("&Show Logon Graph"), 40, 303, true, 175);
    BtnLGraph->setGlyph(vespera::art::picture(vespera::art::Picture::Graph, 16));

    auto *hours = groupBox(page, QStringLiteral("FlatGroupBox3"), tr("Allowed Logon Hours"), QRect(272, 9, 377, 352));
    HourTabControl = new vespera::ui::TabControl(hours);
    HourTabControl->setObjectName(QStringLiteral("HourTabControl"));
    HourTabControl->setGeometry(24, 25, 329, 257);
    HourTabControl->setBorderColor(vespera::ui::colorFromNumber(7021576));
    HourTabControl->setAccessibleName(tr("Allowed Logon Hours"));
    HourTabControl->tabBar()->setAccessibleName(tr("Allowed Logon Hours"));
    // Tag 0 selects a Sunday-first week; form storage keeps this tag, and FormShow reads it to
    // choose the captions.
    setTag(HourTabControl, 0);
    QStringList tabs;
    // The initial captions come from the Sunday list, matching tag 0.
    for (int i = 0; i < LBDaySun->count(); ++i)
        tabs << LBDaySun->item(i)->text();
    HourTabControl->setTabs(tabs);

    static constexpr std::array<int, 4> lefts{24, 99, 168, 248};
    static constexpr std::array<int, 6> tops{40, 75, 110, 146, 181, 216};
    // Boxes are laid out in four columns of six, column h / 6 and row h % 6, so hour 13 lands at x
    // 168, y 75. Each box's tag is its hour, which CkbHour0MouseUp reads back.
    for (int h = 0; h < 24; ++h) {
        auto *box = new vespera::ui::FlatCheckBox(QStringLiteral("%1 h").arg(h), HourTabControl);
        box->setColors(vespera::ui::colorFromNumber(7021576), vespera::ui::colorFromNumber(14073525),
                       vespera::ui::colorFromNumber(13282207));
        box->setObjectName(QStringLiteral("CkbHour%1").arg(h));
        box->setGeometry(lefts[h / 6], tops[h % 6], 49, 17);
        setTag(box, h);
        CkbHour[h] = box;
        // A user's change of a box (mouse or Space) stores it; ticks set from code don't.
        connect(box, &QCheckBox::clicked, this, [this, box] { handle([this, box] { CkbHour0MouseUp(box); }); });
    }
    // Switching the day tab reloads the boxes with that day of the current account.
    connect(HourTabControl, &vespera::ui::TabControl::tabChanged, this, [this] { handle([this] { UserListClick(); }); });
    // A click reloads the hours, also on the account already selected (after
    // Set All it shows the stored hours again); the keyboard moves the row.
    connect(UserList, &QListWidget::itemClicked, this, [this] { handle([this] { UserListClick(); }); });
    // Skips the row change that FormShow makes itself (m_loading), and any made while a mouse
    // button is held, which the event filter loads on release. Row −1, reported when the list is
    // cleared, is ignored.
    connect(UserList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !m_loading && QApplication::mouseButtons() == Qt::NoButton)
            handle([this] { UserListClick(); });
    });
    // A press of any button, or a drag, moves the row too; such a row is
    // loaded when the button comes up (see eventFilter), so the boxes never
    // show one account while the list shows another.
    UserList->viewport()->installEventFilter(this);

    BtnSetAll = createHoverButton(hours, QStringLiteral("BtnSetAll"), tr("Set &All"), 23, 303, false);
    BtnSetAll->setGlyph(vespera::art::picture(vespera::art::Picture::SetAll, 16));
    BtnClearAll = createHoverButton(hours, QStringLiteral("BtnClearAll"), tr("&Clear All"), 231, 303, false);
    BtnClearAll->setGlyph(vespera::art::picture(vespera::art::Picture::ClearAll, 16));
    // Neither button writes any hours; see BtnSetAllClick.
    connect(BtnSetAll, &QAbstractButton::clicked, this, [this] { handle([this] { BtnSetAllClick(); }); });
    connect(BtnClearAll, &QAbstractButton::clicked, this, [this] { handle([this] { BtnClearAllClick(); }); });
    connect(BtnLGraph, &QAbstractButton::clicked, this, [this] { handle([this] { BtnLGraphClick(); }); });
}

void TVespera::createShutDownPage(QWidget *page)
{
    auto *users = groupBox(page, QStringLiteral("FlatGroupBox4"), tr("User List"), QRect(8, 9, 257, 352));
    ShutDownUserList = accountList(users, QStringLiteral("ShutDownUserList"), tr("User List"));
    auto *panel = new vespera::ui::FlatPanel(users);
    panel->setObjectName(QStringLiteral("LogoffPanel"));
    panel->setGeometry(16, 295, 225, 44);
    // The teal text colour and the underline are applied to both labels in the loop below.
    QPalette teal = panel->palette();
    teal.setColor(QPalette::WindowText, QColor(0, 128, 128));
    auto *caption = label(panel, tr("Log off time for user:"), QRect(8, 6, 209, 15));
    // Starts with the resource text for no time set.
    LogoffLabel = label(panel, vespera::Clconst::resStr(vespera::Clconst::SNone), QRect(8, 23, 209, 15));
    LogoffLabel->setObjectName(QStringLiteral("LogoffLabel"));
    LogoffLabel->setAccessibleName(tr("Log off time for user:"));
    for (QLabel *l : {caption, LogoffLabel}) {
        l->setPalette(teal);
        QFont uf = l->font();
        uf.setUnderline(true);
        l->setFont(uf);
    }

    auto *time = groupBox(page, QStringLiteral("FlatGroupBox5"), tr("Log Off Time"), QRect(272, 9, 377, 352));
    label(time, tr("Please enter the log off time for the select user and press <Set>:"), QRect(24, 26, 337, 33), true);
    TimePicker = new QTimeEdit(time);
    TimePicker->setObjectName(QStringLiteral("TimePicker"));
    TimePicker->setGeometry(95, 58, 186, 21);
    TimePicker->setAccessibleName(tr("Log Off Time"));
    BtnSetShutdown = createHoverButton(time, QStringLiteral("BtnSetShutdown"), tr("&Set"), 128, 93, true);
    BtnSetShutdown->setGlyph(vespera::art::picture(vespera::art::Picture::Set, 16));
    auto *line1 = new vespera::ui::GradientPanel(time);
    line1->setFadeLine(QColor(128, 0, 0));
    line1->setGeometry(35, 138, 311, 2);
    label(time, tr("To remove a set log off time, select the user and press <Remove>:"), QRect(24, 160, 337, 15));
    BtnRemoveShutDown = createHoverButton(time, QStringLiteral("BtnRemoveShutDown"), tr("&Remove"), 128, 190, true);
    BtnRemoveShutDown->setGlyph(vespera::art::picture(vespera::art::Picture::Remove, 16));
    auto *line2 = new vespera::ui::GradientPanel(time);
    line2->setFadeLine(QColor(128, 0, 0));
    line2->setGeometry(35, 234, 311, 2);
    label(time,
          tr("When you have set log off time for desired users, you must press the <Apply> button, so that the "
             "changes take effect."),
          QRect(24, 254, 324, 26), true);
    BtnApply = createHoverButton(time, QStringLiteral("BtnApply"), tr("&Apply"), 128, 295, true);
    BtnApply->setGlyph(vespera::art::picture(vespera::art::Picture::Apply, 16));
}

void TVespera::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The first panel is a blank 500-pixel label, and the clock takes the rest of the width
    // (stretch 1).
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(19);
    auto *panel0 = new QLabel(bar);
    panel0->setFixedWidth(500);
    bar->addWidget(panel0);
    StatusClock = new vespera::ui::ClockPanel(bar);
    StatusClock->setObjectName(QStringLiteral("StatusClock"));
    StatusClock->setAccessibleName(tr("Date and time"));
    bar->addWidget(StatusClock, 1);
    // Fills the clock once before its timer starts, so the time shows without waiting for the
    // first interval.
    StatusClock->tick();
    StatusClock->timer().start();
}

// ---- Operations ----

int TVespera::GetTimeZoneShift() const
{
    // The offset between the stored hour grid and the hours shown; UserListClick and
    // CkbHour0MouseUp subtract it from the box's hour.
    return vespera::timeZoneShift();
}

void TVespera::SetDayTabs(int startDay)
{
    // Start day 0 takes the Sunday-first captions; any other value takes the Monday-first ones.
    QListWidget *source = startDay == 0 ? LBDaySun : LBDayMon;
    QStringList captions;
    for (int i = 0; i < source->count(); ++i)
        captions << source->item(i)->text();
    HourTabControl->setTabs(captions);
}

void TVespera::SetHourCaptions(bool twelveHour)
{
    // Relabels all 24 boxes; hourCaption chooses the 12- or 24-hour text.
    for (int h = 0; h < 24; ++h)
        CkbHour[h]->setText(vespera::logonhours::hourCaption(h, twelveHour));
}

void TVespera::CreateProtectedKey()
{
    // Works on RegSecurity as the constructor set it up (classes root, protected key path).
    vespera::logoff::createProtectedKey(RegSecurity);
}

// ---- Handlers ----

void TVespera::FormCreate()
{
    // Names come from UserMan in its own order. The second list gets the same names row for row,
    // so a row index means the same account in both lists.
    UserList->addItems(UserMan.Users());
    for (int i = 0; i < UserList->count(); ++i)
        ShutDownUserList->addItem(UserList->item(i)->text());
    // Page 0 replaces the Logon page that was shown before this handler ran.
    Notebook->setCurrentIndex(0);
}

void TVespera::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The base class handles the event first; m_shown makes FormShow run on the first show only,
    // not on later restores.
    if (m_shown)
        return;
    m_shown = true;
    handle([this] { FormShow(); });
}

void TVespera::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}

void TVespera::FormShow()
{
    // The tabs follow the stored tag before any account is loaded, since UserListClick maps the
    // active tab through that same tag.
    SetDayTabs(vespera::ui::tag(HourTabControl));
    // With no accounts, Options, the hour tabs and the graph button are disabled and nothing is
    // loaded.
    if (UserList->count() == 0) {
        Options1->setEnabled(false);
        HourTabControl->setEnabled(false);
        BtnLGraph->setEnabled(false);
        return;
    }
    // m_loading stops the currentRowChanged handler from loading row 0 as well; UserListClick is
    // then called once, directly.
    m_loading = true;
    UserList->setCurrentRow(0);
    m_loading = false;
    UserListClick();
}

// These indices match the page order set in the constructor.
void TVespera::BtnStartClick() { Notebook->setCurrentIndex(0); }
void TVespera::BtnLogonHeaderClick() { Notebook->setCurrentIndex(1); }
void TVespera::BtnLogoffHeaderClick() { Notebook->setCurrentIndex(2); }

void TVespera::Options1Click()
{
    // openOptions is an optional function member; while it is empty, Options does nothing.
    if (openOptions)
        openOptions();
}

void TVespera::HTMLabel1AnchorClick(const QString &target)
{
    // Matches the fixed targets written by welcomeHtml; any other target is ignored.
    if (target == QLatin1String("logon"))
        BtnLogonHeaderClick();
    else if (target == QLatin1String("logoff"))
        BtnLogoffHeaderClick();
    else if (target == QLatin1String("options"))
        Options1Click();
}

// close() ends the run when this is the last window, since start-up sets
// quit-on-last-window-closed.
void TVespera::Exit1Click() { close(); }

void TVespera::About1Click()
{
    // The box is modal and lives on the stack: exec() blocks until it is closed, and the box is
    // destroyed on return, which brings the about-box count back down.
    TAboutBox box(m_app, this);
    box.exec();
}

QString TVespera::webAddress(int languageIndex)
{
    // Index 1 selects the German page; any other index, including the default −1 from
    // languageChoice, selects the English one.
    return vespera::webPageAddress(languageIndex == 1 ? vespera::WebLanguage::German : vespera::WebLanguage::English);
}

void TVespera::VesperaWebsite1Click()
{
    const QString address = webAddress(languageChoice ? languageChoice() : -1);
    // A result of 32 or less from shellOpen counts as failure, and the error box names the address
    // that could not be opened.
    if (shellOpen(address) <= 32) {
        using namespace vespera::Clconst;
        m_app.messageBox(resStr(SMsgBrowserErrorCaption), compose(SMsgBrowserError, address),
                         vespera::BoxIcon::Error, vespera::BoxOk);
    }
}

void TVespera::BtnLGraphMouseEnter(QObject *sender)
{
    vespera::controls::hoverEnter(sender);
}

void TVespera::BtnLGraphMouseLeave(QObject *sender)
{
    vespera::controls::hoverLeave(sender);
}

bool TVespera::eventFilter(QObject *watched, QEvent *event)
{
    // Acts only on button releases over the user list's viewport. The base filter's result is
    // returned, so the release still reaches the list.
    if (watched == UserList->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // After the release has been handled (a left click has loaded its
        // account by then): load the row the list shows if it is not the one
        // whose hours the boxes hold.
        QMetaObject::invokeMethod(this, [this] {
            const QListWidgetItem *item = UserList->currentItem();
            // Compares the row's name with the account UserMan loaded last; a match means the
            // boxes already show this account, so nothing is reloaded.
            if (item && item->text() != UserMan.UserName())
                handle([this] { UserListClick(); });
        }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TVespera::UserListClick()
{
    const int row = UserList->currentRow();
    if (row < 0)
        return;
    // The account is named in UserMan first, because UserInfo below answers for that name.
    UserMan.SetUserName(UserList->item(row)->text());
    // DisplayDay combines the active tab with the start-day tag to give the stored day.
    const int day = vespera::DisplayDay(HourTabControl->activeTab(), vespera::ui::tag(HourTabControl));
    const int shift = GetTimeZoneShift();
    vespera::TDayHours &hours = UserMan.UserInfo().LogonHours().GetDays(day);
    for (int h = 0; h < 24; ++h)
        CkbHour[h]->setChecked(hours.GetItem(vespera::WrapHour(h - shift)));
}

void TVespera::CkbHour0MouseUp(QObject *sender)
{
    auto *box = qobject_cast<QCheckBox *>(sender);
    // Nothing happens if the sender is not a check box or no account is selected.
    if (!box || UserList->currentRow() < 0)
        return;
    // The boxes show the account loaded last. If the list has moved on and
    // its load is still to come, the tick was made on another account's
    // hours: show the list's account instead of storing anything.
    if (UserList->currentItem()->text() != UserMan.UserName()) {
        UserListClick();
        return;
    }
    // The box's tag is its hour, set in createLogonPage.
    const int h = vespera::ui::tag(box);
    const int day = vespera::DisplayDay(HourTabControl->activeTab(), vespera::ui::tag(HourTabControl));
    const int shift = GetTimeZoneShift();
    // Reading LogonHours fetches the stored grid, so only this hour changes
    // in it, whatever the other boxes show.
    try {
        UserMan.UserInfo().LogonHours().GetDays(day).SetItem(vespera::WrapHour(h - shift), box->isChecked());
    } catch (...) {
        // The box must not claim a change that was not stored.
        QSignalBlocker block(box);
        // Signals are blocked while the tick is put back, and the exception then goes on to the
        // guard that handle() wraps around this call.
        box->setChecked(!box->isChecked());
        throw;
    }
}

void TVespera::BtnSetAllClick()
{
    // setChecked emits toggled but not clicked, so CkbHour0MouseUp never runs and nothing is
    // stored. Only the boxes change, and clicking the account shows the stored hours again.
    for (QCheckBox *box : CkbHour)
        box->setChecked(true);
}

void TVespera::BtnClearAllClick()
{
    // As with Set All, this changes the display only and stores nothing.
    for (QCheckBox *box : CkbHour)
        box->setChecked(false);
}

void TVespera::BtnLGraphClick()
{
    // The logon graph window opens from here once it exists.
}
