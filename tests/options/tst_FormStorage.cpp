/*
 * Exercises TFormStorage, which writes chosen widget properties and the window placement of a form
 * as text values under a registry section, and reads them back. The helpers at the top read and
 * seed raw values directly, so each test can check the exact stored bytes or prepare a store
 * before any storage exists. MainFixture wires an active storage to a window, where showing
 * restores and closing or destroying saves. OptionsFixture holds two storages that act only on
 * explicit calls, one on the per-user root and one on the machine root. Each test function runs in
 * a fresh TestEnv created by init and dropped by cleanup.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <unistd.h>

#include "logoff/Enforcement.h"
#include "options/FormStorage.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Tag.h"
#include "tests/support/TestEnv.h"

using vespera::TFormStorage;
namespace reg = vespera::reg;

// Lets QTest::addColumn and QFETCH carry the registry value type column of restoresIntegerValues.
Q_DECLARE_METATYPE(std::uint32_t)

namespace {

const QString BaseKey = QStringLiteral("Software\\Quillon Software");
// Storages keep their values under SectionKey; firstRunOnCleanRoot shows that a restore alone
// leaves only BaseKey behind.
const QString SectionKey = QStringLiteral("Software\\Quillon Software\\Vespera");
// Fixed metrics make the screen-size suffix, such as NormPos(1024x768), and the stored
// PixelsPerInch independent of the host display.
const TFormStorage::ScreenMetrics Screen1024{QSize(1024, 768), 96};

// A zero status from tryOpen counts as present; any other status counts as absent.
bool keyExists(reg::Root root, const QString &path)
{
    reg::RegKey key;
    return reg::RegKey::tryOpen(root, path, reg::KEY_READ, key) == 0;
}

// Reads the section directly, bypassing TFormStorage, and yields nullopt when the section itself
// cannot be opened.
std::optional<reg::Value> rawValue(const QString &name, reg::Root root = reg::Root::CurrentUser)
{
    reg::RegKey key;
    if (reg::RegKey::tryOpen(root, SectionKey, reg::KEY_READ, key) != 0)
        return std::nullopt;
    return key.value(name);
}

// A stored text as the store keeps it: REG_SZ, UTF-8, one terminating zero.
std::optional<QString> storedText(const QString &name, reg::Root root = reg::Root::CurrentUser)
{
    const auto v = rawValue(name, root);
    // A value counts only if it is REG_SZ and ends with the terminator; chopped(1) removes that
    // one zero, so the data "0\0" reads back as "0".
    if (!v || v->type != reg::REG_SZ || !v->data.endsWith('\0'))
        return std::nullopt;
    return QString::fromUtf8(v->data.chopped(1));
}

void put(const QString &name, const reg::Value &value, reg::Root root = reg::Root::CurrentUser)
{
    // create makes the section when it is missing, so values can be seeded before any storage
    // runs.
    reg::RegKey key = reg::RegKey::create(root, SectionKey, reg::KEY_ALL_ACCESS);
    key.setValue(name, value);
}

void putText(const QString &name, const QString &text, reg::Root root = reg::Root::CurrentUser)
{
    // Writes the layout that storedText expects: UTF-8 followed by one terminating zero.
    put(name, reg::Value{reg::REG_SZ, text.toUtf8() + QByteArray(1, '\0')}, root);
}

// A main-window-like form: two hour boxes and the day tabs with their tag.
// Its show handler records what it found, to prove the restore ran first.
class MainLikeWindow : public QWidget {
public:
    MainLikeWindow()
    {
        setObjectName(QStringLiteral("Vespera"));
        hour0 = new QCheckBox(QStringLiteral("0 h"), this);
        // These object names must match the first part of the paths given to setStoredProps.
        hour0->setObjectName(QStringLiteral("CkbHour0"));
        hour1 = new QCheckBox(QStringLiteral("1 h"), this);
        hour1->setObjectName(QStringLiteral("CkbHour1"));
        tabs = new QTabBar(this);
        tabs->setObjectName(QStringLiteral("HourTabControl"));
        vespera::ui::setTag(tabs, 0);
        // Designed position and size: the tests expect these wherever no placement is restored.
        move(191, 114);
        resize(300, 200);
    }

    QCheckBox *hour0;
    QCheckBox *hour1;
    QTabBar *tabs;
    QStringList events;
    // When true, closeEvent rejects the close; refusedCloseSavesNothing uses this.
    bool refuseClose = false;

protected:
    void showEvent(QShowEvent *) override
    {
        // Captures the tag and the caption at show time, so restoreRunsBeforeShowHandler can tell
        // whether restored values were already in place.
        events << QStringLiteral("FormShow tag=%1 caption=%2").arg(vespera::ui::tag(tabs)).arg(hour0->text());
    }
    void closeEvent(QCloseEvent *e) override
    {
        events << QStringLiteral("FormClose");
        e->setAccepted(!refuseClose);
    }
};

struct MainFixture {
    // Declared before storage, so the window exists when the storage is constructed with it; the
    // tests reset window to bring about the destruction save.
    std::unique_ptr<MainLikeWindow> window = std::make_unique<MainLikeWindow>();
    TFormStorage *storage = new TFormStorage(window.get());
    // Collects what() of each error passed to the handler; automaticFailureReportedAndWindowShows
    // expects exactly one.
    QStringList errors;

    // preventResize defaults to true; the placement tests pass false so that restored sizes can
    // differ from the designed one.
    explicit MainFixture(bool preventResize = true)
    {
        // Active makes the storage automatic: as the tests show, it restores when the window is
        // shown and saves on close or destruction.
        storage->setActive(true);
        // Adds the placement values (NormPos, MinMaxPos, Flags, ShowCmd and PixelsPerInch) to what
        // is saved and restored.
        storage->setOptions(vespera::fpPosition);
        // Paths are "Object.Property"; the stored names replace the dot with an underscore, for
        // example CkbHour0_Caption.
        storage->setStoredProps({QStringLiteral("CkbHour0.Caption"), QStringLiteral("CkbHour1.Caption"),
                                 QStringLiteral("HourTabControl.Tag")});
        storage->setScreenMetricsProvider([] { return Screen1024; });
        // Failures of the automatic restore arrive here instead of escaping from show().
        storage->setErrorHandler([this](const std::exception &e) { errors << QString::fromUtf8(e.what()); });
        storage->setPreventResize(preventResize);
    }
};

// An options-dialog-like form with a per-user and a machine-wide storage.
struct OptionsFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QComboBox *startDay = new QComboBox(window.get());
    QLineEdit *logoffText = new QLineEdit(window.get());
    QComboBox *behaviour = new QComboBox(window.get());
    // Neither storage is set active, so restore and save run only when called, and a save does not
    // need a prior restore.
    TFormStorage *userStorage = new TFormStorage(window.get());
    TFormStorage *machineStorage = new TFormStorage(window.get());

    OptionsFixture()
    {
        startDay->setObjectName(QStringLiteral("CBStartDay"));
        startDay->addItems({QStringLiteral("Sunday"), QStringLiteral("Monday")});
        logoffText->setObjectName(QStringLiteral("LogoffText"));
        behaviour->setObjectName(QStringLiteral("LogOffBehav"));
        behaviour->addItems({QStringLiteral("Log Off"), QStringLiteral("Log Off + Shutdown")});
        userStorage->setStoredProps({QStringLiteral("CBStartDay.ItemIndex"), QStringLiteral("CBStartDay.Tag")});
        // Writes under the machine root; userStorage keeps the default per-user root.
        machineStorage->setRegistryRoot(vespera::prLocalMachine);
        machineStorage->setStoredProps({QStringLiteral("LogoffText.Text"), QStringLiteral("LogOffBehav.ItemIndex")});
        for (TFormStorage *s : {userStorage, machineStorage}) {
            s->setPreventResize(true);
            s->setScreenMetricsProvider([] { return Screen1024; });
        }
    }
};

} // namespace

class TestFormStorage : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets its own TestEnv, and the tests assume the vendor key is absent when
    // they start.
    void init() { m_env.emplace(); }
    void cleanup() { m_env.reset(); }
    void machineValueNamesAreTheServicesNames();

    void firstRunOnCleanRoot();
    void machineRestoreOnlyOpensMachineKey();
    void textsAreTrimmed_data();
    void textsAreTrimmed();
    void integersAsDecimalText_data();
    void integersAsDecimalText();
    void restoresIntegerValues_data();
    void restoresIntegerValues();
    void readsTextWithoutTerminator();
    void formVersionBelowZeroSkipsEverything();
    void formVersionOfWrongTypeFailsRestore();
    void placementValuesWritten();
    void screenSizeNameWinsOverPlain_data();
    void screenSizeNameWinsOverPlain();
    void changedPixelsPerInchSkipsPosition();
    void minimisedCloseRestoresNormally();
    void fixedSizeRestoresOnlyPlace_data();
    void fixedSizeRestoresOnlyPlace();
    void hiddenWindowStaysHidden();
    void automaticNotRestoredSavesNothing();
    void closeSavesOnceAndDestructionNot();
    void refusedCloseSavesNothing();
    void destructionSavesWhenNotClosed();
    void restoreRunsBeforeShowHandler();
    void automaticFailureReportedAndWindowShows();
    void machineSaveRefusedForNonAdmin_data();
    void machineSaveRefusedForNonAdmin();
    void preventResizeKeepsSize();

private:
    std::optional<vespera::test::TestEnv> m_env;
};

void TestFormStorage::firstRunOnCleanRoot()
{
    MainFixture f;
    // Showing triggers the automatic restore; with nothing stored, the designed caption, tag and
    // position stay and no error is reported.
    f.window->show();
    QVERIFY(f.storage->restored());
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.window->hour0->text(), QStringLiteral("0 h"));
    QCOMPARE(vespera::ui::tag(f.window->tabs), 0);
    QCOMPARE(f.window->pos(), QPoint(191, 114));

    // The restore made the vendor key, empty; the section waits for a save.
    reg::RegKey base = reg::RegKey::open(reg::Root::CurrentUser, BaseKey, reg::KEY_READ);
    QVERIFY(base.valueNames().isEmpty());
    QVERIFY(base.subKeyNames().isEmpty());
    QVERIFY(!keyExists(reg::Root::LocalMachine, BaseKey));

    // Closing saves: FormVersion starts at "0", and Visible is "0" because the window is closing,
    // unlike the destruction save, which writes "1".
    f.window->close();
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(storedText(QStringLiteral("FormVersion")), std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(storedText(QStringLiteral("CkbHour0_Caption")), std::optional<QString>(QStringLiteral("0 h")));
    QCOMPARE(storedText(QStringLiteral("HourTabControl_Tag")), std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(storedText(QStringLiteral("Visible")), std::optional<QString>(QStringLiteral("0")));

    // Nothing but REG_SZ is ever written.
    reg::RegKey section = reg::RegKey::open(reg::Root::CurrentUser, SectionKey, reg::KEY_READ);
    for (const QString &name : section.valueNames())
        QCOMPARE(section.value(name)->type, reg::REG_SZ);
}

void TestFormStorage::machineRestoreOnlyOpensMachineKey()
{
    OptionsFixture f;
    f.logoffText->setText(QStringLiteral("designed"));
    // The user restore runs first and creates the per-user vendor key; the machine restore, with
    // no machine key present, neither creates one nor changes the designed text.
    f.userStorage->RestoreFormPlacement();
    f.machineStorage->RestoreFormPlacement();
    QVERIFY(f.machineStorage->restored());
    QCOMPARE(f.logoffText->text(), QStringLiteral("designed"));
    QVERIFY(keyExists(reg::Root::CurrentUser, BaseKey));
    QVERIFY(!keyExists(reg::Root::LocalMachine, BaseKey));

    // An explicit save on the non-active machine storage creates the machine section and writes
    // its two values plus FormVersion.
    f.machineStorage->SaveFormPlacement();
    QCOMPARE(storedText(QStringLiteral("FormVersion"), reg::Root::LocalMachine), std::optional<QString>("0"));
    QCOMPARE(storedText(QStringLiteral("LogoffText_Text"), reg::Root::LocalMachine), std::optional<QString>("designed"));
    QCOMPARE(storedText(QStringLiteral("LogOffBehav_ItemIndex"), reg::Root::LocalMachine), std::optional<QString>("0"));
    // The per-user section is not the machine storage's business.
    QVERIFY(!keyExists(reg::Root::CurrentUser, SectionKey));
}

// Leading and trailing blanks and control characters are stripped, inner blanks and tabs stay, and
// non-ASCII text is stored as UTF-8.
void TestFormStorage::textsAreTrimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("blanks") << "  Time is up  " << "Time is up";
    QTest::newRow("tabs") << "\tTime is up\t" << "Time is up";
    QTest::newRow("line breaks") << "\r\nTime is up\r\n" << "Time is up";
    QTest::newRow("control characters") << "\x01Time is up\x01" << "Time is up";
    QTest::newRow("inner kept") << "Time  is\tup" << "Time  is\tup";
    QTest::newRow("umlauts as UTF-8") << " Zeit für dich " << "Zeit für dich";
    QTest::newRow("blank only") << "   " << "";
    QTest::newRow("empty") << "" << "";
}

void TestFormStorage::textsAreTrimmed()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    OptionsFixture f;
    f.logoffText->setText(text);
    f.machineStorage->SaveFormPlacement();
    const auto v = rawValue(QStringLiteral("LogoffText_Text"), reg::Root::LocalMachine);
    QVERIFY(v); // an empty text still exists as a value
    QCOMPARE(v->type, reg::REG_SZ);
    // Byte-exact check of the trimmed UTF-8 plus one zero, so an empty or blank-only text becomes
    // a single zero byte.
    QCOMPARE(v->data, stored.toUtf8() + QByteArray(1, '\0'));

    // And it comes back as stored.
    f.logoffText->setText(QStringLiteral("changed"));
    // The restore brings back the trimmed form, not the text that was typed.
    f.machineStorage->RestoreFormPlacement();
    QCOMPARE(f.logoffText->text(), stored);
}

// Integers are written as plain decimal text: -1 means no selection in the combo box, and
// 2147483647, the largest int, is written in full.
void TestFormStorage::integersAsDecimalText_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("index");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("monday") << 1 << 1;
    QTest::newRow("negative tag, no selection") << -42 << -1;
    QTest::newRow("large") << 2147483647 << 1;
}

void TestFormStorage::integersAsDecimalText()
{
    QFETCH(int, tag);
    QFETCH(int, index);
    OptionsFixture f;
    vespera::ui::setTag(f.startDay, tag);
    f.startDay->setCurrentIndex(index);
    f.userStorage->SaveFormPlacement();
    QCOMPARE(storedText(QStringLiteral("CBStartDay_Tag")), std::optional<QString>(QString::number(tag)));
    QCOMPARE(storedText(QStringLiteral("CBStartDay_ItemIndex")), std::optional<QString>(QString::number(index)));
    QCOMPARE(storedText(QStringLiteral("FormVersion")), std::optional<QString>("0"));
}

void TestFormStorage::restoresIntegerValues_data()
{
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");
    // The designed tag before the restore is 5.
    QTest::newRow("one") << reg::REG_SZ << QByteArray("1\0", 2) << 1;
    QTest::newRow("blanks around") << reg::REG_SZ << QByteArray(" 7\t\0", 4) << 7;
    QTest::newRow("negative") << reg::REG_SZ << QByteArray("-3\0", 3) << -3;
    // Only a whole decimal integer, after blanks are trimmed, is taken; letters, a fraction, an
    // empty text and a number beyond the int range all restore as 0 rather than keeping 5.
    QTest::newRow("letters") << reg::REG_SZ << QByteArray("Monday\0", 7) << 0;
    QTest::newRow("fraction") << reg::REG_SZ << QByteArray("1.5\0", 4) << 0;
    QTest::newRow("empty") << reg::REG_SZ << QByteArray("\0", 1) << 0;
    QTest::newRow("overflow") << reg::REG_SZ << QByteArray("99999999999\0", 12) << 0;
    // Non-text types are skipped and the designed 5 stays, as with a missing value.
    QTest::newRow("dword ignored") << reg::REG_DWORD << QByteArray("\x01\0\0\0", 4) << 5;
    QTest::newRow("binary ignored") << reg::REG_BINARY << QByteArray("1\0", 2) << 5;
    // REG_NONE serves only as a marker here: restoresIntegerValues then writes no tag value at
    // all.
    QTest::newRow("missing keeps") << reg::REG_NONE << QByteArray() << 5;
}

void TestFormStorage::restoresIntegerValues()
{
    QFETCH(std::uint32_t, type);
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    // The caption is seeded in every row to show that the other properties are still restored
    // around a bad tag.
    putText(QStringLiteral("CkbHour0_Caption"), QStringLiteral("12 am"));
    if (type != reg::REG_NONE)
        put(QStringLiteral("HourTabControl_Tag"), reg::Value{type, data});

    MainFixture f;
    vespera::ui::setTag(f.window->tabs, 5);
    f.storage->RestoreFormPlacement();
    QCOMPARE(vespera::ui::tag(f.window->tabs), expected);
    // A bad entry does not stop the others.
    QCOMPARE(f.window->hour0->text(), QStringLiteral("12 am"));
    QCOMPARE(f.window->hour1->text(), QStringLiteral("1 h"));
}

void TestFormStorage::readsTextWithoutTerminator()
{
    // Text stored without the terminating zero is still read in full.
    put(QStringLiteral("CkbHour0_Caption"), reg::Value{reg::REG_SZ, QByteArray("12 am")});
    MainFixture f;
    f.storage->RestoreFormPlacement();
    QCOMPARE(f.window->hour0->text(), QStringLiteral("12 am"));
}

void TestFormStorage::formVersionBelowZeroSkipsEverything()
{
    // A negative FormVersion makes the restore skip every value, even with a matching
    // PixelsPerInch that would otherwise let the position apply.
    putText(QStringLiteral("FormVersion"), QStringLiteral("-1"));
    putText(QStringLiteral("HourTabControl_Tag"), QStringLiteral("1"));
    putText(QStringLiteral("CBStartDay_ItemIndex"), QStringLiteral("1"));
    putText(QStringLiteral("PixelsPerInch"), QStringLiteral("96"));
    putText(QStringLiteral("NormPos"), QStringLiteral("10,20,310,220"));

    MainFixture f;
    f.window->show();
    QVERIFY(f.storage->restored());
    QCOMPARE(vespera::ui::tag(f.window->tabs), 0);
    QCOMPARE(f.window->pos(), QPoint(191, 114));

    // The options storage reads the same per-user section, so the same FormVersion makes it skip
    // too.
    OptionsFixture o;
    o.userStorage->RestoreFormPlacement();
    QVERIFY(o.userStorage->restored());
    QCOMPARE(o.startDay->currentIndex(), 0);

    // Restored, though nothing was read: the close saves, with version 0 again.
    f.window->close();
    QCOMPARE(storedText(QStringLiteral("FormVersion")), std::optional<QString>("0"));
    QCOMPARE(storedText(QStringLiteral("HourTabControl_Tag")), std::optional<QString>("0"));
}

void TestFormStorage::formVersionOfWrongTypeFailsRestore()
{
    put(QStringLiteral("FormVersion"), reg::Value{reg::REG_DWORD, QByteArray(4, '\0')});
    putText(QStringLiteral("CBStartDay_ItemIndex"), QStringLiteral("1"));
    OptionsFixture f;
    // A FormVersion of a non-text type makes the explicit restore throw; restored() stays false
    // and the stored index 1 is not applied.
    QVERIFY_THROWS_EXCEPTION(vespera::Exception, f.userStorage->RestoreFormPlacement());
    QVERIFY(!f.userStorage->restored());
    QCOMPARE(f.startDay->currentIndex(), 0);
}

void TestFormStorage::placementValuesWritten()
{
    // Without prevent-resize, the frame can be saved and restored at any size.
    MainFixture f(false);
    f.window->show();
    f.window->move(40, 50);
    const QRect frame = f.window->frameGeometry();
    f.window->close();

    // NormPos is left,top,right,bottom with right = left + width and bottom = top + height, one
    // more than QRect::right(); a frame 300 wide at x 40 stores 40 and 340.
    const QString norm = QStringLiteral("%1,%2,%3,%4")
                             .arg(frame.left())
                             .arg(frame.top())
                             .arg(frame.left() + frame.width())
                             .arg(frame.top() + frame.height());
    QCOMPARE(frame.topLeft(), QPoint(40, 50));
    // Each placement value is written twice: under the current screen-size name and under the
    // plain name.
    QCOMPARE(storedText(QStringLiteral("NormPos(1024x768)")), std::optional<QString>(norm));
    QCOMPARE(storedText(QStringLiteral("NormPos")), std::optional<QString>(norm));
    // For this normally shown window, MinMaxPos is all -1, Flags is 0 and ShowCmd is 1;
    // minimisedCloseRestoresNormally shows ShowCmd 2.
    QCOMPARE(storedText(QStringLiteral("MinMaxPos(1024x768)")), std::optional<QString>("-1,-1,-1,-1"));
    QCOMPARE(storedText(QStringLiteral("MinMaxPos")), std::optional<QString>("-1,-1,-1,-1"));
    QCOMPARE(storedText(QStringLiteral("Flags")), std::optional<QString>("0"));
    QCOMPARE(storedText(QStringLiteral("ShowCmd")), std::optional<QString>("1"));
    QCOMPARE(storedText(QStringLiteral("PixelsPerInch")), std::optional<QString>("96"));
}

void TestFormStorage::screenSizeNameWinsOverPlain_data()
{
    QTest::addColumn<QString>("sized"); // under NormPos(1280x1024), the current screen
    QTest::addColumn<QPoint>("expected");
    // A null string writes no sized value and an empty one writes an empty value; both fall back
    // to the plain NormPos.
    QTest::newRow("new resolution: plain value places") << QString() << QPoint(30, 40);
    QTest::newRow("empty sized value: plain value places") << QString("") << QPoint(30, 40);
    QTest::newRow("sized value wins") << QString("70,80,370,280") << QPoint(70, 80);
}

void TestFormStorage::screenSizeNameWinsOverPlain()
{
    QFETCH(QString, sized);
    QFETCH(QPoint, expected);
    // The value for another resolution is ignored at 1280x1024, and the later save leaves it
    // untouched.
    putText(QStringLiteral("NormPos(1024x768)"), QStringLiteral("10,20,310,220"));
    putText(QStringLiteral("NormPos"), QStringLiteral("30,40,330,240"));
    putText(QStringLiteral("PixelsPerInch"), QStringLiteral("96"));
    if (!sized.isNull())
        putText(QStringLiteral("NormPos(1280x1024)"), sized);

    MainFixture f;
    // Replaced before show, so the automatic restore sees the new screen.
    f.storage->setScreenMetricsProvider([] { return TFormStorage::ScreenMetrics{QSize(1280, 1024), 96}; });
    f.window->show();
    QCOMPARE(f.window->frameGeometry().topLeft(), expected);

    // From this save on the new resolution has its own values.
    f.window->move(90, 95);
    f.window->close();
    const auto newSized = storedText(QStringLiteral("NormPos(1280x1024)"));
    // After this save, the current resolution has its own NormPos starting at the new place, and
    // its own MinMaxPos.
    QVERIFY(newSized && newSized->startsWith(QStringLiteral("90,95,")));
    QVERIFY(storedText(QStringLiteral("MinMaxPos(1280x1024)")));
    QCOMPARE(storedText(QStringLiteral("NormPos(1024x768)")), std::optional<QString>("10,20,310,220"));
}

void TestFormStorage::changedPixelsPerInchSkipsPosition()
{
    putText(QStringLiteral("NormPos"), QStringLiteral("30,40,330,240"));
    // The stored PixelsPerInch of 120 differs from the provider's 96, so the position is skipped
    // while the properties are still restored.
    putText(QStringLiteral("PixelsPerInch"), QStringLiteral("120"));
    putText(QStringLiteral("HourTabControl_Tag"), QStringLiteral("1"));
    putText(QStringLiteral("CkbHour1_Caption"), QStringLiteral("1 am"));

    MainFixture f;
    f.window->show();
    QCOMPARE(f.window->pos(), QPoint(191, 114));
    QCOMPARE(vespera::ui::tag(f.window->tabs), 1);
    QCOMPARE(f.window->hour1->text(), QStringLiteral("1 am"));
}

void TestFormStorage::minimisedCloseRestoresNormally()
{
    {
        // The inner block ends this fixture before the next one restores, so next reads what this
        // close saved.
        MainFixture f;
        f.window->show();
        f.window->move(70, 80);
        f.window->showMinimized();
        QVERIFY(f.window->isMinimized());
        // Closing while minimised saves ShowCmd 2 together with the normal rectangle.
        f.window->close();
        QCOMPARE(storedText(QStringLiteral("ShowCmd")), std::optional<QString>("2"));
    }
    MainFixture next;
    next.window->show();
    // The restore does not reapply the minimised state; the window returns at its normal place and
    // designed size.
    QVERIFY(!next.window->isMinimized());
    QCOMPARE(next.window->frameGeometry().topLeft(), QPoint(70, 80));
    QCOMPARE(next.window->size(), QSize(300, 200));
}

void TestFormStorage::fixedSizeRestoresOnlyPlace_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QRect>("expectedFrame");
    QTest::newRow("sizeable: whole rectangle") << false << QRect(50, 60, 400, 300);
    QTest::newRow("fixed size: place only") << true << QRect(50, 60, 0, 0);
}

void TestFormStorage::fixedSizeRestoresOnlyPlace()
{
    QFETCH(bool, fixed);
    QFETCH(QRect, expectedFrame);
    putText(QStringLiteral("PixelsPerInch"), QStringLiteral("96"));
    // The rectangle spans 50..450 by 60..360, that is 400x300.
    putText(QStringLiteral("NormPos(1024x768)"), QStringLiteral("50 60,450,360"));

    MainFixture f(false);
    if (fixed)
        f.window->setFixedSize(300, 200);
    f.window->show();
    const QRect frame = f.window->frameGeometry();
    QCOMPARE(frame.topLeft(), expectedFrame.topLeft());
    if (fixed)
        QCOMPARE(f.window->size(), QSize(300, 200));
    else
        QCOMPARE(frame.size(), expectedFrame.size());
}

void TestFormStorage::hiddenWindowStaysHidden()
{
    putText(QStringLiteral("PixelsPerInch"), QStringLiteral("96"));
    putText(QStringLiteral("NormPos"), QStringLiteral("50,60,350,260"));
    MainFixture f;
    // An explicit restore on a never-shown window moves it but does not show it.
    f.storage->RestoreFormPlacement();
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->pos(), QPoint(50, 60));
}

void TestFormStorage::automaticNotRestoredSavesNothing()
{
    MainFixture f;
    // An active storage that has not restored yet saves nothing and creates no key.
    f.storage->SaveFormPlacement();
    QVERIFY(!f.storage->saved());
    QVERIFY(!keyExists(reg::Root::CurrentUser, BaseKey));

    // A storage that is not automatic always saves.
    OptionsFixture o;
    // The non-active storage saves without any restore first.
    o.userStorage->SaveFormPlacement();
    QVERIFY(o.userStorage->saved());
    QCOMPARE(storedText(QStringLiteral("CBStartDay_ItemIndex")), std::optional<QString>("0"));
}

void TestFormStorage::closeSavesOnceAndDestructionNot()
{
    // A seeded foreign value; a save writes only the storage's own names.
    putText(QStringLiteral("Foreign"), QStringLiteral("left alone"));
    MainFixture f;
    f.window->show();
    QVERIFY(!f.storage->saved());
    vespera::ui::setTag(f.window->tabs, 1);
    f.window->close();
    QVERIFY(f.storage->saved());
    QCOMPARE(storedText(QStringLiteral("HourTabControl_Tag")), std::optional<QString>("1"));
    QCOMPARE(storedText(QStringLiteral("Visible")), std::optional<QString>("0"));
    QCOMPARE(f.window->events.last(), QStringLiteral("FormClose"));

    // Changed after the close save: the destruction that follows writes nothing, so the stored tag
    // stays 1 and the foreign value stays too.
    vespera::ui::setTag(f.window->tabs, 0);
    f.window.reset();
    QCOMPARE(storedText(QStringLiteral("HourTabControl_Tag")), std::optional<QString>("1"));
    QCOMPARE(storedText(QStringLiteral("Visible")), std::optional<QString>("0"));
    QCOMPARE(storedText(QStringLiteral("Foreign")), std::optional<QString>("left alone"));
}

void TestFormStorage::refusedCloseSavesNothing()
{
    MainFixture f;
    f.window->refuseClose = true;
    f.window->show();
    // close() returns false because closeEvent refused; nothing is saved and the section is never
    // created.
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.storage->saved());
    QVERIFY(!keyExists(reg::Root::CurrentUser, SectionKey));
}

void TestFormStorage::destructionSavesWhenNotClosed()
{
    MainFixture f;
    f.window->show();
    vespera::ui::setTag(f.window->tabs, 1);
    f.window->hour0->setText(QStringLiteral(" 12 am "));
    // Destroying a shown, unclosed window saves: Visible is "1" and the caption is stored trimmed
    // as "12 am".
    f.window.reset();
    QCOMPARE(storedText(QStringLiteral("HourTabControl_Tag")), std::optional<QString>("1"));
    QCOMPARE(storedText(QStringLiteral("CkbHour0_Caption")), std::optional<QString>("12 am"));
    QCOMPARE(storedText(QStringLiteral("Visible")), std::optional<QString>("1"));
}

void TestFormStorage::restoreRunsBeforeShowHandler()
{
    putText(QStringLiteral("HourTabControl_Tag"), QStringLiteral("1"));
    putText(QStringLiteral("CkbHour0_Caption"), QStringLiteral("12 am"));
    MainFixture f;
    f.window->show();
    // Exactly one show event, which already saw the restored tag and caption, so the restore ran
    // before the window's own show handler.
    QCOMPARE(f.window->events, QStringList{QStringLiteral("FormShow tag=1 caption=12 am")});
}

void TestFormStorage::automaticFailureReportedAndWindowShows()
{
    // A REG_DWORD FormVersion makes the automatic restore fail; the failure reaches the error
    // handler once and names FormVersion.
    put(QStringLiteral("FormVersion"), reg::Value{reg::REG_DWORD, QByteArray(4, '\0')});
    MainFixture f;
    f.window->show();
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.first().contains(QStringLiteral("FormVersion")));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->events.size(), 1); // the show handler still ran
    QVERIFY(!f.storage->restored());

    // Not restored: the close saves nothing and the wrong value stays.
    f.window->close();
    QVERIFY(!f.window->isVisible());
    // The failed restore leaves the saved data alone: FormVersion keeps its wrong type after the
    // close.
    QCOMPARE(rawValue(QStringLiteral("FormVersion"))->type, reg::REG_DWORD);
}

void TestFormStorage::machineSaveRefusedForNonAdmin_data()
{
    QTest::addColumn<bool>("machineKeyExists");
    QTest::newRow("machine key never created") << false;
    QTest::newRow("machine key made by an administrator") << true;
}

void TestFormStorage::machineSaveRefusedForNonAdmin()
{
    // Switching to another account needs root, so the test is skipped otherwise.
    if (!vespera::test::isRoot())
        QSKIP("needs root to drop to another account");
    QFETCH(bool, machineKeyExists);
    // Seeds the machine section with two values, as an administrator would.
    if (machineKeyExists) {
        putText(QStringLiteral("LogoffText_Text"), QStringLiteral("admin text"), reg::Root::LocalMachine);
        putText(QStringLiteral("LogOffBehav_ItemIndex"), QStringLiteral("1"), reg::Root::LocalMachine);
    }

    // alice gets a per-user hive of her own.
    const QString aliceConfig = m_env->configHome() + QStringLiteral("/../alice-config");
    QVERIFY(QDir().mkpath(aliceConfig));
    // Hands the per-user directory to uid 1000 so that its saves can land there.
    QCOMPARE(::chown(QFile::encodeName(aliceConfig).constData(), 1000, 1000), 0);

    OptionsFixture f;
    f.startDay->setCurrentIndex(1);
    f.logoffText->setText(QStringLiteral("alice text"));
    f.behaviour->setCurrentIndex(0);

    // Inside the other account, the per-user save runs before the machine save. Only a RegError
    // with code 5 from the machine save maps to 0; other RegErrors give 3, other vespera
    // exceptions give 4, and no exception gives 2.
    const int rc = vespera::test::runAs(1000, 1000, [&] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(aliceConfig));
        f.userStorage->SaveFormPlacement();
        try {
            f.machineStorage->SaveFormPlacement();
        } catch (const reg::RegError &e) {
            return e.code() == 5 ? 0 : 3;
        } catch (const vespera::Exception &) {
            return 4;
        }
        return 2;
    });
    QCOMPARE(rc, 0);

    // Her per-user values were saved before the refusal.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(aliceConfig));
    QCOMPARE(storedText(QStringLiteral("CBStartDay_ItemIndex")), std::optional<QString>("1"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_env->configHome()));

    // The machine key is as it was.
    if (machineKeyExists) {
        reg::RegKey key = reg::RegKey::open(reg::Root::LocalMachine, SectionKey, reg::KEY_READ);
        // Exactly the two seeded values remain: the refused save added none, not even FormVersion.
        QCOMPARE(key.valueNames().size(), 2);
        QCOMPARE(storedText(QStringLiteral("LogoffText_Text"), reg::Root::LocalMachine), std::optional<QString>("admin text"));
        QCOMPARE(storedText(QStringLiteral("LogOffBehav_ItemIndex"), reg::Root::LocalMachine), std::optional<QString>("1"));
    } else {
        // Without a prior machine key, the refused save leaves no vendor key behind.
        QVERIFY(!keyExists(reg::Root::LocalMachine, BaseKey));
    }
}

// The enforcement service reads these two values by name.
void TestFormStorage::machineValueNamesAreTheServicesNames()
{
    // valueName turns an "Object.Property" path into the stored name; these must equal the
    // constants the logoff code uses.
    QCOMPARE(TFormStorage::valueName(QStringLiteral("LogoffText.Text")), vespera::logoff::LogoffTextValue);
    QCOMPARE(TFormStorage::valueName(QStringLiteral("LogOffBehav.ItemIndex")), vespera::logoff::LogOffBehavValue);
}

void TestFormStorage::preventResizeKeepsSize()
{
    MainFixture f;
    // Prevent-resize drops the maximise button but keeps the close button.
    QVERIFY(!(f.window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.window->windowFlags() & Qt::WindowCloseButtonHint);
    f.window->show();
    // Minimum and maximum sizes are pinned to the designed size once the window is shown.
    QCOMPARE(f.window->minimumSize(), QSize(300, 200));
    QCOMPARE(f.window->maximumSize(), QSize(300, 200));

    // A resize through the widget, one through the window handle and a maximise request all leave
    // 300x200.
    f.window->resize(500, 400);
    QCOMPARE(f.window->size(), QSize(300, 200));
    f.window->windowHandle()->resize(600, 450); // as a window manager would
    QCOMPARE(f.window->size(), QSize(300, 200));
    f.window->showMaximized();
    QVERIFY(!f.window->isMaximized());
    QCOMPARE(f.window->size(), QSize(300, 200));
}

// QTEST_MAIN rather than the GUI-less form, since the tests create widgets.
QTEST_MAIN(TestFormStorage)
#include "tst_FormStorage.moc"
