/*
 * Unit tests for catalogues::ValueMenu, which takes an mfx flag, a register number, a language
 * index and a central-unit flag, and returns a menu's rows as strings. Each *_data slot builds a
 * table that QtTest feeds, one row at a time, to the slot of the same name. That slot reads the
 * row with QFETCH and compares what ValueMenu returns: row counts, first and last rows, exact
 * texts per language, empty lists for registers without values, and English for unknown languages.
 * initTestCase runs first, so Sonderzeichen::InitSonderzeichen has run before any menu is built.
 */
#include <QRegularExpression>
#include <QtTest>

#include <limits>

#include "catalogues/ValueCatalogue.h"
#include "texts/Sonderzeichen.h"
#include "TestMain.h"

using catalogues::ValueMenu;

namespace {

// Language indices under test; the row names map 0, 1, 2 and 4 to English, French, German and
// Dutch. Indices 3, 5 and -1 are left out on purpose and tested as falling back to English.
const QList<int> kLanguages = {0, 1, 2, 4};
constexpr bool kMfx = true;
constexpr bool kNotMfx = false;
// k6021 and kOtherUnit hold the same values as kMfx and kNotMfx, but they always go into the
// fourth parameter of ValueMenu.
constexpr bool k6021 = true;
constexpr bool kOtherUnit = false;

} // namespace

class TestValueCatalogue : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once, before any other slot.
    void initTestCase() { Sonderzeichen::InitSonderzeichen(); }

    void lists_data();
    void lists();
    void emptyLists_data();
    void emptyLists();
    void motorTypeRows_data();
    void motorTypeRows();
    // Has no _data slot; it loops over kLanguages itself.
    void motorTypesDescribed();
    void storageOptions_data();
    void storageOptions();
    void otherLanguagesAreEnglish_data();
    void otherLanguagesAreEnglish();
};

// Registers with values: how many rows, the first and the last, in English.
void TestValueCatalogue::lists_data()
{
    // Rows must stream values in exactly this column order and type, or QFETCH fails at run time.
    QTest::addColumn<bool>("mfx");
    QTest::addColumn<int>("regV");
    QTest::addColumn<bool>("mrkl6021");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // Register 1: the central unit's addresses, whatever the decoder type.
    QTest::newRow("1, 6021, FX or DCC") << kNotMfx << 1 << k6021 << 80 << "1" << "80";
    // The mfx flag does not matter here, only the unit does: 80 rows with 6021, 255 otherwise.
    QTest::newRow("1, 6021, mfx") << kMfx << 1 << k6021 << 80 << "1" << "80";
    QTest::newRow("1, other unit, FX or DCC") << kNotMfx << 1 << kOtherUnit << 255 << "1" << "255";
    QTest::newRow("1, other unit, mfx") << kMfx << 1 << kOtherUnit << 255 << "1" << "255";

    // 3 and 5: 1 to 63 for every decoder type and central unit.
    for (const int regV : {3, 5}) {
        // Two registers times two decoder types times two units gives eight rows, all expecting 1
        // to 63.
        for (const bool mfx : {kMfx, kNotMfx}) {
            for (const bool unit : {k6021, kOtherUnit})
                QTest::addRow("%d, mfx %d, 6021 %d", regV, mfx, unit) << mfx << regV << unit << 63 << "1" << "63";
        }
    }

    // 1 to 63, mfx types only.
    for (const int regV : {2, 4, 53, 58, 64, 76, 79}) {
        for (const bool unit : {k6021, kOtherUnit})
            QTest::addRow("%d, mfx, 6021 %d", regV, unit) << kMfx << regV << unit << 63 << "1" << "63";
        // Non-mfx rows expect zero rows and empty first and last, which lists() skips through its
        // count > 0 guard. The unit flag is arbitrary here.
        QTest::addRow("%d, not mfx", regV) << kNotMfx << regV << kOtherUnit << 0 << "" << "";
    }

    // The central unit's addresses, mfx types only; 74 is no storage option.
    for (const int regV : {17, 18, 75, 27, 29, 49, 50, 74}) {
        QTest::addRow("%d, mfx, 6021", regV) << kMfx << regV << k6021 << 80 << "1" << "80";
        QTest::addRow("%d, mfx, other unit", regV) << kMfx << regV << kOtherUnit << 255 << "1" << "255";
        QTest::addRow("%d, not mfx", regV) << kNotMfx << regV << k6021 << 0 << "" << "";
    }

    // Register 52 has 64 rows for the values 0 to 63. The first row is described and the last is
    // bare.
    QTest::newRow("52 motor types, mfx") << kMfx << 52 << k6021 << 64 << "0 - AUX5+AUX6" << "63";
    QTest::newRow("52 motor types, not mfx") << kNotMfx << 52 << k6021 << 0 << "" << "";
    // Only three rows, and their values 0, 3 and 7 are not contiguous, so the "1" range check in
    // lists() does not apply.
    QTest::newRow("73 storage options, mfx")
        << kMfx << 73 << kOtherUnit << 3 << "0 - amnesia"
        << "7 - remember speed and functions and restore speed after reset";
    QTest::newRow("73 storage options, not mfx") << kNotMfx << 73 << kOtherUnit << 0 << "" << "";
}

void TestValueCatalogue::lists()
{
    QFETCH(bool, mfx);
    QFETCH(int, regV);
    QFETCH(bool, mrkl6021);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    // Language 0 (English) is used for the texts. The other languages are only checked for their
    // row count at the end.
    const QStringList rows = ValueMenu(mfx, regV, 0, mrkl6021);
    QCOMPARE(rows.size(), count);
    // QList::first and last require a non-empty list, so both are skipped when no rows are
    // expected.
    if (count > 0) {
        QCOMPARE(rows.first(), first);
        QCOMPARE(rows.last(), last);
    }
    // A range is "1", "2", ... without gaps, leading zeros or a row "0".
    if (first == QLatin1String("1")) {
        // Row i must be exactly i + 1; for register 3, rows are "1" through "63".
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i), QString::number(i + 1));
    }
    // Every row starts with its value, written without a leading zero.
    static const QRegularExpression value("^(0|[1-9][0-9]*)( - \\S.*)?$");
    // The pattern accepts "0 - amnesia" and "63", but rejects "07", "3 -" and "3 -  x". QVERIFY2
    // prints the failing row.
    for (const QString &row : rows)
        QVERIFY2(value.match(row).hasMatch(), qPrintable(row));
    // The same number of rows in every language.
    for (const int language : kLanguages)
        QCOMPARE(ValueMenu(mfx, regV, language, mrkl6021).size(), count);
}

// Registers that have no values, for any decoder type and central unit.
void TestValueCatalogue::emptyLists_data()
{
    QTest::addColumn<int>("regV");
    // Covers registers between those that have values, such as 6 to 8, as well as negatives and
    // numbers past 255. All must give empty lists for every combination.
    for (const int regV : {0, 6, 7, 8, 16, 19, 26, 28, 30, 48, 51, 65, 67, 72, 80, 94, 255, 256, -1, -52})
        QTest::addRow("%d", regV) << regV;
    // The int extremes check that out-of-range registers return empty.
    QTest::newRow("largest") << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << std::numeric_limits<int>::min();
}

void TestValueCatalogue::emptyLists()
{
    QFETCH(int, regV);
    // Sixteen calls per register: two types, two units and four languages.
    for (const bool mfx : {kMfx, kNotMfx}) {
        for (const bool unit : {k6021, kOtherUnit}) {
            for (const int language : kLanguages)
                QVERIFY(ValueMenu(mfx, regV, language, unit).isEmpty());
        }
    }
}

void TestValueCatalogue::motorTypeRows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("row");

    for (const int language : kLanguages) {
        // Rows 0, 1 and 3 read the same in every language.
        QTest::addRow("0, language %d", language) << language << 0 << "0 - AUX5+AUX6";
        QTest::addRow("1, language %d", language) << language << 1 << "1 - Sinus";
        QTest::addRow("3, language %d", language) << language << 3 << "3 - HLA C90";
        // Bare values are just the number, with no " - " part.
        for (const int bare : {8, 16, 18, 24, 34, 40, 50, 56, 63})
            QTest::addRow("%d, language %d", bare, language) << language << bare << QString::number(bare);
    }

    QTest::newRow("2 en") << 0 << 2 << "2 - non regulated motor";
    // fromUtf8 makes the decoding of the accented literals explicit.
    QTest::newRow("2 fr") << 1 << 2 << QString::fromUtf8("2 - moteur irrégulier");
    QTest::newRow("2 de") << 2 << 2 << "2 - ungeregelter Motor";
    QTest::newRow("2 nl") << 4 << 2 << "2 - ongeregeld motor";
    QTest::newRow("4 fr") << 1 << 4 << "4 - induit en cloche";
    QTest::newRow("5 nl") << 4 << 5 << "5 - DC zacht";
    QTest::newRow("6 en") << 0 << 6 << "6 - DC hard";
    QTest::newRow("6 fr") << 1 << 6 << "6 - DC dur";
    QTest::newRow("6 de") << 2 << 6 << "6 - DC hart";
    QTest::newRow("6 nl") << 4 << 6 << "6 - DC hard";
    QTest::newRow("7 en") << 0 << 7 << "7 - DC gauge 1";
    QTest::newRow("7 de") << 2 << 7 << "7 - DC Spur 1";

    // The expected texts follow a pattern: a value in 19 to 23 reuses the type of value minus 16
    // and adds "dynamically reduced". Values 35 to 39 add "no analog control", and 51 to 55 add
    // both.
    QTest::newRow("19 en") << 0 << 19 << "19 - HLA C90, dynamically reduced";
    QTest::newRow("19 fr") << 1 << 19 << QString::fromUtf8("19 - HLA C90, réduit dynamiquement");
    QTest::newRow("20 nl") << 4 << 20 << "20 - Klokanker, dynamisch verminderd";
    QTest::newRow("22 en") << 0 << 22 << "22 - DC hard, dynamically reduced";
    QTest::newRow("22 nl") << 4 << 22 << "22 - DC hard, dynamisch verminderd";
    QTest::newRow("23 de") << 2 << 23 << "23 - DC Spur 1, dynamisch reduziert";

    QTest::newRow("35 en") << 0 << 35 << "35 - HLA C90, no analog control";
    QTest::newRow("36 fr") << 1 << 36 << QString::fromUtf8("36 - induit en cloche, aucun contrôle analogique");
    QTest::newRow("37 de") << 2 << 37 << "37 - DC weich, ohne Analogregelung";
    QTest::newRow("38 en") << 0 << 38 << "38 - DC hart, no analog control";
    QTest::newRow("38 fr") << 1 << 38 << QString::fromUtf8("38 - DC dur, aucun contrôle analogique");
    QTest::newRow("38 de") << 2 << 38 << "38 - DC hart, ohne Analogregelung";
    QTest::newRow("38 nl") << 4 << 38 << "38 - DC hart, geen analoge control";
    QTest::newRow("39 nl") << 4 << 39 << "39 - DC Spoor 1, geen analoge control";

    QTest::newRow("51 en") << 0 << 51 << "51 - HLA C90, dynamically reduced, no analog control";
    QTest::newRow("52 fr") << 1 << 52
                           << QString::fromUtf8("52 - induit en cloche, réduit dynamiquement, aucun contrôle analogique");
    QTest::newRow("53 de") << 2 << 53 << "53 - DC weich, dynamisch reduziert, ohne Analogregelung";
    QTest::newRow("54 en") << 0 << 54 << "54 - DC hard, dynamically reduced, no analog control";
    QTest::newRow("54 nl") << 4 << 54 << "54 - DC hard, dynamisch verminderd, geen analoge control";
    QTest::newRow("55 en") << 0 << 55 << "55 - DC gauge 1, dynamically reduced, no analog control";
    QTest::newRow("55 fr") << 1 << 55 << QString::fromUtf8("55 - DC voie 1, réduit dynamiquement, aucun contrôle analogique");
}

void TestValueCatalogue::motorTypeRows()
{
    QFETCH(int, language);
    QFETCH(int, value);
    QFETCH(QString, row);

    // Uses the 6021 unit; motorTypesDescribed uses the other unit, so both units are covered.
    const QStringList rows = ValueMenu(kMfx, 52, language, k6021);
    QCOMPARE(rows.size(), 64);
    // Indexing by value works because row i holds value i, which motorTypesDescribed checks.
    QCOMPARE(rows.at(value), row);
}

// Which motor-type rows carry a description, in every language.
void TestValueCatalogue::motorTypesDescribed()
{
    // These are the types 0 to 7, plus types 3 to 7 shifted by 16, 32 and 48. For example, 39 is 7
    // + 32.
    const QList<int> described = {0, 1, 2, 3, 4, 5, 6, 7, 19, 20, 21, 22, 23, 35, 36, 37, 38, 39, 51, 52, 53, 54, 55};
    for (const int language : kLanguages) {
        const QStringList rows = ValueMenu(kMfx, 52, language, kOtherUnit);
        QList<int> found;
        for (int i = 0; i < rows.size(); ++i) {
            // section returns the text before the first " - ", or the whole row when there is
            // none. So both bare and described rows must begin with their index.
            QCOMPARE(rows.at(i).section(" - ", 0, 0), QString::number(i));
            if (rows.at(i).contains(" - "))
                found << i;
        }
        // found is built in ascending order, so it must match described exactly, including order.
        QCOMPARE(found, described);
    }
}

void TestValueCatalogue::storageOptions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("rows");

    // The same three rows are expected for both unit flags; see storageOptions.
    QTest::newRow("English") << 0
                             << QStringList{"0 - amnesia", "3 - remember speed and functions",
                                            "7 - remember speed and functions and restore speed after reset"};
    QTest::newRow("French") << 1
                            << QStringList{
                                   "0 - oublier tout",
                                   QString::fromUtf8("3 - retenir la vitesse et l'état des fonctions"),
                                   QString::fromUtf8("7 - retenir la vitesse et l'état des fonctions et démarrer "
                                                     "avec la vitesse d'apres un reset")};
    QTest::newRow("German") << 2
                            << QStringList{"0 - Alles vergessen", "3 - Geschwindigkeit und Funktionsstatus merken",
                                           "7 - Geschwindigkeit und Funktionsstatus merken und nach Reset mit ABV "
                                           "wieder anfahren"};
    QTest::newRow("Dutch") << 4
                           << QStringList{"0 - vergeet alles", "3 - Snelheid en functie toestanden opslaan",
                                          "7 - Snelheid en functie toestanden opslaan en na een reset met ABV "
                                          "wegrijden"};
}

void TestValueCatalogue::storageOptions()
{
    QFETCH(int, language);
    QFETCH(QStringList, rows);
    // Compares whole lists, so order, count and every text must match.
    QCOMPARE(ValueMenu(kMfx, 73, language, k6021), rows);
    QCOMPARE(ValueMenu(kMfx, 73, language, kOtherUnit), rows);
}

void TestValueCatalogue::otherLanguagesAreEnglish_data()
{
    QTest::addColumn<int>("language");
    // Indices not in kLanguages; each must yield the English menu.
    QTest::newRow("3") << 3;
    QTest::newRow("5") << 5;
    QTest::newRow("-1") << -1;
}

void TestValueCatalogue::otherLanguagesAreEnglish()
{
    QFETCH(int, language);
    // Register 52 has 64 rows and register 73 has three. Both must equal the language 0 result.
    for (const int regV : {52, 73})
        QCOMPARE(ValueMenu(kMfx, regV, language, k6021), ValueMenu(kMfx, regV, 0, k6021));
    // ... and the real languages differ from English.
    for (const int regV : {52, 73}) {
        // Without this check, the fallback test would also pass if ValueMenu ignored the language
        // entirely.
        for (const int other : {1, 2, 4})
            QVERIFY(ValueMenu(kMfx, regV, other, k6021) != ValueMenu(kMfx, regV, 0, k6021));
    }
}

KESTROW_TEST_APPLESS_MAIN(TestValueCatalogue)
#include "tst_valuecatalogue.moc"
