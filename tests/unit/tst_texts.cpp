/*
 * Checks the fixed user-visible texts of the texts library against strings written out in full,
 * with one Qt Test data row per language and text. Languages are passed as int codes: the rows
 * name 0 English, 1 French, 2 German and 4 Dutch, and codes such as 3 or 99 are expected to give
 * English texts. Each test function pairs with a _data function that fills its table, and Qt Test
 * runs the test once per row of that table. Window texts are reached by field name through
 * TextFields and TextField; the other texts each come from one free function.
 */
#include <QtTest>

#include "texts/Sonderzeichen.h"
#include "texts/ShellTexts.h"
#include "texts/StepMessages.h"
#include "texts/WindowLanguage.h"
#include "TestMain.h"

using namespace texts;

namespace {

// The window texts of a language code, written out here as the window is expected to choose them.
WindowTexts ExpectedWindowTexts(int language)
{
    // Codes 1, 2 and 4 pick French, German and Dutch, and every other code, including 3, 99 and
    // negatives, falls to English. windowTextsComplete, windowSerialLabels and windowGeometry take
    // their texts from here, so they test the four constructors directly, not WindowTextsFor,
    // which only windowTexts calls.
    switch (language) {
    case 1:
        return WindowTextsFrench();
    case 2:
        return WindowTextsGerman();
    case 4:
        return WindowTextsDutch();
    default:
        return WindowTextsEnglish();
    }
}

// Pairs each text field of WindowTexts with the name that the windowTexts rows use in their field
// column: 19 entries, with the int geometry fields left out. A text field added to WindowTexts is
// only checked by windowTextsComplete once it is listed here too.
QList<std::pair<const char *, QString>> TextFields(const WindowTexts &t)
{
    return {{"title", t.title},
            {"baud", t.baud},
            {"data", t.data},
            {"parity", t.parity},
            {"stopp", t.stopp},
            {"ctsOn", t.ctsOn},
            {"doBreak", t.doBreak},
            {"device", t.device},
            {"port", t.port},
            {"value", t.value},
            {"translateZero", t.translateZero},
            {"ibPrecheck", t.ibPrecheck},
            {"ibOverride", t.ibOverride},
            {"apply", t.apply},
            {"resetPort", t.resetPort},
            {"gfpCaption", t.gfpCaption},
            {"gfpHelpTag", t.gfpHelpTag},
            {"listHeading", t.listHeading},
            {"valueColumn", t.valueColumn}};
}

// Finds the field by a linear search over TextFields, comparing the QByteArray with the C string
// by content. An unknown name, such as a misspelt field column in a data row, ends in qFatal,
// which does not return, so the whole test program stops instead of one row failing; that is also
// why no return follows the loop.
QString TextField(const WindowTexts &t, const QByteArray &name)
{
    for (const auto &[fieldName, text] : TextFields(t)) {
        if (name == fieldName)
            return text;
    }
    qFatal("unknown field %s", name.constData());
}

} // namespace

// Qt Test runs the private slots as test functions in declaration order; a slot ending in _data is
// not run as a test but fills the table for the slot of the same name.
class TestTexts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before every other function, the _data functions included, so the
    // data rows below read the Sonderzeichen values such as ckea only after InitSonderzeichen has
    // run.
    void initTestCase() { Sonderzeichen::InitSonderzeichen(); }

    void windowTexts_data();
    void windowTexts();
    void windowTextsComplete_data();
    void windowTextsComplete();
    void windowSerialLabels_data();
    void windowSerialLabels();
    void windowGeometry_data();
    void windowGeometry();
    void dccDependedTexts_data();
    void dccDependedTexts();

    void stepMessages_data();
    void stepMessages();
    void stepWithoutMessage_data();
    void stepWithoutMessage();

    void menuTexts_data();
    void menuTexts();
    void questionCaptions_data();
    void questionCaptions();
    void portListTexts_data();
    void portListTexts();
    void portCheckMessage_data();
    void portCheckMessage();
    void resetQuestion_data();
    void resetQuestion();
    void intelliboxQuestion_data();
    void intelliboxQuestion();
    void ccSchnitte2Question_data();
    void ccSchnitte2Question();
};

void TestTexts::windowTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");

    // Row names follow "<language> <field>". Not every field is checked for every language here;
    // the others are covered only by windowTextsComplete's checks that the text is written and
    // trimmed.
    QTest::newRow("en title") << 0 << QByteArray("title") << QString("Programming of FX- and +fx/M4-Decoders");
    // The French title is built from pieces with ckea and ckeg between them, so a wrong special
    // character fails the row just as a wrong word does.
    QTest::newRow("fr title") << 1 << QByteArray("title")
                              << "R" + ckea + "glage des param" + ckeg + "tres du FX- et +fx/M4-D" + ckea + "codeurs";
    QTest::newRow("de title") << 2 << QByteArray("title") << QString("Programmierung von FX- und +fx/M4-Decodern");
    QTest::newRow("nl title") << 4 << QByteArray("title") << QString("Programmering van FX- en +fx/M4-Decoders");

    // Only English writes the dot after "via".
    QTest::newRow("en doBreak") << 0 << QByteArray("doBreak") << QString("Init via. 'Break'");
    QTest::newRow("fr doBreak") << 1 << QByteArray("doBreak") << QString("Init. via 'Break'");
    QTest::newRow("de doBreak") << 2 << QByteArray("doBreak") << QString("Init. via 'Break'");
    QTest::newRow("nl doBreak") << 4 << QByteArray("doBreak") << QString("Init. via 'Break'");

    // ctsOn is checked only for English and Dutch, and value only for French.
    QTest::newRow("en ctsOn") << 0 << QByteArray("ctsOn") << QString("CTS flow control");
    QTest::newRow("nl ctsOn") << 4 << QByteArray("ctsOn") << QString("CTS Controle");
    QTest::newRow("en device") << 0 << QByteArray("device") << QString("Digital controlling unit:");
    QTest::newRow("fr device") << 1 << QByteArray("device") << QString("Digital 'Central Unit':");
    QTest::newRow("de device") << 2 << QByteArray("device") << QString("Digital-Zentrale:");
    QTest::newRow("nl device") << 4 << QByteArray("device") << QString("Bedieningsapparaat:");
    QTest::newRow("en port") << 0 << QByteArray("port") << QString("Serial port:");
    QTest::newRow("fr port") << 1 << QByteArray("port") << "Interface s" + ckea + "rie:";
    QTest::newRow("de port") << 2 << QByteArray("port") << QString("Serielle Schnittstelle:");
    QTest::newRow("nl port") << 4 << QByteArray("port") << QString("Seriele interface:");
    QTest::newRow("fr value") << 1 << QByteArray("value") << QString("Valeur:");
    QTest::newRow("en translateZero") << 0 << QByteArray("translateZero")
                                      << QString("translate value '0' automatically into '80'");
    // The German text starts with ckue, so the concatenation begins with it rather than with a
    // literal.
    QTest::newRow("de translateZero") << 2 << QByteArray("translateZero")
                                      << ckue + "bersetze den Wert '0' automatisch in '80'";
    QTest::newRow("en ibPrecheck") << 0 << QByteArray("ibPrecheck")
                                   << QString("Include checking of IB's Special Options 25 and 907");
    QTest::newRow("fr ibOverride") << 1 << QByteArray("ibOverride") << QString("avec justage du SO25 et SO907 d'IB");
    QTest::newRow("nl ibOverride") << 4 << QByteArray("ibOverride")
                                   << QString("Eerst uit te schakelen de IB speciale opties 25 aan 907");
    QTest::newRow("en apply") << 0 << QByteArray("apply") << QString("Set");
    QTest::newRow("fr apply") << 1 << QByteArray("apply") << "R" + ckea + "glage";
    QTest::newRow("de resetPort") << 2 << QByteArray("resetPort") << QString("Initialisieren");
    QTest::newRow("en resetPort") << 0 << QByteArray("resetPort") << QString("Init Port");
    QTest::newRow("en gfpCaption") << 0 << QByteArray("gfpCaption") << QString("GFP protocols");
    QTest::newRow("fr gfpHelpTag") << 1 << QByteArray("gfpHelpTag")
                                   << "d" + ckea + "finir les protocoles qui g" + ckea + "n" + ckeg
                                          + "re la GFP de GleisBox-2 connect" + ckea + "s";
    QTest::newRow("de gfpHelpTag") << 2 << QByteArray("gfpHelpTag")
                                   << QString("die Protokolle festlegen, die der GFP der angeschlossenen GleisBox-2 erzeugt");
    QTest::newRow("fr listHeading") << 1 << QByteArray("listHeading") << "R" + ckea + "glage fait:";
    QTest::newRow("nl listHeading") << 4 << QByteArray("listHeading") << QString("Waarden die al zijn ingesteld:");
    QTest::newRow("en valueColumn") << 0 << QByteArray("valueColumn") << QString("Value");
    QTest::newRow("fr valueColumn") << 1 << QByteArray("valueColumn") << QString("Valeur");
    QTest::newRow("de valueColumn") << 2 << QByteArray("valueColumn") << QString("Wert");
    QTest::newRow("nl valueColumn") << 4 << QByteArray("valueColumn") << QString("Waarde");
}

void TestTexts::windowTexts()
{
    QFETCH(int, language);
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    // Looks the field up by name in the texts that WindowTextsFor returns, so this is the one
    // window test that goes through the library's own choice of language.
    QCOMPARE(TextField(texts::WindowTextsFor(language), field), text);
}

void TestTexts::windowTextsComplete_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("French") << 1;
    QTest::newRow("German") << 2;
    QTest::newRow("Dutch") << 4;
}

void TestTexts::windowTextsComplete()
{
    QFETCH(int, language);
    // Every text is written, and none carries stray blanks.
    for (const auto &[name, text] : TextFields(ExpectedWindowTexts(language))) {
        // The field name is the failure message, so a failing row tells which of the 19 texts is
        // empty.
        QVERIFY2(!text.isEmpty(), name);
        // trimmed() drops leading and trailing whitespace, so the first half fails on " Set" or
        // "Set "; the second half fails on a double blank inside a text, such as "Init  Port".
        QVERIFY2(text == text.trimmed() && !text.contains("  "), name);
    }
}

void TestTexts::windowSerialLabels_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("stopp");
    // Baud is "Baud:" in every language, so the test checks it once rather than giving it a
    // column. The French rows expect the same English labels, and Dutch shares only "Stopp:" with
    // German.
    QTest::newRow("English") << 0 << QString("Data:") << QString("Parity:") << QString("Stop:");
    QTest::newRow("French") << 1 << QString("Data:") << QString("Parity:") << QString("Stop:");
    QTest::newRow("German") << 2 << QString("Daten:") << "Parit" + ckae + "t:" << QString("Stopp:");
    QTest::newRow("Dutch") << 4 << QString("Data:") << QString("Parity:") << QString("Stopp:");
}

void TestTexts::windowSerialLabels()
{
    QFETCH(int, language);
    QFETCH(QString, data);
    QFETCH(QString, parity);
    QFETCH(QString, stopp);

    const WindowTexts t = ExpectedWindowTexts(language);
    QCOMPARE(t.baud, QString("Baud:"));
    QCOMPARE(t.data, data);
    QCOMPARE(t.parity, parity);
    QCOMPARE(t.stopp, stopp);
}

void TestTexts::windowGeometry_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("deviceHeight");
    QTest::addColumn<int>("deviceTop");
    QTest::addColumn<int>("portHeight");
    QTest::addColumn<int>("portTop");
    // The device label takes two lines in English and French, the port label in German and Dutch.
    QTest::newRow("English") << 0 << 40 << 4 << 20 << 55;
    QTest::newRow("French") << 1 << 40 << 4 << 20 << 55;
    QTest::newRow("German") << 2 << 20 << 11 << 40 << 48;
    QTest::newRow("Dutch") << 4 << 20 << 11 << 40 << 48;
}

void TestTexts::windowGeometry()
{
    QFETCH(int, language);
    QFETCH(int, deviceHeight);
    QFETCH(int, deviceTop);
    QFETCH(int, portHeight);
    QFETCH(int, portTop);

    const WindowTexts t = ExpectedWindowTexts(language);
    QCOMPARE(t.deviceHeight, deviceHeight);
    QCOMPARE(t.deviceTop, deviceTop);
    QCOMPARE(t.portHeight, portHeight);
    QCOMPARE(t.portTop, portTop);
}

void TestTexts::dccDependedTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<QString>("regV");
    QTest::addColumn<QString>("mm2Addr");
    QTest::addColumn<QString>("regColumn");

    // Codes 0, 3 and 99 expect the English "addr." spelling, and 1, 2 and 4 expect "Adr."; regV
    // and regColumn change only with dcc, never with the language. Each code gives two rows, named
    // for example "language 3, DCC" and "language 3, no DCC".
    for (const int language : QList<int>{0, 3, 99}) {
        QTest::addRow("language %d, DCC", language)
            << language << true << QString("CV:") << QString("DCC-addr.:") << QString("CV");
        QTest::addRow("language %d, no DCC", language)
            << language << false << QString("RegV:") << QString("MM2-addr.:") << QString("RegV");
    }
    for (const int language : QList<int>{1, 2, 4}) {
        QTest::addRow("language %d, DCC", language)
            << language << true << QString("CV:") << QString("DCC-Adr.:") << QString("CV");
        QTest::addRow("language %d, no DCC", language)
            << language << false << QString("RegV:") << QString("MM2-Adr.:") << QString("RegV");
    }
}

void TestTexts::dccDependedTexts()
{
    QFETCH(int, language);
    QFETCH(bool, dcc);
    QFETCH(QString, regV);
    QFETCH(QString, mm2Addr);
    QFETCH(QString, regColumn);

    // The dcc flag swaps the register wording to CV and the MM2 address label to a DCC one, so
    // both values of the flag are tried for each language.
    const DccDependedTexts t = DccDependedTextsFor(language, dcc);
    QCOMPARE(t.regV, regV);
    QCOMPARE(t.mm2Addr, mm2Addr);
    QCOMPARE(t.regColumn, regColumn);
}

void TestTexts::stepMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Step codes are sparse: 7 to 9, 17 and 21 to 40 have no message and are checked by
    // stepWithoutMessage. The texts for 13 and 15 differ from IntelliboxQuestion's 13 and 15 ("set
    // manually" against "set the IB manually", and no "only"), so the two sets of texts must be
    // kept apart.
    const QList<std::pair<int, const char *>> messages = {
        {0, "Please reset the mrkl6021 by pressing GO and STOP simultaneously for several seconds..."},
        {1, "Sending STOP command..."},
        {2, "Sending TURN command for Addr=80..."},
        {3, "Sending GO command..."},
        {4, "Sending RegV number..."},
        {5, "Sending new value for RegV..."},
        {6, "Terminate decoder programming by sending STOP and GO command..."},
        {10, "Sending IB cold-start command..."},
        {11, "Overriding Special option 907 by sending ID1 command..."},
        {12, "Overriding Special option 25 by sending NR1 command..."},
        {13, "You must set manually: Special option 25 = 0 and Special option 907 = 1..."},
        {14, "Please set manually the loco-protocol to 'Motorola old' for addr = 80..."},
        {15, "Please place the loco which you want to program onto the separate programming track (PT) connected "
             "to the Intellibox..."},
        {16, "Sending PT 'on' command..."},
        {18, "Sending PT 'off' command..."},
        {19, "Please place only the loco which you want to program onto the tracks connected to the "
             "CC-Schnitte-2..."},
        {20, "Sending GFP-protocol selection to the CC-Schnitte-2..."},
        {41, "Sending F0 'on' command..."},
        {42, "Sending F0 'off' command..."},
    };
    // Guards the list itself: an entry dropped or added by mistake changes the count and fails the
    // data function before any row of stepMessages runs.
    QCOMPARE(messages.size(), 19);
    for (const auto &[code, message] : messages)
        QTest::addRow("code %d", code) << code << QString(message);
}

void TestTexts::stepMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    // InfoTextStepMessage takes no language, so these messages are checked in English only.
    QCOMPARE(InfoTextStepMessage(code), message);
}

void TestTexts::stepWithoutMessage_data()
{
    QTest::addColumn<int>("code");
    // The codes sit just beside those that have messages (-1, the gaps 7 to 9, 17, 21 to 40, and
    // 43), plus far-off values such as 100 and the smallest int, so both the gaps and the ends of
    // the range are tried.
    for (const int code : QList<int>{-1, 7, 8, 9, 17, 21, 30, 40, 43, 100, std::numeric_limits<int>::min()})
        QTest::addRow("code %d", code) << code;
}

void TestTexts::stepWithoutMessage()
{
    QFETCH(int, code);
    // isNull, not isEmpty: a code without a message must give a default-constructed QString, and
    // an empty string literal would fail here.
    QVERIFY(InfoTextStepMessage(code).isNull());
}

void TestTexts::menuTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");

    // The nine texts are listed in the order in which menuTexts gathers the MenuTexts fields, from
    // fileMenu to helpMenuDCCCV29; codes 3 and 99 reuse this list.
    const QStringList english = {"Decoders", "Close", "Programming...", "About...", "Set language", "Help",
                                 "Hints...", "DCC: long address...", "DCC: CV #29..."};
    QTest::newRow("English") << 0 << english;
    QTest::newRow("French") << 1
                            << QStringList{"D" + ckea + "codeurs", "Fermer", "R" + ckea + "glage...",
                                           cGAg + " propos...", "Language", "Aide", "Indication...",
                                           "DCC: adresse longue...", "DCC: CV #29..."};
    QTest::newRow("German") << 2
                            << QStringList{"Decoder", "Schlie" + csz + "en", "Programmierung...", cGUe + "ber...",
                                           "Sprache einstellen", "Hilfe", "Tipps...", "DCC: lange Adresse...",
                                           "DCC: CV #29..."};
    QTest::newRow("Dutch") << 4
                           << QStringList{"Decoder", "Sluit", "Programmering...", "Over...", "Selecteer taal", "Hulp",
                                          "Tips...", "DCC: lange adres...", "DCC: CV #29..."};
    QTest::newRow("3 is English") << 3 << english;
    QTest::newRow("99 is English") << 99 << english;
}

void TestTexts::menuTexts()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);

    const MenuTexts m = MenuTextsFor(language);
    // The fields are gathered into one list in a fixed order, so one QCOMPARE covers all nine and
    // a failure shows the index at which the lists differ.
    QCOMPARE(QStringList({m.fileMenu, m.fileMenuClose, m.fileMenuMFX, m.aboutMenuItem, m.menuItemLanguageSet,
                          m.helpMenu, m.helpMenuTipps, m.helpMenuDCCLongAdr, m.helpMenuDCCCV29}),
             texts);
}

void TestTexts::questionCaptions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("okay");
    // Dutch (4) and 99 expect the English captions here, unlike the window texts, where 4 has its
    // own Dutch texts.
    QTest::newRow("English") << 0 << QString("Cancel") << QString("Continue");
    QTest::newRow("French") << 1 << QString("Abort") << QString("Continuer");
    QTest::newRow("German") << 2 << QString("Abbruch") << QString("Weiter");
    QTest::newRow("Dutch gets English") << 4 << QString("Cancel") << QString("Continue");
    QTest::newRow("99 is English") << 99 << QString("Cancel") << QString("Continue");
}

void TestTexts::questionCaptions()
{
    QFETCH(int, language);
    QFETCH(QString, cancel);
    QFETCH(QString, okay);

    const QuestionCaptions c = QuestionCaptionsFor(language);
    QCOMPARE(c.cancel, cancel);
    QCOMPARE(c.okay, okay);
}

void TestTexts::portListTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("noPort");
    QTest::newRow("English") << 0 << QString("select a serial port") << QString("no serial port found");
    // The French prompt and no-port text carry ckea inside the words; Dutch has its own texts
    // here, and 3 falls back to English.
    QTest::newRow("French") << 1 << "selectioner d'interface s" + ckea + "rie"
                            << "acun interface s" + ckea + "rie n'a trouv" + ckea;
    QTest::newRow("German") << 2 << "w" + ckae + "hle serielle Schnittstelle"
                            << QString("keine serielle Schnittstelle gefunden");
    QTest::newRow("Dutch") << 4 << QString("selecteer de seriele poort") << QString("geen seriele poort gevonden");
    QTest::newRow("3 is English") << 3 << QString("select a serial port") << QString("no serial port found");
}

void TestTexts::portListTexts()
{
    QFETCH(int, language);
    QFETCH(QString, prompt);
    QFETCH(QString, noPort);
    QCOMPARE(SelectSerialPortText(language), prompt);
    QCOMPARE(NoSerialPortFoundText(language), noPort);
}

void TestTexts::portCheckMessage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("notWorking");
    QTest::newRow("English") << 0 << QString("Port is working.") << QString("Warning: Port is not working.");
    QTest::newRow("French") << 1 << "L'interface est op" + ckea + "rationelle."
                            << "Attention: L'interface n'est pas op" + ckea + "rationelle.";
    QTest::newRow("German") << 2 << QString("Schnittstelle ist einsatzbereit.")
                            << QString("Warnung: Schnittstelle ist nicht einsatzbereit.");
    QTest::newRow("Dutch gets English") << 4 << QString("Port is working.")
                                        << QString("Warning: Port is not working.");
}

void TestTexts::portCheckMessage()
{
    QFETCH(int, language);
    QFETCH(QString, working);
    QFETCH(QString, notWorking);
    // The bool picks the message: true gives the working text and false the warning. Both are
    // checked in each row.
    QCOMPARE(PortCheckMessage(language, true), working);
    QCOMPARE(PortCheckMessage(language, false), notWorking);
}

void TestTexts::resetQuestion_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("question");

    const QString english("Please reset the mrkl6021 by pressing GO and STOP simultaneously for several seconds "
                          "until '99' blinks in the display.");
    QTest::newRow("English") << 0 << english;
    QTest::newRow("French") << 1
                            << "Pressez simultan" + ckea + "ment les touches GO et STOP jusqu'" + ckag
                                   + " ce que le num" + ckea + "ro '99' clignote sur l'" + ckea + "cran.";
    QTest::newRow("German") << 2
                            << "Bitte die Mrkl6021 zur" + ckue + "cksetzen durch gleichzeitiges Dr" + ckue
                                   + "cken der GO und STOP Tasten, bis '99' in der Anzeige aufblinkt.";
    // Dutch gets the English question here as well, though it has its own window and menu texts.
    QTest::newRow("Dutch gets English") << 4 << english;
}

void TestTexts::resetQuestion()
{
    QFETCH(int, language);
    QFETCH(QString, question);
    QCOMPARE(ResetQuestion6021(language), question);
}

// The accented letters are written out here (UTF-8), so a wrong special
// character in the texts shows as well as a wrong word.
void TestTexts::intelliboxQuestion_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("text");

    // The English texts are named once because the Dutch rows and language 99 expect exactly them.
    const QString english13("You must set the IB manually: Special option 25 = 0 and Special option 907 = 1...");
    const QString english14("Please set manually the loco-protocol to 'Motorola old' for addr = 80...");
    const QString english15("Please place only the loco which you want to program onto the separate programming "
                            "track (PT) connected to the Intellibox...");
    // Rows read language, question number, text; only question numbers 13 to 15 have a text.
    QTest::newRow("English 13") << 0 << 13 << english13;
    QTest::newRow("English 14") << 0 << 14 << english14;
    QTest::newRow("English 15") << 0 << 15 << english15;
    QTest::newRow("French 13, no accent in speciales")
        << 1 << 13 << QString("S.v.p. ajustez sur l'IB les Options speciales: SO 25 = 0 et SO 907 = 1...");
    QTest::newRow("French 14") << 1 << 14
                               << QString("S.v.p. ajustez sur l'IB pour la loco avec l'adresse 80 le protocole "
                                          "'Motorola vieux' ('Motorola old')...");
    // Rows with accented letters typed into the source go through QString::fromUtf8, which decodes
    // them as UTF-8; rows in plain ASCII use QString.
    QTest::newRow("French 15") << 1 << 15
                               << QString::fromUtf8("S.v.p. mettrez seulement la loco à modifier sur la voie de "
                                                    "réglage (PT) d'Intellibox...");
    QTest::newRow("German 13") << 2 << 13
                               << QString("Bitte stellen Sie die Sonderoptionen an der IB ein: SO 25 = 0 und "
                                          "SO 907 = 1...");
    QTest::newRow("German 14") << 2 << 14
                               << QString::fromUtf8("Bitte stellen Sie an der IB von Hand für die Adresse 80 das "
                                                    "Lokprotokoll 'Motorola alt' ein...");
    QTest::newRow("German 15") << 2 << 15
                               << QString("Bitte setzen Sie nur die zu programmierende Lokomotive auf das separate "
                                          "Programmiergleis (PT) der Intellibox...");
    QTest::newRow("Dutch 13 gets English") << 4 << 13 << english13;
    QTest::newRow("Dutch 14 gets English") << 4 << 14 << english14;
    QTest::newRow("Dutch 15 gets English") << 4 << 15 << english15;
    QTest::newRow("99 15 is English") << 99 << 15 << english15;
    // The numbers next to 13 to 15 (12 and 16), plus 19, 0 and -1, expect no text. Comparing
    // against QString() passes for a null or an empty result alike, since QString treats the two
    // as equal, unlike the isNull check in stepWithoutMessage.
    for (const int question : QList<int>{-1, 0, 12, 16, 19})
        QTest::addRow("English, question %d has no text", question) << 0 << question << QString();
    // The French and German rows check that a missing text does not depend on the language.
    QTest::newRow("French, question 12 has no text") << 1 << 12 << QString();
    QTest::newRow("German, question 16 has no text") << 2 << 16 << QString();
}

void TestTexts::intelliboxQuestion()
{
    QFETCH(int, language);
    QFETCH(int, question);
    QFETCH(QString, text);
    // The language and the question number together pick the text; an unknown language takes the
    // English text of the same number, as the row for 99 shows.
    QCOMPARE(IntelliboxQuestion(language, question), text);
}

void TestTexts::ccSchnitte2Question_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");

    const QString english("Please place only the loco which you want to program onto the tracks connected to the "
                          "CC-Schnitte-2...");
    // Only one question exists here, so the function takes just the language; Dutch and code 3 get
    // the English text.
    QTest::newRow("English") << 0 << english;
    QTest::newRow("French") << 1
                            << QString::fromUtf8("S.v.p. mettrez seulement la loco à modifier sur la voie du "
                                                 "CC-Schnitte-2...");
    QTest::newRow("German") << 2
                            << QString("Bitte setzen Sie nur die zu programmierende Lokomotive auf die Gleise der "
                                       "CC-Schnitte-2...");
    QTest::newRow("Dutch gets English") << 4 << english;
    QTest::newRow("3 is English") << 3 << english;
}

void TestTexts::ccSchnitte2Question()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QCOMPARE(CCSchnitte2Question(language), text);
}

KESTROW_TEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
