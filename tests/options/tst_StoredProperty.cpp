/*
 * Tests the option helpers that turn stored text into widget property values and back. It covers
 * trimming of control characters at the edges, strict whole-number parsing, writing and reading
 * Caption, Tag, ItemIndex and Text on several widget kinds, and finding a widget by object name.
 * Each data-driven case pairs a _data slot that fills QTest columns with a slot that fetches and
 * checks one row at a time. Widgets are built inside each test, and any widget given a parent is
 * deleted with that parent.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include "options/StoredProperty.h"

namespace opt = vespera::options;

// QTest runs each private slot as one test, and a slot named X_data supplies the rows that slot X
// is run with.
class TestStoredProperty : public QObject {
    Q_OBJECT

private slots:
    void trimControl_data();
    void trimControl();
    void parseWholeNumber_data();
    void parseWholeNumber();
    void roundTrip_data();
    void roundTrip();
    void integerFromBrokenTextIsZero();
    void listIndexOutsideListLeavesControl();
    void unknownPropertyOrControl();
    void findsNestedComponentByName();
};

void TestStoredProperty::trimControl_data()
{
    // Only leading and trailing characters at or below space are removed, so inner whitespace, DEL
    // (0x7f) and the non-breaking space all survive.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("blanks") << "  Time is up  " << "Time is up";
    QTest::newRow("tabs and line breaks") << "\t\r\nText\r\n\t" << "Text";
    // The literal is split after \x1f because a single hex escape would otherwise also swallow the
    // following A, which is a hex digit.
    QTest::newRow("control characters") << QStringLiteral("\x01\x1f" "A\x7f") << QStringLiteral("A\x7f");
    // The string is built from QChar values so the NULs at both ends are part of it and do not end
    // a C literal early.
    QTest::newRow("nul") << QString(QChar(0)) + "A" + QChar(0) << "A";
    QTest::newRow("inner kept") << " a \t b\nc " << "a \t b\nc";
    QTest::newRow("only blanks") << " \t\r\n " << "";
    QTest::newRow("empty") << "" << "";
    // The non-breaking space lies above the control range, so it counts as text and stays at both
    // ends.
    QTest::newRow("non-breaking space is text") << QStringLiteral("\u00a0x\u00a0") << QStringLiteral("\u00a0x\u00a0");
}

void TestStoredProperty::trimControl()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The trimmed copy must match exactly, including the empty result for blank-only input.
    QCOMPARE(opt::trimControl(in), out);
}

void TestStoredProperty::parseWholeNumber_data()
{
    // Only plain decimal text with at most one leading sign that fits a 32-bit int is accepted;
    // hex prefixes, fractions, inner blanks, a bare sign and empty text give no value.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("negative") << "-17" << true << -17;
    QTest::newRow("plus sign") << "+3" << true << 3;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // Int min is written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
    // One past int max must give no value rather than wrap to a negative number.
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("letters") << "Monday" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
}

void TestStoredProperty::parseWholeNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto got = opt::parseWholeNumber(text);
    // The value column is only checked for rows where parsing is expected to succeed.
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(*got, value);
}

void TestStoredProperty::roundTrip_data()
{
    // Each row names a widget kind, a property and text; the text written must read back
    // unchanged. The last row shows that property names match regardless of letter case.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::newRow("check box caption") << "checkbox" << "Caption" << "12 am";
    QTest::newRow("push button caption") << "button" << "Caption" << "&Apply";
    QTest::newRow("group box caption") << "group" << "Caption" << "User List";
    QTest::newRow("label caption") << "label" << "Caption" << "Log off time for user:";
    QTest::newRow("tag") << "label" << "Tag" << "-4";
    QTest::newRow("combo index") << "combo" << "ItemIndex" << "1";
    // A combo accepts -1 as no selection, while -2 is refused in
    // listIndexOutsideListLeavesControl.
    QTest::newRow("combo no selection") << "combo" << "ItemIndex" << "-1";
    QTest::newRow("list row") << "list" << "ItemIndex" << "2";
    QTest::newRow("tab bar currentIndex") << "tabbar" << "ItemIndex" << "1";
    // A plain widget gets ItemIndex as a dynamic property and has no list of its own.
    QTest::newRow("dynamic ItemIndex") << "dynamic" << "ItemIndex" << "7";
    QTest::newRow("line edit") << "lineedit" << "Text" << "Time to go";
    QTest::newRow("plain text edit") << "plain" << "Text" << "two\nlines";
    QTest::newRow("combo text") << "combo" << "Text" << "Monday";
    QTest::newRow("property name case") << "combo" << "itemindex" << "1";
}

void TestStoredProperty::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, property);
    QFETCH(QString, text);

    // The window owns every control made below and deletes it when the test ends.
    QWidget window;
    QWidget *control = nullptr;
    if (kind == "checkbox") {
        // The check box starts with a different caption, so reading back the written text proves
        // the write took effect.
        control = new QCheckBox(QStringLiteral("0 h"), &window);
    } else if (kind == "button") {
        control = new QPushButton(QStringLiteral("x"), &window);
    } else if (kind == "group") {
        control = new QGroupBox(QStringLiteral("x"), &window);
    } else if (kind == "label") {
        control = new QLabel(QStringLiteral("x"), &window);
    } else if (kind == "combo") {
        auto *c = new QComboBox(&window);
        // With two items, index 1 is the last valid row, and the Text row writes the name of an
        // existing item.
        c->addItems({QStringLiteral("Sunday"), QStringLiteral("Monday")});
        control = c;
    } else if (kind == "list") {
        auto *l = new QListWidget(&window);
        l->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        control = l;
    } else if (kind == "tabbar") {
        auto *t = new QTabBar(&window);
        t->addTab(QStringLiteral("Sun"));
        t->addTab(QStringLiteral("Mon"));
        control = t;
    } else if (kind == "dynamic") {
        control = new QWidget(&window);
        // The dynamic property is created before the write, so the property exists on a widget
        // that has no such Qt property.
        control->setProperty("ItemIndex", 0);
    } else if (kind == "lineedit") {
        control = new QLineEdit(&window);
    } else if (kind == "plain") {
        control = new QPlainTextEdit(&window);
    }
    // An unknown kind leaves control null, and the test fails here instead of dereferencing it.
    QVERIFY(control);

    QVERIFY(opt::writeProperty(control, property, text));
    // The read is compared as an optional, so a failed read cannot pass as an empty string.
    QCOMPARE(opt::readProperty(control, property), std::optional<QString>(text));
}

// For an integer property, text that does not parse is written as 0 and still reports success: the
// combo moves from 1 to 0, and the label's Tag from 1 to 0.
void TestStoredProperty::integerFromBrokenTextIsZero()
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Sunday"), QStringLiteral("Monday")});
    combo.setCurrentIndex(1);
    QVERIFY(opt::writeProperty(&combo, QStringLiteral("ItemIndex"), QStringLiteral("Monday")));
    QCOMPARE(combo.currentIndex(), 0);

    QLabel label;
    label.setProperty("Tag", 1);
    QVERIFY(opt::writeProperty(&label, QStringLiteral("Tag"), QStringLiteral("abc")));
    QCOMPARE(label.property("Tag").toInt(), 0);
}

// An ItemIndex outside the list (2 or -2 with two items, 5 with one item) is refused, and the
// current selection stays where it was.
void TestStoredProperty::listIndexOutsideListLeavesControl()
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Log Off"), QStringLiteral("Log Off + Shutdown")});
    combo.setCurrentIndex(1);
    QVERIFY(!opt::writeProperty(&combo, QStringLiteral("ItemIndex"), QStringLiteral("2")));
    QVERIFY(!opt::writeProperty(&combo, QStringLiteral("ItemIndex"), QStringLiteral("-2")));
    QCOMPARE(combo.currentIndex(), 1);

    QListWidget list;
    list.addItems({QStringLiteral("a")});
    list.setCurrentRow(0);
    QVERIFY(!opt::writeProperty(&list, QStringLiteral("ItemIndex"), QStringLiteral("5")));
    QCOMPARE(list.currentRow(), 0);
}

// An unknown property name fails in propertyKind, read and write alike; a known property on a
// widget that lacks it also fails.
void TestStoredProperty::unknownPropertyOrControl()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    QVERIFY(!opt::propertyKind(QStringLiteral("Color")));
    QVERIFY(!opt::readProperty(edit, QStringLiteral("Color")));
    QVERIFY(!opt::writeProperty(edit, QStringLiteral("Color"), QStringLiteral("1")));
    // A line edit inside a window has no caption; a label has no text.
    QVERIFY(!opt::readProperty(edit, QStringLiteral("Caption")));
    auto *label = new QLabel(QStringLiteral("keep"), &window);
    // The refused write must leave the label's text as it was.
    QVERIFY(!opt::writeProperty(label, QStringLiteral("Text"), QStringLiteral("x")));
    QCOMPARE(label->text(), QStringLiteral("keep"));
    // A null control reads as no value rather than crashing.
    QVERIFY(!opt::readProperty(nullptr, QStringLiteral("Tag")));
}

void TestStoredProperty::findsNestedComponentByName()
{
    // The search descends through nested children (the check box sits inside the group box) and
    // includes the root itself. Unknown and empty names give null, even though the group box has
    // an empty object name.
    QWidget window;
    window.setObjectName(QStringLiteral("Vespera"));
    auto *group = new QGroupBox(&window);
    auto *box = new QCheckBox(group);
    box->setObjectName(QStringLiteral("CkbHour5"));
    QCOMPARE(opt::findComponent(&window, QStringLiteral("CkbHour5")), box);
    QCOMPARE(opt::findComponent(&window, QStringLiteral("Vespera")), &window);
    QVERIFY(!opt::findComponent(&window, QStringLiteral("CkbHour6")));
    QVERIFY(!opt::findComponent(&window, QString()));
}

QTEST_MAIN(TestStoredProperty)
#include "tst_StoredProperty.moc"
