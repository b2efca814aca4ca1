/*
 * Tests shell helpers, mostly pure functions driven by data tables: region-to-language and
 * locale-to-region mapping, baud-index translation, macOS sub-version decoding, the Val integer
 * parser, the separator split, the special-character strings, and WaitTicks timing.
 * translateBaudrate and subVersion create a fresh App instance before querying it.
 */
#include "framework/Ticks.h"
#include "framework/Val.h"
#include "shell/App.h"
#include "texts/Sonderzeichen.h"
#include "shell/SystemCountryDetect.h"

#include <QTest>
#include <QTimer>
#include "TestMain.h"

class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void regionLanguage_data();
    void regionLanguage();
    void localeRegion_data();
    void localeRegion();
    void translateBaudrate_data();
    void translateBaudrate();
    void subVersion_data();
    void subVersion();
    void val_data();
    void val();
    void textBeforeSeparator();
    void specialCharacters();
    void waitsLastTheirTicksAndLetEventsRun();
};

void TestShell::regionLanguage_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("startLanguage");
    // Each row is region, language, start language. Region numbers outside the table, such as 99
    // and -3, give language 0.
    const int rows[][3] = {{0, 0, 0},  {1, 1, 1},  {2, 0, 0},  {3, 2, 2},  {4, 3, 0},  {5, 4, 0},
                           {6, 1, 1},  {7, 5, 0},  {8, 6, 0},  {9, 7, 0},  {10, 8, 0}, {11, 1, 1},
                           {12, 9, 0}, {13, 0, 0}, {14, 11, 0}, {18, 1, 1}, {19, 2, 2}, {47, 7, 0},
                           {99, 0, 0}, {-3, 0, 0}};
    for (const auto &r : rows)
        QTest::addRow("region %d", r[0]) << r[0] << r[1] << r[2];
}

void TestShell::regionLanguage()
{
    QFETCH(int, region);
    QFETCH(int, language);
    QFETCH(int, startLanguage);
    const int got = SystemCountryDetect::LanguageOfRegion(region);
    QCOMPARE(got, language);
    // Only French and German survive into the start language.
    QCOMPARE((got == 1 || got == 2) ? got : 0, startLanguage);
}

void TestShell::localeRegion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");
    QTest::newRow("en_US") << "en_US" << 0;
    QTest::newRow("C") << "C" << 0;
    QTest::newRow("fr_FR") << "fr_FR" << 1;
    QTest::newRow("de_DE") << "de_DE" << 2;
    // de_AT gives 0 while de_DE gives 2, and nl_BE gives 0 while nl_NL gives 4. The region
    // decides, not the locale's language alone.
    QTest::newRow("de_AT") << "de_AT" << 0;
    QTest::newRow("nl_NL") << "nl_NL" << 4;
    QTest::newRow("fr_BE") << "fr_BE" << 1;
    QTest::newRow("nl_BE") << "nl_BE" << 0;
    QTest::newRow("fr_CA") << "fr_CA" << 1;
    QTest::newRow("en_CA") << "en_CA" << 0;
    QTest::newRow("fr_CH") << "fr_CH" << 1;
    QTest::newRow("de_CH") << "de_CH" << 2;
    QTest::newRow("it_CH") << "it_CH" << 0;
    QTest::newRow("it_IT") << "it_IT" << 3;
    QTest::newRow("ja_JP") << "ja_JP" << 11;
    QTest::newRow("fo_FO") << "fo_FO" << 7;
}

void TestShell::localeRegion()
{
    QFETCH(QString, locale);
    QFETCH(int, language);
    QCOMPARE(SystemCountryDetect::LanguageOfRegion(SystemCountryDetect::RegionOfLocale(QLocale(locale))), language);
}

// Indices 0–19 map to the speed list's rows (0 is 300, 19 is 1843200). 20 to 149 and negative
// values give -1. From 150 on, the value is passed through as a speed.
void TestShell::translateBaudrate_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("speed");
    QTest::newRow("0") << 0 << 300;
    QTest::newRow("4") << 4 << 2400;
    QTest::newRow("13") << 13 << 57600;
    QTest::newRow("17") << 17 << 500000;
    QTest::newRow("19") << 19 << 1843200;
    QTest::newRow("20") << 20 << -1;
    QTest::newRow("149") << 149 << -1;
    QTest::newRow("150") << 150 << 150;
    QTest::newRow("9600") << 9600 << 9600;
    QTest::newRow("-1") << -1 << -1;
}

void TestShell::translateBaudrate()
{
    QFETCH(int, index);
    QFETCH(int, speed);
    App::_NewAppInstance();
    QCOMPARE(App::instance()->gmTranslateBaudrate(index), speed);
}

void TestShell::subVersion_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("minor");
    // The answer packs the version in hex digits. For example, 0x104B is 10.4.11 (digits 1 and 0,
    // then 4, then B = 11), and the minor returned is 4. 9.2.2 is not a 10.x version, so it gives
    // -1.
    QTest::newRow("10.4.11") << true << 0x104B << 4;
    QTest::newRow("10.3.9") << true << 0x1039 << 3;
    QTest::newRow("10.5") << true << 0x1050 << 5;
    // A failed query gives 0.
    QTest::newRow("failed") << false << 0 << 0;
    QTest::newRow("9.2.2") << true << 0x922 << -1;
}

void TestShell::subVersion()
{
    QFETCH(bool, ok);
    QFETCH(int, answer);
    QFETCH(int, minor);
    QCOMPARE(MacOSXSubVersionOf(ok, answer), minor);
    // This platform offers the higher speeds.
    App::_NewAppInstance();
    QVERIFY(App::instance()->GetMacOSXSubVersion() >= 4);
}

void TestShell::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // Per these rows, Val skips leading blanks, takes an optional sign and digits, and stops at
    // the first other character. No digits give 0, and values beyond qint32 are clamped to its
    // limits.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("leading zero") << "08" << 8;
    QTest::newRow("blanks") << "  17x" << 17;
    QTest::newRow("sign") << "-5" << -5;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("fraction") << "3.7" << 3;
    QTest::newRow("row") << "01 - Decoder address" << 1;
    QTest::newRow("too big") << "99999999999" << std::numeric_limits<qint32>::max();
    QTest::newRow("too small") << "-99999999999" << std::numeric_limits<qint32>::min();
    QTest::newRow("int max") << "2147483647" << 2147483647;
    QTest::newRow("lone sign") << "-" << 0;
}

void TestShell::val()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(framework::Val(text), value);
}

void TestShell::textBeforeSeparator()
{
    // Gives the text before " - ", or the whole text when there is no separator.
    QCOMPARE(framework::TextBeforeSeparator(QStringLiteral("53 - Load control - reference")), QStringLiteral("53"));
    QCOMPARE(framework::TextBeforeSeparator(QStringLiteral("28")), QStringLiteral("28"));
    QCOMPARE(framework::TextBeforeSeparator(QStringLiteral("0 - amnesia")), QStringLiteral("0"));
}

void TestShell::specialCharacters()
{
    // The strings stay empty until InitSonderzeichen runs.
    QVERIFY(ckea.isEmpty());
    Sonderzeichen::InitSonderzeichen();
    QCOMPARE(ckea, QString::fromUtf8("é"));
    QCOMPARE(ckae, QString::fromUtf8("ä"));
    QCOMPARE(csz, QString::fromUtf8("ß"));
    QCOMPARE(cGAg + QStringLiteral(" propos..."), QString::fromUtf8("À propos..."));
    QCOMPARE(cCmdSign, QString(QChar(0x2318)));
    QCOMPARE(cCheckMark, QString(QChar(0x221A)));
    QCOMPARE(cRegistered, QString(QChar(0x00AE)));
    QCOMPARE(cGAligE, QString(QChar(0x00C6)));
    QCOMPARE(cAppleSign, QString(QChar(0xF8FF)));
    QCOMPARE(cCR, QString(QChar(13)));
    // Each triangle string is a single character.
    for (const QString *t : {&cTriangleEmptyLeft, &cTriangleFilledLeft, &cTriangleEmptyRight, &cTriangleFilledRight})
        QCOMPARE(t->size(), 1);
    QCOMPARE(cTriangleFilledRight, QString(QChar(0x25B6)));
}

void TestShell::waitsLastTheirTicksAndLetEventsRun()
{
    bool ran = false;
    // A zero-delay timer fires inside WaitTicks(0), so even a zero wait processes pending events.
    QTimer::singleShot(0, this, [&] { ran = true; });
    framework::WaitTicks(0);
    QVERIFY(ran);

    const qint64 start = framework::MonotonicNanoseconds();
    const qint32 startTicks = framework::Ticks();
    framework::WaitTicks(10);
    const qint64 elapsed = framework::MonotonicNanoseconds() - start;
    QVERIFY(framework::Ticks() - startTicks >= 10);
    // A tick is 1/60 s, so 10 ticks take at least 10 × 10^9 / 60 ≈ 166,666,666 ns.
    QVERIFY(elapsed >= 10 * 1000000000LL / 60);
}

KESTROW_TEST_MAIN(TestShell)
#include "tst_shell.moc"
