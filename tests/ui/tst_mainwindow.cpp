/*
 * Drives the program's main window, WindowMFX, through its real widgets and checks what each
 * control shows: the start state per language, control geometry, labels that move or change with
 * the language, the register list per decoder type, the colours the result list paints, the tab
 * order, and what a refused Set leaves behind. Most tests call reopen, which closes any open
 * window and sets App's gLanguage before WindowMFX::instance builds a new one, so each of them
 * starts from a freshly built window. The tests share one App; gLanguage and the open window carry
 * over from one test to the next, and geometryInWindowCoordinates uses whichever window is open.
 */
#include "KestrowTest.h"

#include "links/SerialPorts.h"
#include "mainwindow/ProgressWheel.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QScrollBar>
#include "TestMain.h"

// Qt Test fixture: each private slot is a test function, and each *_data slot supplies the rows
// its same-named test runs once for.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startState_data();
    void startState();
    void geometryInWindowCoordinates_data();
    void geometryInWindowCoordinates();
    void labelsPerLanguage_data();
    void labelsPerLanguage();
    void registerListFollowsLanguageAndType();
    void dccTexts();
    void reopenedWindowStartsFresh();
    void resultRowColours();
    void resultColumnsAndGridLine();
    void tabOrderFollowsTheForm();
    void refusedSetLeavesTheAddressFieldEmpty_data();
    void refusedSetLeavesTheAddressFieldEmpty();
};

namespace {
// Returns a freshly built window in the given language. The language is set before instance()
// because the new window takes its texts from it: reopen(2) yields German register rows in
// registerListFollowsLanguageAndType.
WindowMFX *reopen(int language)
{
    // After close() the old window is gone, and tst_menus checks that existing() then returns
    // null, so the instance() call below builds a new window rather than returning the old one
    // with its edits.
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    App::instance()->gLanguage = language;
    return WindowMFX::instance();
}
} // namespace

// Runs once before the first test; every test below uses App::instance() and WindowMFX, so the
// program is started here once for the whole fixture.
void TestMainWindow::initTestCase()
{
    kestrowtest::startProgram(0);
}

// Language codes as App::gLanguage takes them; the row names give the language, and the codes skip
// 3.
void TestMainWindow::startState_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("French") << 1;
    QTest::newRow("German") << 2;
    QTest::newRow("Dutch") << 4;
}

// Checks a window built from scratch before any input, in each language; the checked values are
// the same for all four languages.
void TestMainWindow::startState()
{
    QFETCH(int, language);
    WindowMFX *w = reopen(language);
    QVERIFY(!w->ui.PushButtonApply->isEnabled());
    QVERIFY(!w->ui.PushButtonResetPort->isEnabled());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!w->ui.BevelButtonStopGo[i]->isEnabled());
    // Only the third stop/go button, which carries the F0 tool tip checked at the end, starts
    // hidden.
    QVERIFY(w->ui.BevelButtonStopGo[2]->isHidden());
    QVERIFY(!w->ui.BevelButtonStopGo[0]->isHidden());
    // The second type button starts checked and GetMfxTypeSelected reports its index, 1; the
    // fourth (DCC) button starts hidden, and tst_picklists chooses the CC-Schnitte-2 unit before
    // clicking it.
    QVERIFY(w->ui.RadioButtonFXorMFX[1]->isChecked());
    QVERIFY(w->ui.RadioButtonFXorMFX[3]->isHidden());
    QCOMPARE(w->GetMfxTypeSelected(), 1);
    // The casts give the initializer list one element type; QVERIFY2 prints the object name, so a
    // failure names the widget that was shown.
    for (QWidget *c : {static_cast<QWidget *>(w->ui.CheckBoxIBprecheckSO), static_cast<QWidget *>(w->ui.CheckBoxIBoverrideSO),
                       static_cast<QWidget *>(w->ui.StaticTextMM2Addr), static_cast<QWidget *>(w->ui.EditFieldMM2Addr),
                       static_cast<QWidget *>(w->ui.ComboBoxMM2Addr), static_cast<QWidget *>(w->ui.GroupBoxCCSchnitteGFP),
                       static_cast<QWidget *>(w->ui.ProgressWheelProgramming)})
        QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
    // Hiding the group hides its boxes with it.
    QVERIFY(!w->ui.CheckBoxGFPProtocols[0]->isVisibleTo(w));
    // Three option boxes start checked and the two IB boxes below start unchecked; all three GFP
    // protocol boxes start checked even though their group is hidden.
    QVERIFY(w->ui.CheckBoxCTSon->isChecked());
    QVERIFY(w->ui.CheckBoxDoBreak->isChecked());
    QVERIFY(w->ui.CheckBoxTranslateZero->isChecked());
    QVERIFY(!w->ui.CheckBoxIBprecheckSO->isChecked());
    QVERIFY(!w->ui.CheckBoxIBoverrideSO->isChecked());
    for (int i = 0; i < 3; ++i)
        QVERIFY(w->ui.CheckBoxGFPProtocols[i]->isChecked());
    QCOMPARE(w->ui.EditFieldRegV->text(), QString());
    QCOMPARE(w->ui.EditFieldValue->text(), QString());
    // The address field starts at 80; tst_picklists shows that choosing DCC replaces this 80 with
    // 3 and that leaving DCC brings it back.
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QStringLiteral("80"));
    QCOMPARE(w->ui.PopupMenuDevice->currentText(), QStringLiteral("Mrkl6021/6051"));
    // Serial settings are compared by row index, so these checks do not depend on the row labels.
    QCOMPARE(w->ui.PopupMenuBaud->currentIndex(), 4);
    QCOMPARE(w->ui.PopupMenuData->currentIndex(), 3);
    QCOMPARE(w->ui.PopupMenuParity->currentIndex(), 0);
    QCOMPARE(w->ui.PopupMenuStopp->currentIndex(), 2);
    // The four higher speeds, once.
    QCOMPARE(w->ui.PopupMenuBaud->count(), 20);
    // Rows 15 and 19 are compared by text; reopenedWindowStartsFresh checks the count of 20 again
    // after a reopen, so rebuilding the window must not append these rows a second time.
    QCOMPARE(w->ui.PopupMenuBaud->itemText(15), QStringLiteral("230400"));
    QCOMPARE(w->ui.PopupMenuBaud->itemText(19), QStringLiteral("1843200"));
    QCOMPARE(w->ui.StaticTextRegV->text(), QStringLiteral("RegV:"));
    QCOMPARE(w->ui.ListBoxResults->headerItem()->text(0), QStringLiteral("RegV"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QCOMPARE(w->ui.StaticTextMessage->text(), QString());
    QVERIFY(!w->WeAreInProgrammingMode);
    // The register list is filled at once, 24 rows with none selected, while the value list stays
    // empty until a register is entered.
    QCOMPARE(w->ui.ComboBoxRegV->count(), 24);
    QCOMPARE(w->ui.ComboBoxRegV->currentIndex(), -1);
    QCOMPARE(w->ui.ComboBoxValue->count(), 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->ui.BevelButtonStopGo[i]->width(), 38);
    // The central widget is the coordinate space for the rectangles in
    // geometryInWindowCoordinates.
    QCOMPARE(w->centralWidget()->size(), QSize(675, 410));
    // Designed help tags become tool tips.
    QCOMPARE(w->ui.PopupMenuBaud->toolTip(), QStringLiteral("Baudrate"));
    QCOMPARE(w->ui.BevelButtonStopGo[2]->toolTip(), QStringLiteral("F0 on/off"));
}

// Rows use index -1 for controls that are not arrays; otherwise the index picks one element of an
// array such as RadioButtonFXorMFX.
void TestMainWindow::geometryInWindowCoordinates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("port") << "PopupMenuPort" << -1 << QRect(130, 54, 150, 20);
    QTest::newRow("set") << "PushButtonApply" << -1 << QRect(187, 245, 98, 22);
    QTest::newRow("message") << "StaticTextMessage" << -1 << QRect(12, 283, 269, 37);
    QTest::newRow("reply") << "StaticTextReply" << -1 << QRect(11, 346, 269, 37);
    QTest::newRow("wheel") << "ProgressWheelProgramming" << -1 << QRect(259, 302, 16, 16);
    QTest::newRow("mLD") << "RadioButtonFXorMFX" << 2 << QRect(20, 82, 90, 30);
    QTest::newRow("DCC") << "RadioButtonFXorMFX" << 3 << QRect(296, 82, 90, 30);
    QTest::newRow("GFP DCC") << "CheckBoxGFPProtocols" << 1 << QRect(547, 155, 100, 20);
    QTest::newRow("results") << "ListBoxResults" << -1 << QRect(400, 215, 255, 185);
    QTest::newRow("F0") << "BevelButtonStopGo" << 2 << QRect(494, 152, 38, 38);
    QTest::newRow("value pick") << "ComboBoxValue" << -1 << QRect(260, 149, 25, 20);
}

// No reopen here: the window left open by the previous test is measured, so the expected
// rectangles must hold in whatever language that window was built in.
void TestMainWindow::geometryInWindowCoordinates()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QRect, rect);
    WindowMFX *w = WindowMFX::instance();
    QWidget *c = w->control(name, index);
    QVERIFY(c);
    // Mapping to the central widget makes nesting irrelevant: ComboBoxValue must sit at 260,149
    // with size 25x20 whatever its parent widget is.
    const QPoint topLeft = c->mapTo(w->centralWidget(), QPoint(0, 0));
    QCOMPARE(QRect(topLeft, c->size()), rect);
}

// English and French put a 40-pixel device label at y 4 and a 20-pixel port label at y 55; German
// and Dutch swap the heights, placing the device label at y 11 and the port label at y 48.
void TestMainWindow::labelsPerLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QRect>("device");
    QTest::addColumn<QRect>("port");
    QTest::addColumn<QString>("stopp");
    QTest::addColumn<QString>("reset");
    QTest::newRow("English") << 0 << QRect(20, 4, 108, 40) << QRect(20, 55, 108, 20) << "Stop:" << "Init Port";
    QTest::newRow("French") << 1 << QRect(20, 4, 108, 40) << QRect(20, 55, 108, 20) << "Stop:" << "Initialiser";
    QTest::newRow("German") << 2 << QRect(20, 11, 108, 20) << QRect(20, 48, 108, 40) << "Stopp:" << "Initialisieren";
    QTest::newRow("Dutch") << 4 << QRect(20, 11, 108, 20) << QRect(20, 48, 108, 40) << "Stopp:" << "Initialiseren";
}

void TestMainWindow::labelsPerLanguage()
{
    QFETCH(int, language);
    QFETCH(QRect, device);
    QFETCH(QRect, port);
    QFETCH(QString, stopp);
    QFETCH(QString, reset);
    // Switching from the other group of languages moves the labels back.
    App::instance()->gLanguage = (language == 2 || language == 4) ? 0 : 2;
    // The relabelling reaches the window that is already open: the checks below read the same
    // instance() without reopening it.
    App::instance()->AdjustMenusToLanguage();
    App::instance()->gLanguage = language;
    App::instance()->AdjustMenusToLanguage();
    WindowMFX *w = WindowMFX::instance();
    QCOMPARE(w->ui.StaticTextDevice->geometry(), device);
    QCOMPARE(w->ui.StaticTextPort->geometry(), port);
    QCOMPARE(w->ui.StaticTextStopp->text(), stopp);
    QCOMPARE(w->ui.PushButtonResetPort->text(), reset);
    // Left as designed in every language.
    QCOMPARE(w->ui.RadioButtonFXorMFX[0]->text(), QStringLiteral("FX-Decoder"));
    QCOMPARE(w->ui.PopupMenuParity->itemText(0), QStringLiteral("no"));
}

// Checks that InitMenuForRegV rebuilds the register list for a decoder type and that a language
// setter rebuilds it in the new language with no row selected.
void TestMainWindow::registerListFollowsLanguageAndType()
{
    WindowMFX *w = reopen(2);
    QCOMPARE(w->ui.ComboBoxRegV->itemText(0), QStringLiteral("01 - Lokadresse"));
    // Type 3 gives 42 rows ending in register 94, the same count the DCC register list has in
    // dccTexts; type 1 gives back the 24 rows a new window starts with.
    w->InitMenuForRegV(3);
    QCOMPARE(w->ui.ComboBoxRegV->count(), 42);
    QCOMPARE(w->ui.ComboBoxRegV->itemText(41), QStringLiteral("94 - Geschwindigkeitkennlinie"));
    w->InitMenuForRegV(1);
    QCOMPARE(w->ui.ComboBoxRegV->count(), 24);
    // Both the App's language and the window's language setter are changed, the same pair dccTexts
    // uses for French.
    App::instance()->gLanguage = 4;
    w->SetWindowDutch();
    QCOMPARE(w->ui.ComboBoxRegV->itemText(23), QStringLiteral("79 - Maximumsnelheid AC analoog"));
    QCOMPARE(w->ui.ComboBoxRegV->currentIndex(), -1);
}

// With the fourth (DCC) type button checked, the English setter relabels the register field and
// result column to CV and the address label to DCC, and the register list holds the 42 DCC rows.
void TestMainWindow::dccTexts()
{
    WindowMFX *w = reopen(0);
    // setChecked works on the hidden button and sets the type without a click; the texts are
    // checked only after SetWindowEnglish relabels the window.
    w->ui.RadioButtonFXorMFX[3]->setChecked(true);
    w->SetWindowEnglish();
    QCOMPARE(w->ui.StaticTextRegV->text(), QStringLiteral("CV:"));
    QCOMPARE(w->ui.StaticTextMM2Addr->text(), QStringLiteral("DCC-addr.:"));
    QCOMPARE(w->ui.ListBoxResults->headerItem()->text(0), QStringLiteral("CV"));
    QCOMPARE(w->ui.ComboBoxRegV->count(), 42);
    App::instance()->gLanguage = 1;
    w->SetWindowFrench();
    QCOMPARE(w->ui.StaticTextMM2Addr->text(), QStringLiteral("DCC-Adr.:"));
}

// Changes a field, the decoder type and the result list, then reopens; every change must be gone,
// so none of this state outlives a closed window.
void TestMainWindow::reopenedWindowStartsFresh()
{
    WindowMFX *w = reopen(0);
    w->ui.EditFieldRegV->setText(QStringLiteral("5"));
    w->ui.RadioButtonFXorMFX[0]->setChecked(true);
    w->ui.ListBoxResults->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("5"), QStringLiteral("80")}));
    w = reopen(0);
    QCOMPARE(w->ui.EditFieldRegV->text(), QString());
    QCOMPARE(w->GetMfxTypeSelected(), 1);
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    QCOMPARE(w->ui.PopupMenuBaud->count(), 20);
}

// Checks the background colours the window's paint hook gives result cells, first by calling the
// hook directly and then in a real grab of the list.
void TestMainWindow::resultRowColours()
{
    WindowMFX *w = reopen(0);
    QTreeWidget *list = w->ui.ListBoxResults;
    for (const char *reg : {"1", "2", "3"})
        list->addTopLevelItem(new QTreeWidgetItem({QString::fromLatin1(reg), QStringLiteral("7")}));
    // Paints one 10x10 cell through the hook and samples its centre; a true return maps to an
    // invalid QColor, so the comparisons below pass only when the hook paints the cell and returns
    // false.
    auto colourOf = [w](int row, int column) {
        QImage cell(10, 10, QImage::Format_RGB32);
        QPainter p(&cell);
        const bool handled = w->ListBoxResults_CellBackgroundPaint(&p, cell.rect(), row, column);
        p.end();
        return handled ? QColor() : QColor(cell.pixel(5, 5));
    };
    const QColor green(0xCF, 0xFF, 0xAD), white(Qt::white), blue(0x4D, 0x66, 0xF0);
    // Unselected cells: row 0 and row 2 in column 0 are green, row 1 in column 1 is white.
    QCOMPARE(colourOf(0, 0), green);
    QCOMPARE(colourOf(1, 1), white);
    QCOMPARE(colourOf(2, 0), green);
    // Selecting row 2 turns both of its columns blue, while the unselected row 0 keeps its green.
    list->topLevelItem(2)->setSelected(true);
    QCOMPARE(colourOf(2, 0), blue);
    QCOMPARE(colourOf(2, 1), blue);
    QCOMPARE(colourOf(0, 0), green);
    // The list shows those colours.
    w->Show();
    const QImage shot = list->viewport()->grab().toImage();
    const QRect row1 = list->visualItemRect(list->topLevelItem(1));
    const QRect row2 = list->visualItemRect(list->topLevelItem(2));
    QCOMPARE(QColor(shot.pixel(row1.right() - 2, row1.center().y())), white);
    QCOMPARE(QColor(shot.pixel(row2.right() - 2, row2.center().y())), blue);
}

// A thin grid line stands between the two columns, down the whole list, and
// the value column shows all its 75 pixels, also once the rows need the
// scroll bar.
void TestMainWindow::resultColumnsAndGridLine()
{
    WindowMFX *w = reopen(0);
    w->Show();
    QTreeWidget *list = w->ui.ListBoxResults;
    list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("1"), QStringLiteral("7")}));
    list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("2"), QStringLiteral("8")}));
    // Layout settles after Show, so the QTRY_ macro retries until column 1 ends exactly at the
    // viewport's right edge; kHangGuardMs bounds the wait.
    QTRY_COMPARE_WITH_TIMEOUT(list->columnViewportPosition(1) + list->columnWidth(1), list->viewport()->width(),
                              kestrowtest::kHangGuardMs);
    QCOMPARE(list->columnWidth(1), 75);
    const QImage shot = list->viewport()->grab().toImage();
    // The grid line is expected one pixel left of where column 1 starts.
    const int line = list->columnViewportPosition(1) - 1;
    // Samples the line in a filled row and 2 px above the bottom of the viewport, below the two
    // rows, so the line must run on where there are no rows.
    const int white = list->visualItemRect(list->topLevelItem(1)).center().y();
    const int empty = list->viewport()->height() - 2;
    for (int y : {white, empty}) {
        // A line pixel must be more than 40 grey levels darker than the pixels 3 px to either side
        // of it.
        const int onLine = qGray(shot.pixel(line, y));
        QVERIFY2(onLine < qGray(shot.pixel(line - 3, y)) - 40, qPrintable(QStringLiteral("no line at y %1").arg(y)));
        QVERIFY2(onLine < qGray(shot.pixel(line + 3, y)) - 40, qPrintable(QStringLiteral("no line at y %1").arg(y)));
    }
    // Thirty more rows overflow the list and bring up the vertical scroll bar, which narrows the
    // viewport; the value column must then still end at the viewport edge and keep its 75 px.
    for (int i = 0; i < 30; ++i)
        list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("3"), QStringLiteral("9")}));
    QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->isVisible(), kestrowtest::kHangGuardMs);
    QTRY_COMPARE_WITH_TIMEOUT(list->columnViewportPosition(1) + list->columnWidth(1), list->viewport()->width(),
                              kestrowtest::kHangGuardMs);
    QCOMPARE(list->columnWidth(1), 75);
}

// Walks the whole focus chain from the port list back to itself and compares the named widgets it
// passes with the form's order.
void TestMainWindow::tabOrderFollowsTheForm()
{
    WindowMFX *w = reopen(0);
    QStringList chain;
    QWidget *start = w->ui.PopupMenuPort;
    QWidget *next = start;
    do {
        // Skips widgets without tab focus and the parts of the tree widget that sit in a
        // scroll-area viewport; hidden widgets such as CheckBoxIBprecheckSO and the GFP boxes stay
        // in the chain, so this fixes the declared order, not only what Tab reaches now.
        if ((next->focusPolicy() & Qt::TabFocus) && next->parentWidget() &&
            next->parentWidget()->objectName() != QLatin1String("qt_scrollarea_viewport")) {
            QString name = next->objectName();
            // Elements of a control array carry an "index" property, which is appended as "(n)" to
            // tell the elements apart.
            if (next->property("index").isValid())
                name += QStringLiteral("(%1)").arg(next->property("index").toInt());
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                chain << name;
        }
        next = next->nextInFocusChain();
    } while (next && next != start);
    const QStringList expected = {
        "PopupMenuPort", "PushButtonApply", "RadioButtonFXorMFX(1)", "RadioButtonFXorMFX(0)", "PopupMenuDevice",
        "CheckBoxIBprecheckSO", "PopupMenuData", "PopupMenuParity", "PopupMenuStopp", "CheckBoxCTSon",
        "PopupMenuBaud", "ListBoxResults", "EditFieldRegV", "ComboBoxRegV", "EditFieldValue", "ComboBoxValue",
        "CheckBoxIBoverrideSO", "CheckBoxTranslateZero", "PushButtonResetPort", "RadioButtonFXorMFX(2)",
        "EditFieldMM2Addr", "ComboBoxMM2Addr", "CheckBoxDoBreak", "RadioButtonFXorMFX(3)",
        "CheckBoxGFPProtocols(0)", "CheckBoxGFPProtocols(1)", "CheckBoxGFPProtocols(2)"};
    QCOMPARE(chain, expected);
}

// Each row holds input that Set must refuse; numbers rows call the numeric forward with the parsed
// integers instead of clicking Set.
void TestMainWindow::refusedSetLeavesTheAddressFieldEmpty_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("dcc");
    QTest::addColumn<bool>("numbers"); // through the numeric forward instead of Set
    QTest::newRow("value abc") << "1" << "abc" << false << false;
    QTest::newRow("value abc, DCC") << "1" << "abc" << true << false;
    // The value begins with a no-break space before the digit; the row expects a refusal.
    QTest::newRow("value after a no-break space") << "1" << QString::fromUtf8("\xC2\xA0" "5") << false << false;
    QTest::newRow("register 0") << "0" << "4" << false << false;
    QTest::newRow("register 2000") << "2000" << "4" << false << false;
    // Value 256 is refused both through Set and through the forward; the register rows use 0, 1025
    // and 2000.
    QTest::newRow("value 256") << "1" << "256" << false << false;
    QTest::newRow("register 2000, DCC") << "2000" << "4" << true << false;
    QTest::newRow("forward, register 1025") << "1025" << "4" << false << true;
    QTest::newRow("forward, value 256") << "1" << "256" << false << true;
    QTest::newRow("forward, register 0") << "0" << "4" << true << true;
}

void TestMainWindow::refusedSetLeavesTheAddressFieldEmpty()
{
    QFETCH(QString, reg);
    QFETCH(QString, value);
    QFETCH(bool, dcc);
    QFETCH(bool, numbers);
    // A port row that names no device: every refusal comes before it is opened.
    engine::SetSerialPortEnumerator([] {
        return QList<engine::SerialPortInfo>{{QStringLiteral("ttyTEST"), QStringLiteral("/nonexistent/ttyTEST")}};
    });
    WindowMFX *w = reopen(0);
    // Row 2 of the device list is the unit tst_picklists calls CC-Schnitte-2; in this port list
    // the single enumerated port then appears at row 2.
    kestrowtest::pickRow(w->ui.PopupMenuDevice, 2);
    QCOMPARE(w->ui.PopupMenuPort->itemText(2), QStringLiteral("ttyTEST"));
    kestrowtest::pickRow(w->ui.PopupMenuPort, 2);
    // click() rather than setChecked, so that the button's click handling runs as it would for a
    // user.
    w->ui.RadioButtonFXorMFX[dcc ? 3 : 1]->click();
    w->ui.CheckBoxTranslateZero->setChecked(true);
    // The address field starts empty, and the checks below require that the refused Set leaves it
    // empty.
    w->ui.EditFieldMM2Addr->clear();
    w->ui.EditFieldRegV->setText(reg);
    w->ui.EditFieldValue->setText(value);
    // Sentinel texts: both labels must still hold them afterwards, so a refusal writes no message
    // and no reply.
    w->ui.StaticTextMessage->setText(QStringLiteral("before"));
    w->ui.StaticTextReply->setText(QStringLiteral("reply"));
    // Clears the beep and message-box records, so the counts below cover only this one attempt.
    kestrowtest::resetRecords();
    if (numbers)
        QVERIFY(!w->SetMfxRegValueCCSchnitte2(0, reg.toInt(), value.toInt()));
    else
        w->ui.PushButtonApply->click();
    // A refusal is exactly one beep and no message box, and leaves both fields and the result list
    // untouched.
    QCOMPARE(kestrowtest::beeps(), 1);
    QCOMPARE(kestrowtest::messageBoxes(), QStringList());
    QCOMPARE(w->ui.EditFieldMM2Addr->text(), QString());
    QCOMPARE(w->ui.EditFieldRegV->text(), reg);
    QCOMPARE(w->ui.EditFieldValue->text(), value);
    QCOMPARE(w->ui.StaticTextMessage->text(), QStringLiteral("before"));
    QCOMPARE(w->ui.StaticTextReply->text(), QStringLiteral("reply"));
    QCOMPARE(w->ui.ListBoxResults->topLevelItemCount(), 0);
    // Clears the fake enumerator set at the start of this test.
    engine::SetSerialPortEnumerator({});
}

KESTROW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
