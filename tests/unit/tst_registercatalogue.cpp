/*
 * Checks the register menus that RegVMenu builds for each decoder type and language. It covers
 * which register numbers appear and in what order, how each row is spelled, selected exact texts,
 * the run of speed-table rows in the DCC list, and the fallbacks for type -1 and for unknown
 * language codes. Helpers in the anonymous namespace turn rows back into integers so that whole
 * lists can be compared as numbers. Each data function fills a table that its slot of the same
 * name runs against a fresh RegVMenu call. The only shared step is the single InitSonderzeichen
 * call made before any case.
 */
#include <QRegularExpression>
#include <QtTest>

#include "catalogues/RegisterCatalogue.h"
#include "texts/Sonderzeichen.h"
#include "TestMain.h"

using catalogues::RegVMenu;

namespace {

// Language codes with texts of their own, named in the row labels below as 0 English, 1 French, 2
// German and 4 Dutch. Code 3 is left out because otherLanguagesAreEnglish expects it to give the
// English list.
const QList<int> kLanguages = {0, 1, 2, 4};

// The register number a reader takes from a row: the leading number of the
// text before the first " - ".
int RegisterOf(const QString &row)
{
    // section(" - ", 0, 0) returns everything before the first separator, or the whole row when
    // there is none, so a bare DCC row such as "28" still yields 28.
    const QString head = row.section(" - ", 0, 0);
    bool ok = false;
    // "05 - Maximum speed" gives head "05" and number 5. A head that does not parse gives -1,
    // which no expected list holds, so such a row makes the comparison in registerNumbers fail.
    const int number = head.toInt(&ok);
    return ok ? number : -1;
}

// Keeps row order and duplicates, so the result lines up one-to-one with the expected number
// lists.
QList<int> RegistersOf(const QStringList &rows)
{
    QList<int> numbers;
    for (const QString &row : rows)
        numbers << RegisterOf(row);
    return numbers;
}

// Inclusive at both ends: Range(67, 94) yields 28 numbers. When from is greater than to, the
// result is empty.
QList<int> Range(int from, int to)
{
    QList<int> numbers;
    for (int i = from; i <= to; ++i)
        numbers << i;
    return numbers;
}

} // namespace

// QtTest runs each slot that has a _data twin once for every row that the twin adds.
class TestRegisterCatalogue : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase before any data function, so InitSonderzeichen has run before
    // spotRows_data joins ckea, ckoe and ckae into its expected rows.
    void initTestCase() { Sonderzeichen::InitSonderzeichen(); }

    void registerNumbers_data();
    void registerNumbers();
    void rowFormat_data();
    void rowFormat();
    void spotRows_data();
    void spotRows();
    void speedTableRows_data();
    void speedTableRows();
    void noTypeIsFx();
    void otherLanguagesAreEnglish_data();
    void otherLanguagesAreEnglish();
};

// Adds one row per type and language, 5 types times 6 languages, 30 rows in all. Each type expects
// the same numbers in every language, so the register set must not depend on the language, even
// for the unknown codes 3 and 99.
void TestRegisterCatalogue::registerNumbers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("language");
    QTest::addColumn<QList<int>>("registers");

    // The expected register numbers for each type, in list order. All four lists are ascending.
    const QList<int> fx = {1, 3, 5, 8};
    const QList<int> m4 = {1, 2, 3, 4, 5, 8, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 73, 75, 76, 77, 78, 79};
    const QList<int> mld = {1,  2,  3,  4,  5,  8,  17, 18, 27, 29, 49, 50, 52, 53,
                            54, 55, 56, 57, 58, 63, 64, 73, 74, 75, 76, 77, 78, 79};
    // DCC has 14 listed registers followed by the 28 speed-table registers 67 to 94, which gives
    // 42.
    const QList<int> dcc = QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 19, 28, 29, 49} + Range(67, 94);
    // These size checks guard the hand-typed lists, so a number added or dropped by mistake fails
    // here instead of showing up as a confusing mismatch later.
    QCOMPARE(fx.size(), 4);
    QCOMPARE(m4.size(), 24);
    QCOMPARE(mld.size(), 28);
    QCOMPARE(dcc.size(), 42);

    // Type -1 expects the FX list, the same fallback that noTypeIsFx checks text by text.
    const QList<std::pair<int, QList<int>>> types = {{-1, fx}, {0, fx}, {1, m4}, {2, mld}, {3, dcc}};
    for (const int language : QList<int>{0, 1, 2, 3, 4, 99}) {
        for (const auto &[type, registers] : types)
            QTest::addRow("type %d, language %d", type, language) << type << language << registers;
    }
}

void TestRegisterCatalogue::registerNumbers()
{
    QFETCH(int, type);
    QFETCH(int, language);
    QFETCH(QList<int>, registers);

    const QStringList rows = RegVMenu(type, language);
    // The size is compared before the numbers, so a missing or extra row is reported as a count
    // difference before the element-wise comparison runs.
    QCOMPARE(rows.size(), registers.size());
    QCOMPARE(RegistersOf(rows), registers);
}

// 4 languages times types 0 to 3 gives 16 rows. Type -1 is left out because noTypeIsFx shows that
// it equals type 0.
void TestRegisterCatalogue::rowFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("language");
    for (const int language : kLanguages) {
        for (int type = 0; type <= 3; ++type)
            QTest::addRow("type %d, language %d", type, language) << type << language;
    }
}

void TestRegisterCatalogue::rowFormat()
{
    QFETCH(int, type);
    QFETCH(int, language);

    // The number must be exactly two digits, so register 5 has to appear as "05". The pattern is
    // static, so it is compiled once for all rows.
    static const QRegularExpression number("^[0-9]{2}$");
    for (const QString &row : RegVMenu(type, language)) {
        // When a row has no " - ", section returns the whole row, so the bare DCC rows must also
        // be exactly two digits.
        QVERIFY2(number.match(row.section(" - ", 0, 0)).hasMatch(), qPrintable(row));
        // Equality with the trimmed row rules out leading and trailing blanks, and the next check
        // rules out doubled blanks inside the row.
        QVERIFY2(row == row.trimmed(), qPrintable(row));
        QVERIFY2(!row.contains("  "), qPrintable(row));
        if (row.contains(" - ")) {
            // section(" - ", 1) is everything after the first separator, so "53 - Load control -
            // reference" keeps its inner separator. Only an empty description fails here.
            QVERIFY2(!row.section(" - ", 1).isEmpty(), qPrintable(row));
        } else {
            // Only three DCC registers come without a description.
            QCOMPARE(type, 3);
            QVERIFY2(row == "28" || row == "29" || row == "49", qPrintable(row));
        }
    }
}

// index is the zero-based position in the list, in the order registerNumbers_data gives. FX 05 is
// index 2 because FX lists 1, 3, 5, 8, and M4 57 is index 10 because M4 continues 53, 54, 55, 56,
// 57 from index 6.
void TestRegisterCatalogue::spotRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("row");

    // FX has its own texts for 01 (Dutch) and 03 (every language).
    QTest::newRow("FX 01 en") << 0 << 0 << 0 << QString("01 - Decoder address");
    QTest::newRow("FX 03 en") << 0 << 0 << 1 << QString("03 - Acceleration and deceleration rate");
    QTest::newRow("FX 05 en") << 0 << 0 << 2 << QString("05 - Maximum speed");
    QTest::newRow("FX 08 en") << 0 << 0 << 3 << QString("08 - Decoder-Reset to factory defaults");
    QTest::newRow("FX 03 fr") << 0 << 1 << 1
                              << "03 - Acc" + ckea + "l" + ckea + "ration de d" + ckea + "marrage et freinage";
    QTest::newRow("FX 03 de") << 0 << 2 << 1 << "03 - Anfahr- und Bremsverz" + ckoe + "gerung";
    QTest::newRow("FX 05 de") << 0 << 2 << 2 << "05 - H" + ckoe + "chstgeschwindigkeit";
    QTest::newRow("FX 01 nl") << 0 << 4 << 0 << QString("01 - Adres");
    QTest::newRow("FX 03 nl") << 0 << 4 << 1 << QString("03 - Optrek-/Afremvertraging");
    QTest::newRow("FX 08 nl") << 0 << 4 << 3 << QString("08 - Decoder resetten");

    QTest::newRow("M4 01 nl") << 1 << 4 << 0 << QString("01 - Adres (hoofadres)");
    QTest::newRow("M4 02 fr") << 1 << 1 << 1 << "02 - Voltage en d" + ckea + "marrer";
    QTest::newRow("M4 03 en") << 1 << 0 << 2 << QString("03 - Acceleration rate");
    QTest::newRow("M4 03 fr") << 1 << 1 << 2 << "03 - Acc" + ckea + "l" + ckea + "ration de d" + ckea + "marrage";
    QTest::newRow("M4 03 nl") << 1 << 4 << 2 << QString("03 - Optrekvertraging");
    QTest::newRow("M4 04 fr") << 1 << 1 << 3 << "04 - Intensit" + ckea + " du freinage";
    QTest::newRow("M4 08 fr") << 1 << 1 << 5 << QString("08 - Decoder-Reset");
    QTest::newRow("M4 53 en") << 1 << 0 << 6 << QString("53 - Load control - reference");
    QTest::newRow("M4 53 fr") << 1 << 1 << 6
                              << "53 - R" + ckea + "gulation moteur - r" + ckea + "f" + ckea + "rence";
    QTest::newRow("M4 57 de") << 1 << 2 << 10 << "57 - Ger" + ckae + "uschmodus 1";
    QTest::newRow("M4 59 en") << 1 << 0 << 12 << QString("59 - Running sound min.");
    QTest::newRow("M4 61 fr") << 1 << 1 << 14 << "61 - Intervalle al" + ckea + "atoire min.";
    QTest::newRow("M4 62 nl") << 1 << 4 << 15 << QString("62 - Random interval max.");
    QTest::newRow("M4 63 de") << 1 << 2 << 16 << "63 - Lautst" + ckae + "rke Fahrger" + ckae + "usch";
    QTest::newRow("M4 73 fr") << 1 << 1 << 18 << "73 - Enregistrer diff" + ckea + "rents " + ckea + "tats";
    QTest::newRow("M4 75 en") << 1 << 0 << 19 << QString("75 - 2nd address using Motorola-protocol");
    QTest::newRow("M4 77 de") << 1 << 2 << 21 << "77 - H" + ckoe + "chstgeschwindigkeit Analogbetrieb DC (2009+)";
    QTest::newRow("M4 79 en") << 1 << 0 << 23 << QString("79 - Maximum speed in analogue mode AC");
    QTest::newRow("M4 79 nl fixed") << 1 << 4 << 23 << QString("79 - Maximumsnelheid AC analoog");

    // In the mLD list, registers 17 and 18 come right after 8, at indexes 6 and 7.
    QTest::newRow("mLD 17 en") << 2 << 0 << 6 << QString("17 - 3rd address using Motorola-protocol");
    QTest::newRow("mLD 17 nl") << 2 << 4 << 6 << QString("17 - Adres 3 (Motorola)");
    QTest::newRow("mLD 18 nl as written") << 2 << 4 << 7 << QString("18 - Adres 4 (Motorola");
    QTest::newRow("mLD 29 de") << 2 << 2 << 9 << QString("29 - Konfiguration");
    QTest::newRow("mLD 49 fr") << 2 << 1 << 10 << "49 - Configuration " + ckea + "tendue";
    QTest::newRow("mLD 52 en") << 2 << 0 << 12 << QString("52 - Motor type");
    QTest::newRow("mLD 64 de") << 2 << 2 << 20 << "64 - Bremsger" + ckae + "usch-Schwelle";
    QTest::newRow("mLD 74 en") << 2 << 0 << 22 << QString("74 - Storage options 'direction of travel'");
    QTest::newRow("mLD 74 fr") << 2 << 1 << 22
                               << "74 - Enregistrer diff" + ckea + "rents " + ckea + "tats - sens de la marche";
    QTest::newRow("mLD 76 nl") << 2 << 4 << 24 << QString("76 - Startspanning DC analoog (2009+)");
    QTest::newRow("mLD 78 fr") << 2 << 1 << 26 << "78 - Voltage en d" + ckea + "marrer analogue AC";
    QTest::newRow("mLD 79 nl fixed") << 2 << 4 << 27 << QString("79 - Maximumsnelheid AC analoog");

    // DCC indexes run 0 to 7 for registers 1 to 8, then 8, 9 and 10 for 17, 18 and 19, then 11, 12
    // and 13 for the bare rows 28, 29 and 49.
    QTest::newRow("DCC 01 nl") << 3 << 4 << 0 << QString("01 - Adres (hoofadres)");
    QTest::newRow("DCC 06 de") << 3 << 2 << 5 << QString("06 - mittlere Geschwindigkeit");
    QTest::newRow("DCC 07 fr") << 3 << 1 << 6 << "07 - Num" + ckea + "ro de version";
    QTest::newRow("DCC 08 en") << 3 << 0 << 7 << QString("08 - Manufacturer ID");
    QTest::newRow("DCC 08 nl") << 3 << 4 << 7 << QString("08 - Fabrikant ID");
    QTest::newRow("DCC 17 en") << 3 << 0 << 8 << QString("17 - Long address");
    QTest::newRow("DCC 18 en") << 3 << 0 << 9 << QString("18 - Long address");
    QTest::newRow("DCC 17 de") << 3 << 2 << 8 << QString("17 - lange Adresse");
    QTest::newRow("DCC 18 fr") << 3 << 1 << 9 << QString("18 - Adresse longue");
    QTest::newRow("DCC 17 nl") << 3 << 4 << 8 << QString("17 - Uitgebreid adres, hoge byte");
    QTest::newRow("DCC 18 nl") << 3 << 4 << 9 << QString("18 - Uitgebreid adres, lage byte");
    QTest::newRow("DCC 19 fr") << 3 << 1 << 10 << "19 - Adresse du compos" + ckea;
    // The three bare DCC rows carry no text, so they must read the same in every language.
    for (const int language : kLanguages) {
        QTest::addRow("DCC 28 language %d", language) << 3 << language << 11 << QString("28");
        QTest::addRow("DCC 29 language %d", language) << 3 << language << 12 << QString("29");
        QTest::addRow("DCC 49 language %d", language) << 3 << language << 13 << QString("49");
    }
    // In the DCC list 73 to 79 are speed-table rows, not the fixed rows.
    QTest::newRow("DCC 73 en") << 3 << 0 << 20 << QString("73 - Speed table");
    // Register 79 sits at index 14 + (79 - 67) = 26.
    QTest::newRow("DCC 79 nl") << 3 << 4 << 26 << QString("79 - Snelheidstabel");
}

void TestRegisterCatalogue::spotRows()
{
    QFETCH(int, type);
    QFETCH(int, language);
    QFETCH(int, index);
    QFETCH(QString, row);

    const QStringList rows = RegVMenu(type, language);
    // Checking the bound first makes a short list fail with a message instead of reaching at()
    // with an index out of range.
    QVERIFY(index < rows.size());
    QCOMPARE(rows.at(index), row);
}

// Each suffix includes the " - " separator, so endsWith below matches whole descriptions only.
void TestRegisterCatalogue::speedTableRows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << 0 << QString(" - Speed table");
    QTest::newRow("French") << 1 << QString(" - Table de vitesse");
    QTest::newRow("German") << 2 << QString(" - Geschwindigkeitkennlinie");
    QTest::newRow("Dutch") << 4 << QString(" - Snelheidstabel");
}

void TestRegisterCatalogue::speedTableRows()
{
    QFETCH(int, language);
    QFETCH(QString, suffix);

    // Type 3 is the DCC list. Index 13 holds its last bare row, 49, and the speed-table rows start
    // at 14.
    const QStringList rows = RegVMenu(3, language);
    QCOMPARE(rows.at(13), QString("49"));
    QCOMPARE(rows.at(14), "67" + suffix);
    QCOMPARE(rows.last(), "94" + suffix);
    // Row i holds register 53 + i: index 14 gives 67, and the last index, 41, gives 94.
    for (int i = 14; i < rows.size(); ++i)
        QCOMPARE(rows.at(i), QString::number(53 + i) + suffix);

    // No other list carries a speed-table row.
    for (int type = 0; type <= 2; ++type) {
        for (const QString &row : RegVMenu(type, language))
            QVERIFY2(!row.endsWith(suffix), qPrintable(row));
    }
}

// For every language, type -1 must give the same list as type 0. The second comparison then fixes
// the English FX list word for word.
void TestRegisterCatalogue::noTypeIsFx()
{
    for (const int language : kLanguages)
        QCOMPARE(RegVMenu(-1, language), RegVMenu(0, language));
    QCOMPARE(RegVMenu(-1, 0), QStringList({"01 - Decoder address", "03 - Acceleration and deceleration rate",
                                           "05 - Maximum speed", "08 - Decoder-Reset to factory defaults"}));
}

// Language codes with no texts of their own: 3 falls between real codes, 99 is above them, and -1
// is negative.
void TestRegisterCatalogue::otherLanguagesAreEnglish_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("3") << 3;
    QTest::newRow("99") << 99;
    QTest::newRow("-1") << -1;
}

void TestRegisterCatalogue::otherLanguagesAreEnglish()
{
    QFETCH(int, language);
    // The loop includes type -1, so the type fallback and the language fallback are checked
    // together.
    for (int type = -1; type <= 3; ++type)
        QCOMPARE(RegVMenu(type, language), RegVMenu(type, 0));
    // ... and the four real languages differ from each other.
    for (int type = 0; type <= 3; ++type) {
        const QStringList english = RegVMenu(type, 0);
        QVERIFY(RegVMenu(type, 1) != english);
        QVERIFY(RegVMenu(type, 2) != english);
        QVERIFY(RegVMenu(type, 4) != english);
    }
}

KESTROW_TEST_APPLESS_MAIN(TestRegisterCatalogue)
#include "tst_registercatalogue.moc"
