// The message catalogue and the string fetch beneath it.

#include "app/catalogue/Clconst.h"
#include "platform/core/ResourceModule.h"

#include <QSet>
#include <QTest>

#include <memory>

namespace Clconst = vespera::Clconst;
namespace res = vespera::res;

namespace {

// Installs the given id-to-text map as the language module; later resStr calls answer from it
// until cleanup clears it.
void useModule(std::map<quint16, QString> strings)
{
    res::setLanguageModule(std::make_shared<const res::StringTable>(std::move(strings)));
}

// Shared by the SNoPassword catalogue row and noPasswordLayout; the CRLF pairs are part of the
// expected text.
const QString kNoPassword = QStringLiteral(
    "No password has been set. Please note the Vespera! count down timer cannot be stopped "
    "until a password is set. \r\n\r\nDo you want to set a password now?");

} // namespace

class TstClconst : public QObject {
    Q_OBJECT

private slots:
    // Before any resStr(): the English texts are there from the start.
    void initTestCase()
    {
        // loadResString answers by raw id from the program's own table while no module is
        // installed.
        QCOMPARE(res::loadResString(65527), QStringLiteral("Cannot apply Vespera! changes."));
    }
    // Runs after every test, so a module installed by one test never reaches the next.
    void cleanup() { res::clearLanguageModule(); }

    void catalogue_data();
    void catalogue();
    void catalogueHoldsExactlyTheTable();
    void noPasswordLayout();
    void languageModuleNeverFallsBackToEnglish();
    void fetchReadsTheModuleAnewEachTime();
    void compose_data();
    void compose();
    void fetchCutsLongTexts_data();
    void fetchCutsLongTexts();
    void ownTableLacksUnknownIds();
};

void TstClconst::catalogue_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("english");
    // Each row's tag is the entry's name; the enum goes in as int because the column is declared
    // int.
    const auto row = [](Clconst::Entry e, const char *name, int id, const QString &text) {
        QTest::newRow(name) << int(e) << QString::fromLatin1(name) << id << text;
    };
    // The ids run 65504 to 65510, 65520 to 65530 and 65533 to 65535: 7 + 11 + 3 = 21 entries, the
    // count checked by catalogueHoldsExactlyTheTable.
    row(Clconst::STuesday, "STuesday", 65504, "Tuesday");
    row(Clconst::SWednesday, "SWednesday", 65505, "Wednesday");
    row(Clconst::SThursday, "SThursday", 65506, "Thursday");
    row(Clconst::SFriday, "SFriday", 65507, "Friday");
    row(Clconst::SSaturday, "SSaturday", 65508, "Saturday");
    row(Clconst::SSunday, "SSunday", 65509, "Sunday");
    row(Clconst::STitle, "STitle", 65510, "Logon hours for");
    row(Clconst::SNone, "SNone", 65520, "Not set");
    row(Clconst::SMsgSetLocalError1, "SMsgSetLocalError1", 65521,
        "Registry key could not be opened. Language not changed.");
    row(Clconst::SMsgSetLocalError1Caption, "SMsgSetLocalError1Caption", 65522, "Registry error");
    row(Clconst::SMsgSetLocalError2, "SMsgSetLocalError2", 65523,
        "An error occured by changing the language. The error message is:");
    row(Clconst::SMsgSetLocalError2Caption, "SMsgSetLocalError2Caption", 65524,
        "Language setting error");
    row(Clconst::SMsgBrowserError, "SMsgBrowserError", 65525,
        "Your default web browser could not be started. Please visit the following web site to "
        "purchase the full version:");
    row(Clconst::SMsgBrowserErrorCaption, "SMsgBrowserErrorCaption", 65526,
        "Unable to start browser");
    row(Clconst::SApplyError, "SApplyError", 65527, "Cannot apply Vespera! changes.");
    row(Clconst::SErrorCaption, "SErrorCaption", 65528, "Vespera! Message");
    row(Clconst::SNoPassword, "SNoPassword", 65529, kNoPassword);
    row(Clconst::SNoPasswordCaption, "SNoPasswordCaption", 65530, "No password set");
    row(Clconst::SMsgLangChanged, "SMsgLangChanged", 65533,
        "The program's interface language has been changed. You have to restart the program so "
        "that the changes take effect.");
    row(Clconst::SMsgLangChangedCaption, "SMsgLangChangedCaption", 65534,
        "Language has been changed");
    row(Clconst::SMonday, "SMonday", 65535, "Monday");
}

void TstClconst::catalogue()
{
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, english);
    const auto e = static_cast<Clconst::Entry>(entry);
    // The enum value is the resource id itself.
    QCOMPARE(entry, id);
    const auto info = Clconst::info(e);
    QVERIFY(info);
    // The name is built from pointer and explicit length, so it needs no terminating zero.
    QCOMPARE(QString::fromUtf8(info->name.data(), qsizetype(info->name.size())), name);
    // cleanup has removed any module, so resStr gives the English text.
    QCOMPARE(Clconst::resStr(e), english);
    // The program's own table answers the raw id the same way.
    QCOMPARE(res::loadResString(quint16(id)), english);
}

void TstClconst::catalogueHoldsExactlyTheTable()
{
    QSet<int> ids;
    // A set drops duplicates: 21 distinct ids together with 21 entries means no entry repeats an
    // id.
    for (const auto &e : Clconst::entries())
        ids.insert(int(e.entry));
    QCOMPARE(ids.size(), 21);
    QCOMPARE(int(Clconst::entries().size()), 21);
}

void TstClconst::noPasswordLayout()
{
    const QString text = Clconst::resStr(Clconst::SNoPassword);
    QCOMPARE(text, kNoPassword);
    // The note ends in a blank, then an empty line before the question.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting on CRLF gives the note with its trailing blank, the empty string between the two
    // breaks, and the question: three parts.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith(QStringLiteral("is set. ")));
    QVERIFY(lines[1].isEmpty());
    QCOMPARE(lines[2], QStringLiteral("Do you want to set a password now?"));
}

void TstClconst::languageModuleNeverFallsBackToEnglish()
{
    // The module holds this one id; every other entry must come back empty, not as its English
    // text.
    useModule({{Clconst::SApplyError, QStringLiteral("Änderungen können nicht übernommen werden.")}});
    QVERIFY(res::hasLanguageModule());
    QCOMPARE(Clconst::resStr(Clconst::SApplyError),
             QStringLiteral("Änderungen können nicht übernommen werden."));
    for (const auto &e : Clconst::entries()) {
        if (e.entry != Clconst::SApplyError)
            QVERIFY2(Clconst::resStr(e.entry).isEmpty(), e.name.data());
    }
    // A message built from a missing entry keeps only the caller's detail.
    QCOMPARE(Clconst::compose(Clconst::SMsgBrowserError, QStringLiteral("https://example.org/")),
             QStringLiteral(" https://example.org/"));

    // A module with none of the ids: every text empty.
    useModule({});
    for (const auto &e : Clconst::entries())
        QVERIFY2(Clconst::resStr(e.entry).isEmpty(), e.name.data());

    // Only clearing the module brings the program's English table back.
    res::clearLanguageModule();
    QCOMPARE(Clconst::resStr(Clconst::SApplyError), QStringLiteral("Cannot apply Vespera! changes."));
}

void TstClconst::fetchReadsTheModuleAnewEachTime()
{
    // Each install is seen by the very next resStr call: English, then German, then French for the
    // same entry.
    QCOMPARE(Clconst::resStr(Clconst::SNone), QStringLiteral("Not set"));
    useModule({{Clconst::SNone, QStringLiteral("Nicht gesetzt")}});
    QCOMPARE(Clconst::resStr(Clconst::SNone), QStringLiteral("Nicht gesetzt"));
    useModule({{Clconst::SNone, QStringLiteral("Non défini")}});
    QCOMPARE(Clconst::resStr(Clconst::SNone), QStringLiteral("Non défini"));
}

void TstClconst::compose_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");
    // Each expected text is the English text, one blank, then the detail; the empty-detail row
    // keeps the trailing blank.
    QTest::newRow("apply failure") << int(Clconst::SApplyError) << "ERROR_TIMEOUT"
                                   << "Cannot apply Vespera! changes. ERROR_TIMEOUT";
    QTest::newRow("browser address")
        << int(Clconst::SMsgBrowserError) << "http://www.example.com/en/"
        << "Your default web browser could not be started. Please visit the following web site "
           "to purchase the full version: http://www.example.com/en/";
    QTest::newRow("language error") << int(Clconst::SMsgSetLocalError2) << "Access denied"
                                    << "An error occured by changing the language. The error "
                                       "message is: Access denied";
    QTest::newRow("empty detail") << int(Clconst::SApplyError) << ""
                                  << "Cannot apply Vespera! changes. ";
}

void TstClconst::compose()
{
    QFETCH(int, entry);
    QFETCH(QString, detail);
    QFETCH(QString, expected);
    QCOMPARE(Clconst::compose(static_cast<Clconst::Entry>(entry), detail), expected);
}

void TstClconst::fetchCutsLongTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Texts are cut at 1023 UTF-16 units: 1022 and 1023 pass unchanged, 1024 loses its last unit,
    // 5000 keeps 1023.
    const QString a1022(1022, QLatin1Char('a'));
    QTest::newRow("1022") << a1022 << a1022;
    QTest::newRow("1023") << a1022 + "b" << a1022 + "b";
    QTest::newRow("1024") << a1022 + "bc" << a1022 + "b";
    QTest::newRow("5000") << QString(5000, QLatin1Char('x')) << QString(1023, QLatin1Char('x'));
    // A character outside the BMP across the cut is dropped whole, not halved.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // U+1D11E
    // 1022 letters plus a two-unit pair make 1024; cutting at 1023 would split the pair, so the
    // whole pair goes and 1022 remain.
    QTest::newRow("pair across cut") << a1022 + clef << a1022;
    // With 1021 letters the pair ends exactly at unit 1023, so only the trailing z is cut.
    QTest::newRow("pair before cut") << QString(1021, QLatin1Char('a')) + clef + "z"
                                     << QString(1021, QLatin1Char('a')) + clef;
}

void TstClconst::fetchCutsLongTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    useModule({{Clconst::SMsgLangChanged, text}});
    const QString got = Clconst::resStr(Clconst::SMsgLangChanged);
    // Sizes are compared first so a wrong cut shows as two numbers rather than two long strings.
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
    QVERIFY(got.size() <= res::MaxResStringLength);
}

void TstClconst::ownTableLacksUnknownIds()
{
    // cleanup ran, so only the program's own table answers: 65511 lies in the gap between the ids
    // and 0 is no id, so both give an empty QString.
    QVERIFY(!res::hasLanguageModule());
    QCOMPARE(res::loadResString(65511), QString());
    QCOMPARE(res::loadResString(0), QString());
    // A StringTable built directly answers contains and find; find gives an empty optional for an
    // id it lacks.
    const res::StringTable table({{7, QStringLiteral("seven")}});
    QVERIFY(table.contains(7));
    QCOMPARE(table.find(7), std::optional<QString>(QStringLiteral("seven")));
    QVERIFY(!table.find(8));
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT test class is declared
// in this .cpp file.
QTEST_MAIN(TstClconst)
#include "tst_clconst.moc"
