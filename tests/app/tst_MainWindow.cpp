// The main window: start-up with and without accounts, navigation, the
// welcome links, the web link, the about box, the status clock and the
// default error box.

#include "app/AboutBoxU.h"
#include "app/WebPage.h"
#include "app/catalogue/Clconst.h"
#include "controls/QxXPButton.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Tag.h"
#include "platform/ui/pack/ClockPanel.h"
#include "platform/ui/pack/HtmlLabel.h"
#include "platform/ui/pack/NavBar.h"
#include "platform/ui/pack/TabControl.h"
#include "tests/app/AppFixture.h"

#include <QAction>
#include <QPushButton>
#include <QCheckBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace vespera;
using vespera::test::Account;
using vespera::test::AppFixture;

namespace {

QList<Account> systemAccountsOnly()
{
    return {{QStringLiteral("root"), 0}, {QStringLiteral("daemon"), 1, QStringLiteral("/usr/sbin/nologin")}};
}

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startsWithAccounts();
    void startsWithoutAccounts();
    void enumerationFailureIsShownAndListsStayEmpty();
    void navigationSwitchesPagesOnly();
    void anchorTargetsAreCaseSensitive_data();
    void anchorTargetsAreCaseSensitive();
    void welcomeTextHasThreeLinks();
    void webLinkFollowsLanguageChoice_data();
    void webLinkFollowsLanguageChoice();
    void browserFailureBoundary_data();
    void browserFailureBoundary();
    void eachAboutOpeningMakesANewBox();
    void clockTextAndRedraw();
    void errorBoxFullStopRule_data();
    void errorBoxFullStopRule();
    void windowHasFixedSizeAndLayout();
    void storedPropertiesSurviveARestart();
};

// The default fixture is expected to offer the accounts alice and bob, in that order, and to raise
// no message box while the window is built.
void TestMainWindow::startsWithAccounts()
{
    AppFixture f;
    TVespera &w = f.createWindow();
    QCOMPARE(items(w.UserList), QStringList({QStringLiteral("alice"), QStringLiteral("bob")}));
    QCOMPARE(items(w.ShutDownUserList), items(w.UserList));
    // The start page is index 0. The user list selects its first row, so that account's hours are
    // shown. The shut-down list is left with no selection (-1).
    QCOMPARE(w.Notebook->currentIndex(), 0);
    QCOMPARE(w.UserList->currentRow(), 0);
    QCOMPARE(w.ShutDownUserList->currentRow(), -1);
    QVERIFY(w.Options1->isEnabled());
    QVERIFY(w.HourTabControl->isEnabled());
    // A new account allows every hour, and the first account's hours are shown.
    for (QCheckBox *box : w.CkbHour)
        QVERIFY(box->isChecked());
    QVERIFY(f.boxes.isEmpty());
}

void TestMainWindow::startsWithoutAccounts()
{
    // Only the two accounts from systemAccountsOnly exist here. The assertion below expects
    // neither to reach a list, so the window starts as if it had no accounts.
    AppFixture f(systemAccountsOnly());
    int optionsOpened = 0;
    TVespera &w = f.createWindow(false);
    // openOptions is replaced by a counter before the window is shown. Each route that would open
    // the options dialog then increments optionsOpened instead of opening a dialog.
    w.openOptions = [&] { ++optionsOpened; };
    w.show();
    QVERIFY(w.UserList->count() == 0 && w.ShutDownUserList->count() == 0);
    QVERIFY(!w.Options1->isEnabled());
    QVERIFY(!w.HourTabControl->isEnabled());
    QVERIFY(!w.CkbHour[5]->isEnabled());
    QVERIFY(!w.BtnLGraph->isEnabled());

    // The disabled menu item takes its shortcut with it ...
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(optionsOpened, 0);
    // ... while the bar button and the welcome link still open the dialog.
    w.BtnOptions->click();
    QCOMPARE(optionsOpened, 1);
    // The handler is called directly with the lowercase target that the welcome text's Options
    // link uses.
    w.HTMLabel1AnchorClick(QStringLiteral("options"));
    QCOMPARE(optionsOpened, 2);
    QVERIFY(f.boxes.isEmpty());
}

void TestMainWindow::enumerationFailureIsShownAndListsStayEmpty()
{
    AppFixture f;
    // An unreadable account database makes the enumeration fail.
    QFile::remove(f.env.root() + QStringLiteral("/etc/passwd"));
    QDir().mkpath(f.env.root() + QStringLiteral("/etc/passwd"));
    TVespera &w = f.createWindow();
    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(f.boxes[0].caption, QStringLiteral("Qx Vespera!"));
    QCOMPARE(f.boxes[0].icon, BoxIcon::Error);
    // The message must be digits, a colon and a space, some text, and a final full stop. If it
    // does not match, the actual text is printed.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+: .+\\.$")).match(f.boxes[0].text).hasMatch(),
             qPrintable(f.boxes[0].text));
    QCOMPARE(w.UserList->count(), 0);
    QCOMPARE(w.ShutDownUserList->count(), 0);
    // The rest of the creation handler was skipped: the Logon page stays up.
    QCOMPARE(w.Notebook->currentIndex(), 1);
    QVERIFY(!w.HourTabControl->isEnabled());
}

void TestMainWindow::navigationSwitchesPagesOnly()
{
    AppFixture f;
    TVespera &w = f.createWindow();
    w.CkbHour[3]->setChecked(false); // not stored: switching must not reload it
    // The Log Off header shows page 2 and the Log On header shows page 1. Start returns to page 0.
    w.BtnLogoffHeader->click();
    QCOMPARE(w.Notebook->currentIndex(), 2);
    w.BtnLogonHeader->click();
    QCOMPARE(w.Notebook->currentIndex(), 1);
    // The box unchecked above is still unchecked, so a page switch did not reload the hours.
    QVERIFY(!w.CkbHour[3]->isChecked());
    w.BtnStart->click();
    QCOMPARE(w.Notebook->currentIndex(), 0);
    // The menu's page items and their shortcuts switch pages too.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    // Ctrl+F leads to the Log Off page (2). Triggering LogOn1 leads to page 1.
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(w.Notebook->currentIndex(), 2);
    w.LogOn1->trigger();
    QCOMPARE(w.Notebook->currentIndex(), 1);
    w.BtnStart->click();
    // The Help group opens under its header and offers Web and About.
    w.NavBar->header(1)->click();
    QCOMPARE(w.NavBar->openGroupIndex(), 1);
    QVERIFY(w.BtnAbout->isVisibleTo(&w));
    QVERIFY(!w.BtnStart->isVisibleTo(&w));
}

void TestMainWindow::anchorTargetsAreCaseSensitive_data()
{
    // Each row gives the anchor target, the page expected afterwards and how often the options
    // dialog should open. Only the exact lowercase targets act. Other casings and an outside
    // address leave page 0 and open nothing.
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("optionsOpened");
    QTest::newRow("logon") << QStringLiteral("logon") << 1 << 0;
    QTest::newRow("logoff") << QStringLiteral("logoff") << 2 << 0;
    QTest::newRow("options") << QStringLiteral("options") << 0 << 1;
    QTest::newRow("Logon") << QStringLiteral("Logon") << 0 << 0;
    QTest::newRow("LOGOFF") << QStringLiteral("LOGOFF") << 0 << 0;
    QTest::newRow("Options") << QStringLiteral("Options") << 0 << 0;
    QTest::newRow("other") << QStringLiteral("http://x") << 0 << 0;
}

void TestMainWindow::anchorTargetsAreCaseSensitive()
{
    QFETCH(QString, target);
    QFETCH(int, page);
    QFETCH(int, optionsOpened);
    AppFixture f;
    TVespera &w = f.createWindow();
    int opened = 0;
    w.openOptions = [&] { ++opened; };
    // The label's signal is emitted directly instead of clicking. This tests only the window's
    // handler and does not depend on where the link is drawn.
    emit w.HTMLabel1->anchorClicked(target);
    QCOMPARE(w.Notebook->currentIndex(), page);
    QCOMPARE(opened, optionsOpened);
}

void TestMainWindow::welcomeTextHasThreeLinks()
{
    // welcomeHtml is static, so its text is checked before any window exists.
    const QString html = TVespera::welcomeHtml();
    QVERIFY(html.startsWith(QStringLiteral("Welcome to the Vespera! software program!<BR><BR>")));
    QVERIFY(html.contains(QStringLiteral("in the section <A href=\"logon\">Log On</A>.<BR><BR>")));
    QVERIFY(html.contains(QStringLiteral("<A href=\"logoff\">Log Off</A> can be configured")));
    QVERIFY(html.endsWith(QStringLiteral("<A href=\"options\">Options</A> you can adjust general settings of the program.")));

    // A real mouse press on a link follows it.
    AppFixture f;
    TVespera &w = f.createWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The links are the only blue the label draws (the text is black). A
    // press on the topmost blue pixel of each run of blue lines, where the
    // label draws the link, must already follow it.
    int optionsOpened = 0;
    w.openOptions = [&] { ++optionsOpened; };
    // The label is grabbed as an image and scanned row by row. In each row, the first pixel that
    // is strongly blue, with low red and green, marks that row as blue. A new run starts when more
    // than 4 rows have passed since the last blue row. For example, blue rows 40–52 and 80–92 give
    // two run tops, at rows 40 and 80. Starting lastBlueRow at -100 makes the first blue row
    // always start a run.
    const QImage drawn = w.HTMLabel1->grab().toImage();
    QList<QPoint> runTops;
    int lastBlueRow = -100;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 120 && c.green() < 120) {
                if (y - lastBlueRow > 4)
                    runTops << QPoint(x, y);
                lastBlueRow = y;
                break;
            }
        }
    }
    // Each of the three links gives at least one run. More runs are allowed, for example when a
    // link's text wraps onto another line.
    QVERIFY(runTops.size() >= 3);
    QSet<int> reached;
    for (const QPoint &top : std::as_const(runTops)) {
        // The page is reset to 0 before each press, so any change is caused by this press alone.
        w.Notebook->setCurrentIndex(0);
        const int before = optionsOpened;
        QTest::mouseClick(w.HTMLabel1, Qt::LeftButton, {}, top);
        QVERIFY2(w.Notebook->currentIndex() != 0 || optionsOpened > before, "a press on a link did nothing");
        // The Options link changes no page, so it is recorded as 3. Pages 1 and 2 stand for the
        // Log On and Log Off links.
        reached << (optionsOpened > before ? 3 : w.Notebook->currentIndex());
    }
    QCOMPARE(reached, (QSet<int>{1, 2, 3})); // Log On, Log Off, Options
}

void TestMainWindow::webLinkFollowsLanguageChoice_data()
{
    // -1 means that no language was chosen, and the English address is used then. Index 0 gives
    // English and index 1 gives German.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("address");
    QTest::newRow("none chosen") << -1 << DefaultEnglishWebPage;
    QTest::newRow("English") << 0 << DefaultEnglishWebPage;
    QTest::newRow("German") << 1 << DefaultGermanWebPage;
}

void TestMainWindow::webLinkFollowsLanguageChoice()
{
    QFETCH(int, language);
    QFETCH(QString, address);
    AppFixture f;
    TVespera &w = f.createWindow();
    QStringList opened;
    // Both hooks replace the real language lookup and the shell call. Returning 42 counts as
    // success, since browserFailureBoundary shows that results above 32 raise no box.
    w.languageChoice = [language] { return language; };
    w.shellOpen = [&](const QString &a) {
        opened << a;
        return 42;
    };
    w.VesperaWebsite1->trigger();
    w.BtnWeb->click();
    // The menu item and the bar button each open the address once, in that order.
    QCOMPARE(opened, QStringList({address, address}));
    QVERIFY(f.boxes.isEmpty());
}

void TestMainWindow::browserFailureBoundary_data()
{
    // In these rows, results of 2 and 32 are reported as a failure and 33 is not. The boundary
    // therefore lies between 32 and 33.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("reported");
    QTest::newRow("2") << 2 << true;
    QTest::newRow("32") << 32 << true;
    QTest::newRow("33") << 33 << false;
}

void TestMainWindow::browserFailureBoundary()
{
    QFETCH(int, result);
    QFETCH(bool, reported);
    AppFixture f;
    TVespera &w = f.createWindow();
    w.shellOpen = [result](const QString &) { return result; };
    w.VesperaWebsite1->trigger();
    QCOMPARE(f.boxes.size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(f.boxes[0].caption, QStringLiteral("Unable to start browser"));
        // With the language hook left unset, the failure text ends with the English address.
        QCOMPARE(f.boxes[0].text,
                 QStringLiteral("Your default web browser could not be started. Please visit the following web site "
                                "to purchase the full version: ")
                     + DefaultEnglishWebPage);
        QCOMPARE(f.boxes[0].icon, BoxIcon::Error);
        // The box offers a single OK button.
        QCOMPARE(f.boxes[0].buttons, int(BoxOk));
    }
}

void TestMainWindow::eachAboutOpeningMakesANewBox()
{
    AppFixture f;
    TVespera &w = f.createWindow();
    QList<const QObject *> seen;
    int opened = 0;
    // Close each box from inside its own modal loop.
    auto closeNext = [&] {
        QTimer::singleShot(0, [&] {
            auto *box = w.findChild<TAboutBox *>();
            QVERIFY(box);
            QCOMPARE(TAboutBox::liveCount(), 1);
            QCOMPARE(box->windowTitle(), QStringLiteral("About..."));
            seen << box;
            ++opened;
            QTest::keyClick(box->BtnOk1, Qt::Key_Space);
        });
    };
    closeNext();
    w.About1->trigger();
    // No box is alive after an opening returns. Each opening therefore builds its own box, and
    // that box is gone once it is closed.
    QCOMPARE(TAboutBox::liveCount(), 0);
    closeNext();
    w.BtnAbout->click();
    QCOMPARE(TAboutBox::liveCount(), 0);
    // opened counts the queued actions that ran. A value of 2 shows that both the menu item and
    // the button opened a box.
    QCOMPARE(opened, 2);
}

void TestMainWindow::clockTextAndRedraw()
{
    AppFixture f;
    TVespera &w = f.createWindow();
    ui::ClockPanel *clock = w.StatusClock;
    // A fixed locale makes the long date and time format known for the comparison below.
    clock->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QDateTime now(QDate(2026, 12, 15), QTime(17, 5, 9, 100));
    // The clock reads the time from this lambda, which refers to now. Changing now and calling
    // tick simulates time passing without waiting.
    clock->setClock([&] { return now; });
    clock->tick();
    // The text starts with two spaces, then the long date, a comma and the 12-hour time with
    // seconds. Here 17:05:09 becomes 5:05:09 PM.
    QCOMPARE(clock->text(), QStringLiteral("  Tuesday, December 15, 2026, 5:05:09 PM"));
    // The long time without the zone's name, whatever the locale puts where.
    QCOMPARE(ui::ClockPanel::longTimeFormat(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("HH:mm:ss"));
    QCOMPARE(ui::ClockPanel::longTimeFormat(QLocale(QLocale::Chinese, QLocale::China)), QStringLiteral("HH:mm:ss"));
    // textChanges counts the text updates. The time starts at 100 ms past second 9. Adding 500 ms
    // gives 600 ms, still second 9, so there is no change. Adding another 500 ms gives 1100 ms,
    // which rolls over to second 10 and gives exactly one change.
    const int changes = clock->textChanges();
    now = now.addMSecs(500); // same second: same text, no redraw
    clock->tick();
    QCOMPARE(clock->textChanges(), changes);
    now = now.addMSecs(500);
    clock->tick();
    QCOMPARE(clock->textChanges(), changes + 1);
    // The clock's own timer runs once a second.
    QCOMPARE(clock->timer().interval(), 1000);
    QVERIFY(clock->timer().isActive());
}

void TestMainWindow::errorBoxFullStopRule_data()
{
    // In these rows, a full stop is added after a letter, a digit or a slash. Nothing is added
    // after a full stop, a closing parenthesis or a comma. An empty message stays empty.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << QStringLiteral("Access is denied") << QStringLiteral("Access is denied.");
    QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("parenthesis") << QStringLiteral("List index out of bounds (7)")
                                 << QStringLiteral("List index out of bounds (7)");
    QTest::newRow("digit") << QStringLiteral("code 5") << QStringLiteral("code 5.");
    QTest::newRow("comma") << QStringLiteral("a,") << QStringLiteral("a,");
    QTest::newRow("slash") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("empty") << QString() << QString();
}

void TestMainWindow::errorBoxFullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    AppFixture f;
    // The message reaches the application's handler as a std::runtime_error. Only the box it
    // records is checked; no window is created.
    f.app.showException(std::runtime_error(message.toStdString()));
    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(f.boxes[0].caption, QStringLiteral("Qx Vespera!"));
    QCOMPARE(f.boxes[0].text, shown);
    QCOMPARE(f.boxes[0].icon, BoxIcon::Error);
}

void TestMainWindow::windowHasFixedSizeAndLayout()
{
    AppFixture f;
    TVespera &w = f.createWindow();
    QCOMPARE(w.windowTitle(), QStringLiteral("Vespera!"));
    // Equal minimum and maximum sizes, together with the missing maximise button, fix the window's
    // size.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.centralWidget()->size(), QSize(794, 422));
    QCOMPARE(w.Notebook->size(), QSize(651, 374));
    // The exact geometry of two hour boxes pins the grid of hour checkboxes in place.
    QCOMPARE(w.CkbHour[13]->geometry(), QRect(168, 75, 49, 17));
    QCOMPARE(w.CkbHour[23]->geometry(), QRect(248, 216, 49, 17));
    QCOMPARE(w.BtnLGraph->size(), QSize(175, 25));
    QCOMPARE(w.BtnApply->size(), QSize(121, 25));
    QCOMPARE(w.Options1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(w.Help2->shortcut(), QKeySequence(Qt::Key_F1));
    // Every list and picker is named for assistive tools by its label.
    QCOMPARE(w.UserList->accessibleName(), QStringLiteral("User List"));
    QCOMPARE(w.LogoffLabel->text(), QStringLiteral("Not set"));
}

void TestMainWindow::storedPropertiesSurviveARestart()
{
    AppFixture f;
    const QString vendor = QStringLiteral("Software\\Quillon Software");
    {
        TVespera &w = f.createWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // First run: the vendor key exists, empty; nothing is stored yet.
        reg::RegKey key = reg::RegKey::open(reg::Root::CurrentUser, vendor, reg::KEY_READ);
        QVERIFY(key.subKeyNames().isEmpty());
        QVERIFY(key.valueNames().isEmpty());

        // These changes are made before closing, so the close stores them. SetHourCaptions(true)
        // switches the captions to the "12 am" form. The tab control's tag is set to 1, the window
        // is moved to 240,160, and page 2 is shown.
        w.SetHourCaptions(true);
        ui::setTag(w.HourTabControl, 1);
        w.move(240, 160);
        w.Notebook->setCurrentIndex(2);
        // close must return true, meaning the window accepted the close, for the values checked
        // below to be read from storage.
        QVERIFY(w.close());
    }
    // The closed window is dropped before reading storage. The later createWindow call then builds
    // a fresh window from the stored values.
    f.window.reset();
    const reg::RegKey stored = reg::RegKey::open(reg::Root::CurrentUser, vendor + QStringLiteral("\\Vespera"), reg::KEY_READ);
    // text decodes a stored value as UTF-8 and removes any NUL characters. A missing value yields
    // "<missing>", so a failing comparison names the absent entry.
    const auto text = [&](const QString &name) {
        const auto v = stored.value(name);
        return v ? QString::fromUtf8(v->data).remove(QChar(0)) : QStringLiteral("<missing>");
    };
    QCOMPARE(text(QStringLiteral("CkbHour0_Caption")), QStringLiteral("12 am"));
    QCOMPARE(text(QStringLiteral("CkbHour13_Caption")), QStringLiteral("1 pm"));
    QCOMPARE(text(QStringLiteral("HourTabControl_Tag")), QStringLiteral("1"));
    QCOMPARE(text(QStringLiteral("FormVersion")), QStringLiteral("0"));
    // Visible is stored as 0 because the window was closed when it was saved.
    QCOMPARE(text(QStringLiteral("Visible")), QStringLiteral("0"));
    // Only the stored position's first two fields are checked. The rest of NormPos is not
    // compared.
    QVERIFY(text(QStringLiteral("NormPos")).startsWith(QStringLiteral("240,160,")));

    // The next start shows the restored captions and start day, at the stored
    // place, on the Welcome page.
    TVespera &w = f.createWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.CkbHour[0]->text(), QStringLiteral("12 am"));
    QCOMPARE(ui::tag(w.HourTabControl), 1);
    // With tag 1 restored, the first tab reads "Mon".
    QCOMPARE(w.HourTabControl->tabs().first(), QStringLiteral("Mon"));
    QCOMPARE(w.frameGeometry().topLeft(), QPoint(240, 160));
    // The page shown at close (2) is not restored; the window starts on page 0.
    QCOMPARE(w.Notebook->currentIndex(), 0);
    QVERIFY(f.boxes.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
