// The logon-hours page driven through its real widgets: what a tick stores,
// the day tabs, the hour captions, Set All / Clear All and a refused store.

#include "controls/QxXPButton.h"
#include "logonhours/LogonPage.h"
#include "platform/netapi/TNTUserMan.h"
#include "platform/ui/Tag.h"
#include "platform/ui/pack/TabControl.h"
#include "tests/app/AppFixture.h"
#include "tests/support/Zone.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <grp.h>
#include <unistd.h>

using namespace vespera;
using vespera::test::AppFixture;
using vespera::test::ZoneGuard;

namespace {

QByteArray storedGrid(const QString &account)
{
    TNTUserMan man;
    man.SetUserName(account);
    return man.UserInfo().LogonHours().bytes();
}

void storeGrid(const QString &account, bool allowAll)
{
    TNTUserMan man;
    man.SetUserName(account);
    if (allowAll)
        man.UserInfo().LogonHours().SetAll();
    else
        man.UserInfo().LogonHours().Clear();
}

QList<int> setBits(const QByteArray &grid)
{
    QList<int> bits;
    for (int k = 0; k < grid.size() * 8; ++k)
        if (static_cast<unsigned char>(grid[k / 8]) & (1u << (k % 8)))
            bits << k;
    return bits;
}

QStringList tabCaptions(const TVespera &w)
{
    return w.HourTabControl->tabs();
}

} // namespace

class TestLogonPage : public QObject {
    Q_OBJECT
private slots:
    void tickStoresOneBit_data();
    void tickStoresOneBit();
    void boxesShowLocalHours();
    void dayTabsFollowStartDay();
    void hourCaptions_data();
    void hourCaptions();
    void setAllIsNotStored();
    void rowChosenByAnyPressIsLoaded_data();
    void rowChosenByAnyPressIsLoaded();
    void refusedStoreIsReportedAndNothingChanges();
};

void TestLogonPage::tickStoresOneBit_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("startDay");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("gridHour");
    // Shift +1: local 0:00 is grid 23:00 of the same day, not the day before.
    QTest::newRow("Berlin Mon 0h wraps") << QByteArray("Europe/Berlin") << 0 << 1 << 0 << 1 << 23;
    QTest::newRow("Berlin Sun 10h") << QByteArray("Europe/Berlin") << 0 << 0 << 10 << 0 << 9;
    // Shift -5 with the week starting on Monday: tab 6 is Sunday.
    QTest::newRow("New York Sun 21h wraps") << QByteArray("America/New_York") << 1 << 6 << 21 << 0 << 2;
    QTest::newRow("New York Mon 12h") << QByteArray("America/New_York") << 1 << 0 << 12 << 1 << 17;
    QTest::newRow("UTC Sat 23h") << QByteArray("UTC") << 0 << 6 << 23 << 6 << 23;
    QTest::newRow("Kolkata Tue 3h") << QByteArray("Asia/Kolkata") << 1 << 1 << 3 << 2 << 22;
}

void TestLogonPage::tickStoresOneBit()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, startDay);
    QFETCH(int, tab);
    QFETCH(int, box);
    QFETCH(int, day);
    QFETCH(int, gridHour);
    ZoneGuard tz(zone);
    AppFixture f;
    storeGrid(QStringLiteral("bob"), false);
    TVespera &w = f.createWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.BtnLogonHeader->click();
    ui::setTag(w.HourTabControl, startDay);
    w.SetDayTabs(startDay);
    w.UserList->setCurrentRow(1); // bob
    w.HourTabControl->tabBar()->setCurrentIndex(tab);
    QVERIFY(!w.CkbHour[box]->isChecked());

    QTest::mouseClick(w.CkbHour[box], Qt::LeftButton, {}, QPoint(6, w.CkbHour[box]->height() / 2));
    QVERIFY(w.CkbHour[box]->isChecked());
    QCOMPARE(setBits(storedGrid(QStringLiteral("bob"))), QList<int>{day * 24 + gridHour});
    // The other account is untouched.
    QCOMPARE(storedGrid(QStringLiteral("alice")), QByteArray(21, char(0xFF)));

    // Unticking with the keyboard stores the hour again.
    w.CkbHour[box]->setFocus();
    QTest::keyClick(w.CkbHour[box], Qt::Key_Space);
    QCOMPARE(storedGrid(QStringLiteral("bob")), QByteArray(21, 0));
    QVERIFY(f.boxes.isEmpty());
}

void TestLogonPage::boxesShowLocalHours()
{
    ZoneGuard tz("America/New_York"); // shift -5
    AppFixture f;
    {
        TNTUserMan man;
        man.SetUserName(QStringLiteral("alice"));
        TLogonHours &hours = man.UserInfo().LogonHours();
        hours.Clear();
        hours.GetDays(3).SetItem(2, true);  // Wednesday 2:00 UTC: 21 h local, same day
        hours.GetDays(3).SetItem(14, true); // Wednesday 14:00 UTC: 9 h local
    }
    TVespera &w = f.createWindow();
    w.HourTabControl->tabBar()->setCurrentIndex(3);
    QList<int> ticked;
    for (int h = 0; h < 24; ++h)
        if (w.CkbHour[h]->isChecked())
            ticked << h;
    QCOMPARE(ticked, QList<int>({9, 21}));
}

void TestLogonPage::dayTabsFollowStartDay()
{
    AppFixture f;
    TVespera &w = f.createWindow();
    const QStringList sunFirst{"Sun", "Mon", "Tues", "Wed", "Thur", "Fri", "Sat"};
    const QStringList monFirst{"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
    QCOMPARE(tabCaptions(w), sunFirst);

    {
        TNTUserMan man;
        man.SetUserName(QStringLiteral("alice"));
        man.UserInfo().LogonHours().Clear();
        man.UserInfo().LogonHours().GetDays(0).SetAll(); // only Sunday allowed
    }
    w.HourTabControl->tabBar()->setCurrentIndex(6);
    QVERIFY(!w.CkbHour[0]->isChecked()); // Saturday

    // Re-captioning keeps the position and raises no change: the boxes still
    // show Saturday until the page reloads, then position 6 is Sunday.
    ui::setTag(w.HourTabControl, 1);
    w.SetDayTabs(1);
    QCOMPARE(tabCaptions(w), monFirst);
    QCOMPARE(w.HourTabControl->activeTab(), 6);
    QVERIFY(!w.CkbHour[0]->isChecked());
    w.UserListClick();
    QVERIFY(w.CkbHour[0]->isChecked());

    ui::setTag(w.HourTabControl, 0);
    w.SetDayTabs(0);
    w.HourTabControl->tabBar()->setCurrentIndex(2);
    QCOMPARE(w.HourTabControl->tabs().at(2), QStringLiteral("Tues"));
    QVERIFY(!w.CkbHour[0]->isChecked());
}

void TestLogonPage::hourCaptions_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("twelve");
    QTest::addColumn<QString>("twentyFour");
    QTest::newRow("0") << 0 << "12 am" << "0 h";
    QTest::newRow("1") << 1 << "1 am" << "1 h";
    QTest::newRow("11") << 11 << "11 am" << "11 h";
    QTest::newRow("12") << 12 << "12 pm" << "12 h";
    QTest::newRow("13") << 13 << "1 pm" << "13 h";
    QTest::newRow("23") << 23 << "11 pm" << "23 h";
}

void TestLogonPage::hourCaptions()
{
    QFETCH(int, hour);
    QFETCH(QString, twelve);
    QFETCH(QString, twentyFour);
    AppFixture f;
    TVespera &w = f.createWindow(false);
    QCOMPARE(w.CkbHour[hour]->text(), twentyFour); // as designed
    w.SetHourCaptions(true);
    QCOMPARE(w.CkbHour[hour]->text(), twelve);
    w.SetHourCaptions(false);
    QCOMPARE(w.CkbHour[hour]->text(), twentyFour);
    // The caption never changes which hour a box stands for.
    QCOMPARE(ui::tag(w.CkbHour[hour]), hour);
}

void TestLogonPage::setAllIsNotStored()
{
    AppFixture f;
    storeGrid(QStringLiteral("alice"), false);
    TVespera &w = f.createWindow();
    w.BtnSetAll->click();
    for (QCheckBox *box : w.CkbHour)
        QVERIFY(box->isChecked());
    QCOMPARE(storedGrid(QStringLiteral("alice")), QByteArray(21, 0));
    w.HourTabControl->tabBar()->setCurrentIndex(4);
    for (QCheckBox *box : w.CkbHour)
        QVERIFY(!box->isChecked());

    storeGrid(QStringLiteral("alice"), true);
    w.UserListClick();
    w.BtnClearAll->click();
    for (QCheckBox *box : w.CkbHour)
        QVERIFY(!box->isChecked());
    QCOMPARE(storedGrid(QStringLiteral("alice")), QByteArray(21, char(0xFF)));

    // Clicking the account already selected shows its stored hours again.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.BtnLogonHeader->click();
    const QRect item = w.UserList->visualItemRect(w.UserList->item(0));
    QTest::mouseClick(w.UserList->viewport(), Qt::LeftButton, {}, item.center());
    QCOMPARE(w.UserList->currentRow(), 0);
    for (QCheckBox *box : w.CkbHour)
        QVERIFY(box->isChecked());
}

void TestLogonPage::rowChosenByAnyPressIsLoaded_data()
{
    QTest::addColumn<int>("gesture");
    QTest::addColumn<bool>("tickBeforeLoad"); // the tick comes before the queued load
    QTest::newRow("right click") << 0 << false;
    QTest::newRow("press, release outside the list") << 1 << false;
    QTest::newRow("press on alice, drag to bob") << 2 << false;
    QTest::newRow("right click, tick at once") << 0 << true;
}

// Whatever moves the list's row, the boxes then show that account and a
// tick is stored for it, never for the account shown before.
void TestLogonPage::rowChosenByAnyPressIsLoaded()
{
    QFETCH(int, gesture);
    QFETCH(bool, tickBeforeLoad);
    AppFixture f;
    storeGrid(QStringLiteral("alice"), false);
    TVespera &w = f.createWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.BtnLogonHeader->click();
    QCOMPARE(w.UserList->currentRow(), 0);
    QVERIFY(!w.CkbHour[5]->isChecked());

    QWidget *view = w.UserList->viewport();
    const QPoint alice = w.UserList->visualItemRect(w.UserList->item(0)).center();
    const QPoint bob = w.UserList->visualItemRect(w.UserList->item(1)).center();
    switch (gesture) {
    case 0:
        QTest::mouseClick(view, Qt::RightButton, {}, bob);
        break;
    case 1:
        QTest::mousePress(view, Qt::LeftButton, {}, bob);
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-30, view->height() + 30));
        break;
    default:
        QTest::mousePress(view, Qt::LeftButton, {}, alice);
        QTest::mouseMove(view, bob);
        QTest::mouseRelease(view, Qt::LeftButton, {}, bob);
        break;
    }
    QCOMPARE(w.UserList->currentRow(), 1);
    if (tickBeforeLoad) {
        // A tick made before the load (a fast hand, a busy window) was made
        // on alice's hours: it stores nothing, and the boxes show bob's.
        QTest::mouseClick(w.CkbHour[5], Qt::LeftButton, {}, QPoint(6, 8));
        QCOMPARE(storedGrid(QStringLiteral("alice")), QByteArray(21, 0));
        QCOMPARE(storedGrid(QStringLiteral("bob")), QByteArray(21, char(0xFF)));
        QVERIFY(w.CkbHour[5]->isChecked());
    }
    QTRY_VERIFY(w.CkbHour[5]->isChecked()); // bob may log on at every hour

    QTest::mouseClick(w.CkbHour[5], Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(setBits(storedGrid(QStringLiteral("bob"))).size(), 167);
    QCOMPARE(storedGrid(QStringLiteral("alice")), QByteArray(21, 0));
    QVERIFY(f.boxes.isEmpty());
}

// The other account's side: runs in a process of its own (Qt's windows do
// not survive a fork), started by the test below.
static int refusedStoreChild()
{
    Application app;
    app.setTitle(QStringLiteral("Qx Vespera!"));
    QList<BoxRecord> boxes;
    app.setBoxHandler([&](const BoxRecord &box) {
        boxes.append(box);
        return int(BoxOk);
    });
    TVespera w(app);
    w.show();
    // Reading the grid is refused too: the boxes keep the empty grid.
    if (w.CkbHour[7]->isChecked())
        return 10;
    if (!boxes.isEmpty())
        return 11;
    QTest::mouseClick(w.CkbHour[7], Qt::LeftButton, {}, QPoint(6, 8));
    if (boxes.size() != 1)
        return 12;
    if (boxes[0].text != QStringLiteral("5: Access is denied.") || boxes[0].caption != QStringLiteral("Qx Vespera!"))
        return 13;
    // The box does not claim a change that was not stored.
    if (w.CkbHour[7]->isChecked())
        return 14;
    return 0;
}

void TestLogonPage::refusedStoreIsReportedAndNothingChanges()
{
    if (!test::isRoot())
        QSKIP("needs root to run the window as another account");
    AppFixture f;
    storeGrid(QStringLiteral("alice"), false);
    // The other account's own settings folder.
    const QString home = f.env.configHome() + QStringLiteral("-alice");
    QDir().mkpath(home);
    QVERIFY(::chown(home.toLocal8Bit().constData(), 1000, 1000) == 0);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--refused-store-as"), QStringLiteral("1000")});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(storedGrid(QStringLiteral("alice")), QByteArray(21, 0));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--refused-store-as") == 0) {
        const uid_t uid = static_cast<uid_t>(atoi(argv[2]));
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
            return 125;
        QApplication qapp(argc, argv);
        return refusedStoreChild();
    }
    QApplication qapp(argc, argv);
    TestLogonPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LogonPage.moc"
