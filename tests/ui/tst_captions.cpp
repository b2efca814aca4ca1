// Every caption of the main window can be read whole, in every language, at
// the form's places and sizes: each text is measured in the font it is
// painted in and compared with the room its control gives it (for check boxes
// and radio buttons, what the style leaves beside the indicator; for wrapping
// captions, the lines they break into). Wrapped captions are also looked at
// on screen, and a click on a caption works the button. The same holds for
// the rows of the port list, every help text and step message in the message
// area, the CV29 calculator's buttons in their frames, the labels beside the
// entry fields, and an entry field's text after a pick.
#include "KestrowTest.h"

#include "auxwindows/WindowCV29.h"
#include "auxwindows/WindowCVlongCalc.h"
#include "links/SerialPorts.h"
#include "mainwindow/ProgressWheel.h"
#include "mainwindow/WindowMFX.h"
#include "mainwindow/WrappingControls.h"
#include "shell/App.h"
#include "texts/HelpTexts.h"
#include "texts/ShellTexts.h"
#include "texts/StepMessages.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTreeWidget>

#include <set>
#include "TestMain.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kIntellibox = 1, kCCSchnitte2 = 2;

WindowMFX *reopen(int language)
{
    return kestrowtest::reopenMainWindow(language);
}

void choose(WindowMFX *w, int unit)
{
    QComboBox *device = w->ui.PopupMenuDevice;
    kestrowtest::pickRow(device, unit);
}

QString nameOf(const QWidget *c)
{
    QString name = c->objectName();
    if (c->property("index").isValid())
        name += u"(%1)"_s.arg(c->property("index").toInt());
    return name;
}

// Room and need of one caption, in pixels.
struct Fit {
    QSize room;
    QSize need;
};

constexpr int kWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QSize lineOf(const QFontMetrics &fm, const QString &text)
{
    return {fm.horizontalAdvance(text), fm.height()};
}

QSize wrappedOf(const QFontMetrics &fm, int width, const QString &text)
{
    return fm.boundingRect(QRect(0, 0, width, 10000), kWrap, text).size();
}

// The room beside the indicator, as the control's own style gives it.
QRect contentsOf(QAbstractButton *b, bool radio)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    return b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option,
                                      b);
}

// The controls whose captions the window shows; each must be measured.
const QStringList kCaptioned = {
    u"StaticTextDevice"_s, u"StaticTextPort"_s, u"StaticTextRegV"_s, u"StaticTextValue"_s, u"StaticTextMM2Addr"_s,
    u"StaticTextBaud"_s, u"StaticTextData"_s, u"StaticTextParity"_s, u"StaticTextStopp"_s,
    u"StaticTextListHeading"_s, u"PushButtonApply"_s, u"PushButtonResetPort"_s, u"RadioButtonFXorMFX(0)"_s,
    u"RadioButtonFXorMFX(1)"_s, u"RadioButtonFXorMFX(2)"_s, u"RadioButtonFXorMFX(3)"_s, u"CheckBoxIBprecheckSO"_s,
    u"CheckBoxIBoverrideSO"_s, u"CheckBoxTranslateZero"_s, u"CheckBoxCTSon"_s, u"CheckBoxDoBreak"_s,
    u"CheckBoxGFPProtocols(0)"_s, u"CheckBoxGFPProtocols(1)"_s, u"CheckBoxGFPProtocols(2)"_s,
    u"GroupBoxCCSchnitteGFP"_s, u"ListBoxResults column 0"_s, u"ListBoxResults column 1"_s};

const std::pair<const char *, int> kLanguages[] = {{"English", 0}, {"French", 1}, {"German", 2}, {"Dutch", 4}};

// The rows of dark pixels in a band of a picture, as runs (a line of text
// each), and whether any dark pixel touches the band's last column.
struct Ink {
    int lines = 0;
    bool touchesRight = false;
};

Ink inkOf(const QImage &shot, const QRect &band)
{
    Ink ink;
    bool inLine = false;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        bool dark = false;
        for (int x = band.left(); x <= band.right(); ++x) {
            if (qGray(shot.pixel(x, y)) < 110) {
                dark = true;
                if (x == band.right())
                    ink.touchesRight = true;
            }
        }
        if (dark && !inLine)
            ++ink.lines;
        inLine = dark;
    }
    return ink;
}

} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captionsFitTheirRoom_data();
    void captionsFitTheirRoom();
    void wrappedCaptionsOnScreen_data();
    void wrappedCaptionsOnScreen();
    void grownBoxTakesOnlyFreeSpace();
    void clickOnCaptionWorksTheButton();
    void portRowsShowWhole_data();
    void portRowsShowWhole();
    void messageTextsFit_data();
    void messageTextsFit();
    void cv29ButtonsInsideTheirFrames_data();
    void cv29ButtonsInsideTheirFrames();
    void labelsOnTheFieldsLine_data();
    void labelsOnTheFieldsLine();
    void labelsOnTheListsLine_data();
    void labelsOnTheListsLine();
    void fieldShowsItsStartAfterAPick_data();
    void fieldShowsItsStartAfterAPick();
    void cleanupTestCase();
};

void TestCaptions::initTestCase()
{
    kestrowtest::startProgram(0);
}

void TestCaptions::captionsFitTheirRoom_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("dcc");
    for (const auto &[name, language] : {std::pair{"English", 0}, {"French", 1}, {"German", 2}, {"Dutch", 4}}) {
        QTest::addRow("%s", name) << language << false;
        QTest::addRow("%s, DCC", name) << language << true;
    }
}

void TestCaptions::captionsFitTheirRoom()
{
    QFETCH(int, language);
    QFETCH(bool, dcc);
    WindowMFX *w = reopen(language);
    if (dcc) {
        // The DCC texts: "CV:", "DCC-Adr.:".
        choose(w, kCCSchnitte2);
        QTest::mouseClick(w->ui.RadioButtonFXorMFX[3], Qt::LeftButton);
        QVERIFY(w->ui.RadioButtonFXorMFX[3]->isChecked());
        QCOMPARE(w->ui.StaticTextRegV->text(), u"CV:"_s);
    }

    QStringList cut;
    std::set<QString> measured;
    const auto judge = [&](const QString &what, const QString &text, Fit fit) {
        measured.insert(what);
        if (fit.need.width() > fit.room.width() || fit.need.height() > fit.room.height())
            cut << u"%1 \"%2\": needs %3 x %4 px, has %5 x %6"_s.arg(what, text)
                       .arg(fit.need.width())
                       .arg(fit.need.height())
                       .arg(fit.room.width())
                       .arg(fit.room.height());
    };

    for (QWidget *c : w->centralWidget()->findChildren<QWidget *>()) {
        const QString name = nameOf(c);
        if (auto *box = qobject_cast<WrappingCheckBox *>(c)) {
            const QRect room = contentsOf(box, false);
            judge(name, box->text(), {room.size(), wrappedOf(box->fontMetrics(), room.width(), box->text())});
            // It paints the caption in that room.
            QVERIFY2(room.contains(box->captionRect()), qPrintable(name));
        } else if (auto *radio = qobject_cast<WrappingRadioButton *>(c)) {
            const QRect room = contentsOf(radio, true);
            judge(name, radio->text(), {room.size(), wrappedOf(radio->fontMetrics(), room.width(), radio->text())});
            QVERIFY2(room.contains(radio->captionRect()), qPrintable(name));
        } else if (auto *box = qobject_cast<QCheckBox *>(c)) {
            judge(name, box->text(), {contentsOf(box, false).size(), lineOf(box->fontMetrics(), box->text())});
        } else if (auto *radio = qobject_cast<QRadioButton *>(c)) {
            judge(name, radio->text(), {contentsOf(radio, true).size(), lineOf(radio->fontMetrics(), radio->text())});
        } else if (auto *button = qobject_cast<QPushButton *>(c)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            judge(name, button->text(), {room.size(), lineOf(button->fontMetrics(), button->text())});
        } else if (auto *label = qobject_cast<QLabel *>(c)) {
            // A caption label may paint its text smaller to fit, but not
            // below a readable size.
            auto *fitting = qobject_cast<FittingLabel *>(label);
            const QFont font = fitting ? fitting->fittedFont() : label->font();
            QVERIFY2(QFontInfo(font).pixelSize() >= 9, qPrintable(name));
            const QFontMetrics fm(font);
            const QRect room = label->contentsRect();
            judge(name, label->text(),
                  {room.size(), label->wordWrap() ? wrappedOf(fm, room.width(), label->text()) : lineOf(fm, label->text())});
        } else if (auto *group = qobject_cast<QGroupBox *>(c); group && !group->title().isEmpty()) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // The title's room is the frame's width less its place from the left on both sides.
            const int room = group->width() - 2 * title.left();
            judge(name, group->title(), {QSize(room, group->height()), lineOf(group->fontMetrics(), group->title())});
        }
    }
    QTreeWidget *list = w->ui.ListBoxResults;
    const int margin = list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header());
    for (int column = 0; column < 2; ++column) {
        const QString text = list->headerItem()->text(column);
        judge(u"ListBoxResults column %1"_s.arg(column), text,
              {QSize(list->header()->sectionSize(column), list->header()->height()),
               lineOf(list->header()->fontMetrics(), text) + QSize(2 * margin, 0)});
    }

    QVERIFY2(cut.isEmpty(), qPrintable(u"cut captions:\n"_s + cut.join(u'\n')));
    for (const QString &name : kCaptioned)
        QVERIFY2(measured.count(name), qPrintable(u"not measured: "_s + name));
}

void TestCaptions::wrappedCaptionsOnScreen_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("lines");
    QTest::newRow("mLD/mSD") << 0 << "RadioButtonFXorMFX" << 2 << 2;
    QTest::newRow("+fx/M4") << 0 << "RadioButtonFXorMFX" << 1 << 2;
    QTest::newRow("FX") << 0 << "RadioButtonFXorMFX" << 0 << 1;
    QTest::newRow("precheck, English") << 0 << "CheckBoxIBprecheckSO" << -1 << 2;
    QTest::newRow("override, Dutch") << 4 << "CheckBoxIBoverrideSO" << -1 << 2;
    QTest::newRow("override, German") << 2 << "CheckBoxIBoverrideSO" << -1 << 2;
    QTest::newRow("translate zero, French") << 1 << "CheckBoxTranslateZero" << -1 << 2;
    QTest::newRow("translate zero, German") << 2 << "CheckBoxTranslateZero" << -1 << 1;
}

// On screen: the caption right of the indicator comes in the expected
// number of lines, and no line runs into the control's right edge.
void TestCaptions::wrappedCaptionsOnScreen()
{
    QFETCH(int, language);
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(int, lines);
    WindowMFX *w = reopen(language);
    choose(w, kIntellibox);
    auto *button = qobject_cast<QAbstractButton *>(w->control(control, index));
    QVERIFY(button);
    QVERIFY(button->isVisibleTo(w));
    const bool radio = qobject_cast<QRadioButton *>(button);
    const QImage shot = button->grab().toImage();
    const QRect room = contentsOf(button, radio);
    QCOMPARE(shot.size(), button->size());
    const Ink ink = inkOf(shot, QRect(room.left(), 0, button->width() - room.left(), button->height()));
    QCOMPARE(ink.lines, lines);
    QVERIFY(!ink.touchesRight);
}

// The translate-zero box reaches down into the free space above the address
// row; it keeps its place and width and meets no other control, hidden ones
// included.
void TestCaptions::grownBoxTakesOnlyFreeSpace()
{
    WindowMFX *w = reopen(1);
    QWidget *box = w->ui.CheckBoxTranslateZero;
    QCOMPARE(box->geometry(), QRect(116, 174, 280, 30));
    for (QWidget *other : w->centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (other == box || other->objectName().isEmpty())
            continue;
        QVERIFY2(!other->geometry().intersects(box->geometry()), qPrintable(nameOf(other)));
    }
}

// A click on the second line of a wrapped caption works the button as a click
// on its indicator does.
void TestCaptions::clickOnCaptionWorksTheButton()
{
    WindowMFX *w = reopen(0);
    choose(w, kIntellibox);
    QCheckBox *precheck = w->ui.CheckBoxIBprecheckSO;
    QVERIFY(!precheck->isChecked());
    QTest::mouseClick(precheck, Qt::LeftButton, {}, QPoint(precheck->width() - 15, precheck->height() - 6));
    QVERIFY(precheck->isChecked());
    QTest::mouseClick(precheck, Qt::LeftButton, {}, QPoint(precheck->width() - 15, precheck->height() - 6));
    QVERIFY(!precheck->isChecked());

    // The mLD/mSD button: selected, and its register rows follow.
    QRadioButton *mld = w->ui.RadioButtonFXorMFX[2];
    QTest::mouseClick(mld, Qt::LeftButton, {}, QPoint(mld->width() - 25, mld->height() - 6));
    QVERIFY(mld->isChecked());
    QVERIFY(!w->ui.RadioButtonFXorMFX[1]->isChecked());
    QCOMPARE(w->ui.ComboBoxRegV->count(), 28);
    QCOMPARE(w->ui.ComboBoxRegV->itemText(0), u"01 - Decoder address"_s);
}

void TestCaptions::cleanupTestCase()
{
    engine::SetSerialPortEnumerator({});
}

void TestCaptions::portRowsShowWhole_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("ports");
    QTest::addColumn<QString>("first"); // the prompt row, or the row saying there is no port
    QTest::newRow("English") << 0 << true << u"select a serial port"_s;
    QTest::newRow("English, no port") << 0 << false << u"no serial port found"_s;
    QTest::newRow("French") << 1 << true << u"selectioner d'interface série"_s;
    QTest::newRow("French, no port") << 1 << false << u"acun interface série n'a trouvé"_s;
    QTest::newRow("German") << 2 << true << u"wähle serielle Schnittstelle"_s;
    QTest::newRow("German, no port") << 2 << false << u"keine serielle Schnittstelle gefunden"_s;
    QTest::newRow("Dutch") << 4 << true << u"selecteer de seriele poort"_s;
    QTest::newRow("Dutch, no port") << 4 << false << u"geen seriele poort gevonden"_s;
}

// The port list's button shows each row whole, or where its room cannot hold
// the row, the row's beginning followed by "…" (never a row cut mid-letter);
// the opened list is as wide as its longest row.
void TestCaptions::portRowsShowWhole()
{
    QFETCH(int, language);
    QFETCH(bool, ports);
    QFETCH(QString, first);
    const QList<engine::SerialPortInfo> listed = {
        {u"ttyUSB0"_s, u"/dev/ttyUSB0"_s},
        {u"usb-FTDI_FT232R_USB_UART_A600eYbc-if00-port0"_s, u"/dev/ttyUSB1"_s}};
    engine::SetSerialPortEnumerator([ports, listed] { return ports ? listed : QList<engine::SerialPortInfo>{}; });
    WindowMFX *w = reopen(language);
    auto *list = qobject_cast<FormPopup *>(w->ui.PopupMenuPort);
    QVERIFY(list);
    QCOMPARE(list->size(), QSize(150, 20));
    const QStringList expected =
        ports ? QStringList{first, u"-"_s, u"ttyUSB0"_s, u"usb-FTDI_FT232R_USB_UART_A600eYbc-if00-port0"_s}
              : QStringList{first};
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->itemText(i);
    QCOMPARE(rows, expected);

    QStyleOptionComboBox option;
    option.initFrom(list);
    // The style draws the row one pixel in from either side of its field.
    const QRect field = list->style()
                            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                            .adjusted(1, 0, -1, 0);
    const int room = field.width();
    const QFontMetrics fm = list->fontMetrics();
    QStringList wrong;
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        list->setCurrentIndex(i);
        const QString row = list->itemText(i);
        const QString shown = list->shownText();
        widest = qMax(widest, fm.horizontalAdvance(row));
        const bool whole = fm.horizontalAdvance(row) <= room;
        const bool ok = whole ? shown == row
                              : shown.endsWith(u'…') && shown.size() > 1 && row.startsWith(shown.chopped(1)) &&
                                    fm.horizontalAdvance(shown) <= room;
        if (!ok)
            wrong << u"\"%1\" shown as \"%2\" in %3 px"_s.arg(row, shown).arg(room);
        // On screen, no letter runs into the end of the field.
        if (inkOf(list->grab().toImage(), field).touchesRight)
            wrong << u"\"%1\" is cut at the end of its field"_s.arg(row);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));

    list->showPopup();
    QVERIFY(kestrowtest::waitUntil([list] { return list->view()->isVisible(); }));
    const int opened = list->view()->viewport()->width();
    list->hidePopup();
    QVERIFY2(opened >= widest, qPrintable(u"the list opens %1 px wide, its longest row needs %2"_s.arg(opened).arg(widest)));
}

void TestCaptions::messageTextsFit_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("steps");
    for (const auto &[name, language] : kLanguages)
        QTest::addRow("help texts, %s", name) << language << false;
    // The same English texts in every language.
    QTest::addRow("step messages") << 0 << true;
}

// Every help text (in each of its variants) and every step message is shown
// whole in the message area, in a readable size; the step messages, shown
// while the progress wheel turns, keep clear of the wheel.
void TestCaptions::messageTextsFit()
{
    QFETCH(int, language);
    QFETCH(bool, steps);
    WindowMFX *w = reopen(language);
    QLabel *area = w->ui.StaticTextMessage;
    auto *fitting = qobject_cast<FittingLabel *>(area);
    QCOMPARE(area->geometry(), QRect(7, 6, 269, 37));
    QWidget *wheel = w->ui.ProgressWheelProgramming;

    QStringList shown;
    if (steps) {
        for (int code = 0; code < 100; ++code) {
            if (const QString text = texts::InfoTextStepMessage(code); !text.isNull())
                shown << text;
        }
        QCOMPARE(shown.size(), 19);
    } else {
        QList<texts::HelpChoice> choices(3);
        choices[1].ccSchnitte2 = true;
        choices[2].dcc = true;
        for (const char *caption : {"FX-Decoder", "+fx/M4-Decoder", "mLD/mSD-Decoder", "DCC"}) {
            texts::HelpChoice choice;
            choice.caption = QString::fromLatin1(caption);
            choices << choice;
        }
        for (int region = 1; region <= 23; ++region) {
            for (const texts::HelpChoice &choice : choices) {
                const QString text = texts::HelpText(language, region, choice);
                QVERIFY(!text.isEmpty());
                if (!shown.contains(text))
                    shown << text;
            }
        }
        shown << texts::PortCheckMessage(language, true) << texts::PortCheckMessage(language, false);
    }

    w->ShowProgrammingMode(steps);
    QCOMPARE(wheel->isVisibleTo(w), steps);
    QCOMPARE(wheel->geometry(), QRect(247, 19, 16, 16));
    QStringList cut;
    for (const QString &text : shown) {
        area->setText(text);
        const QFont font = fitting ? fitting->fittedFont() : area->font();
        const QRect room = area->contentsRect();
        const QRect need = QFontMetrics(font).boundingRect(room, kWrap, text);
        if (QFontInfo(font).pixelSize() < FittingLabel::kSmallestPixelSize || !room.contains(need) ||
            (steps && need.intersects(wheel->geometry())))
            cut << u"\"%1\" at %2 px needs %3 x %4, has %5 x %6 beside the wheel at %7,%8"_s.arg(text)
                       .arg(QFontInfo(font).pixelSize())
                       .arg(need.width())
                       .arg(need.height())
                       .arg(room.width())
                       .arg(room.height())
                       .arg(wheel->x())
                       .arg(wheel->y());
    }
    w->ShowProgrammingMode(false);
    QVERIFY2(cut.isEmpty(), qPrintable(u"cut texts:\n"_s + cut.join(u'\n')));
    // Without the wheel, a text has the whole area again.
    QCOMPARE(area->contentsRect(), QRect(0, 0, 269, 37));
}

void TestCaptions::cv29ButtonsInsideTheirFrames_data()
{
    QTest::addColumn<int>("language");
    for (const auto &[name, language] : kLanguages)
        QTest::addRow("%s", name) << language;
}

// Each of the CV29 calculator's buttons, indicator and caption, lies inside
// the frame of its group box as it is drawn: below the frame's top line and
// above its bottom line.
void TestCaptions::cv29ButtonsInsideTheirFrames()
{
    QFETCH(int, language);
    App::instance()->gLanguage = language;
    WindowCV29 *cv29 = WindowCV29::instance();
    cv29->Show();
    QVERIFY(QTest::qWaitForWindowExposed(cv29));
    QStringList outside;
    for (QRadioButton *b : cv29->RadioButtonCV29) {
        auto *box = qobject_cast<QGroupBox *>(b->parentWidget());
        QVERIFY(box);
        QCOMPARE(box->size(), QSize(270, 36));
        // The frame's lines: the rows that differ from the window's
        // background all along, between the frame's rounded corners.
        const QImage shot = box->grab().toImage();
        const QRgb background = cv29->centralWidget()->grab(QRect(0, 0, 1, 1)).toImage().pixel(0, 0);
        QList<int> lines;
        for (int y = 0; y < shot.height(); ++y) {
            bool line = true;
            for (int x = 8; x < shot.width() - 8 && line; ++x)
                line = shot.pixel(x, y) != background;
            if (line)
                lines << y;
        }
        QVERIFY2(lines.size() >= 2, qPrintable(box->title()));
        const int frameTop = lines.first(), frameBottom = lines.last();
        QStyleOptionButton button;
        button.initFrom(b);
        button.text = b->text();
        const QRect indicator =
            b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &button, b).translated(b->pos());
        const QRect place = b->geometry().united(indicator);
        if (place.top() <= frameTop || place.bottom() >= frameBottom)
            outside << u"%1 (%2) from row %3 to %4; the frame's lines are at %5 and %6"_s.arg(b->text())
                           .arg(b->property("index").toInt())
                           .arg(place.top())
                           .arg(place.bottom())
                           .arg(frameTop)
                           .arg(frameBottom);
    }
    cv29->close();
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
}

void TestCaptions::labelsOnTheFieldsLine_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    for (const auto &[name, language] : {kLanguages[0], kLanguages[2]}) {
        QTest::addRow("RegV, %s", name) << language << "main" << "StaticTextRegV" << "EditFieldRegV";
        QTest::addRow("Value, %s", name) << language << "main" << "StaticTextValue" << "EditFieldValue";
        QTest::addRow("address, %s", name) << language << "main" << "StaticTextMM2Addr" << "EditFieldMM2Addr";
        QTest::addRow("CV29, %s", name) << language << "cv29" << "LabelCV29" << "EditFieldCV29";
        for (int i = 1; i <= 3; ++i)
            QTest::addRow("long address %d, %s", i, name)
                << language << "long" << u"StaticText%1"_s.arg(i) << u"EditField%1"_s.arg(i);
    }
}

// On screen, the text of a label beside an entry field stands on the field's
// line: shown the label's text in the same font, the field's ink and the
// label's ink share their middle row (within a pixel). The label keeps its
// rectangle.
void TestCaptions::labelsOnTheFieldsLine()
{
    QFETCH(int, language);
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(QString, field);
    QWidget *top = nullptr;
    if (window == u"main"_s) {
        WindowMFX *w = reopen(language);
        choose(w, kCCSchnitte2);
        top = w;
    } else {
        App::instance()->gLanguage = language;
        if (window == u"cv29"_s)
            top = WindowCV29::instance();
        else
            top = WindowCVlongCalc::instance();
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
    }
    auto *l = top->findChild<QLabel *>(label);
    auto *f = top->findChild<QLineEdit *>(field);
    QVERIFY(l && f);
    QVERIFY(l->isVisibleTo(top) && f->isVisibleTo(top));
    QVERIFY(!l->text().isEmpty());
    const QRect labelPlace = l->geometry();
    f->setText(l->text());
    f->setCursorPosition(0);
    f->clearFocus();
    QCOMPARE(QFontInfo(f->font()).pixelSize(), QFontInfo(l->font()).pixelSize());
    const QImage shot = l->parentWidget()->grab().toImage();
    if (window != u"main"_s)
        top->close();

    // The middle row of the dark pixels in a band, twice (no rounding).
    const auto middle2 = [&shot](const QRect &band) {
        int first = -1, last = -1;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                if (qGray(shot.pixel(x, y)) < 110) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
            }
        }
        return first < 0 ? -1 : first + last;
    };
    const int labelMiddle = middle2(labelPlace);
    // Inside the field's frame.
    const int fieldMiddle = middle2(f->geometry().adjusted(4, 3, -4, -3));
    QVERIFY(labelMiddle > 0 && fieldMiddle > 0);
    QVERIFY2(qAbs(labelMiddle - fieldMiddle) <= 2,
             qPrintable(u"the label's text stands at %1, the field's at %2 (half pixels)"_s.arg(labelMiddle)
                            .arg(fieldMiddle)));
    QCOMPARE(l->geometry(), labelPlace);
}

void TestCaptions::labelsOnTheListsLine_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("list");
    const std::pair<const char *, const char *> beside[] = {
        {"StaticTextDevice", "PopupMenuDevice"}, {"StaticTextPort", "PopupMenuPort"},
        {"StaticTextBaud", "PopupMenuBaud"},     {"StaticTextData", "PopupMenuData"},
        {"StaticTextParity", "PopupMenuParity"}, {"StaticTextStopp", "PopupMenuStopp"}};
    for (const auto &[name, language] : kLanguages)
        for (const auto &[label, list] : beside)
            QTest::addRow("%s, %s", label, name) << language << label << list;
}

// The text of a label beside a pop-up list stands on the list's text line:
// the middle of the label's text (of both its lines, where it takes two) is
// within a pixel of the middle of the list's text field, in window
// coordinates; it is painted there, and in the same 12 pixels as every other
// such label.
void TestCaptions::labelsOnTheListsLine()
{
    QFETCH(int, language);
    QFETCH(QString, label);
    QFETCH(QString, list);
    WindowMFX *w = reopen(language);
    QWidget *window = w->centralWidget();
    auto *l = window->findChild<QLabel *>(label);
    auto *c = window->findChild<QComboBox *>(list);
    QVERIFY(l && c);
    QVERIFY(!l->text().isEmpty());

    auto *fitting = qobject_cast<FittingLabel *>(l);
    const QFont font = fitting ? fitting->fittedFont() : l->font();
    QCOMPARE(QFontInfo(font).pixelSize(), 12);
    QCOMPARE(QFontInfo(l->font()).pixelSize(), 12);

    // Where the label lays its text out, by its own alignment and room.
    const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect text = QFontMetrics(font).boundingRect(l->contentsRect(), flags, l->text());
    QVERIFY2(l->contentsRect().contains(text), qPrintable(u"%1 does not fit its room"_s.arg(l->text())));
    const QRect textInWindow(l->mapTo(window, text.topLeft()), text.size());

    QStyleOptionComboBox option;
    option.initFrom(c);
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
    const QRect fieldInWindow(c->mapTo(window, field.topLeft()), field.size());

    // Twice the middles, so that odd heights need no rounding.
    const int labelMiddle = 2 * textInWindow.top() + textInWindow.height();
    const int fieldMiddle = 2 * fieldInWindow.top() + fieldInWindow.height();
    QVERIFY2(qAbs(labelMiddle - fieldMiddle) <= 2,
             qPrintable(u"\"%1\" stands at %2, the list's text at %3 (half pixels)"_s.arg(l->text())
                            .arg(labelMiddle)
                            .arg(fieldMiddle)));

    // On screen, the label's ink lies within that place.
    const QImage shot = l->grab().toImage();
    int first = -1, last = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 110) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    QVERIFY(first >= 0);
    QVERIFY2(first >= text.top() && last <= text.bottom(),
             qPrintable(u"the ink spans %1-%2, the text's place %3-%4"_s.arg(first).arg(last).arg(text.top())
                            .arg(text.bottom())));
}

void TestCaptions::fieldShowsItsStartAfterAPick_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("register 54, English") << 0 << 1 << "ComboBoxRegV" << 7 << "EditFieldRegV"
                                          << "54 - Load control - parameter K";
    QTest::newRow("register 03, German") << 2 << 1 << "ComboBoxRegV" << 2 << "EditFieldRegV"
                                         << "03 - Anfahrverzögerung";
    QTest::newRow("a value") << 0 << 1 << "ComboBoxValue" << 10 << "EditFieldValue" << "11";
    QTest::newRow("an address") << 0 << 1 << "ComboBoxMM2Addr" << 254 << "EditFieldMM2Addr" << "255";
}

// After a pick, the entry field shows the beginning of its text: the cursor
// stands before the first character, at the left of the field.
void TestCaptions::fieldShowsItsStartAfterAPick()
{
    QFETCH(int, language);
    QFETCH(int, type);
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, text);
    WindowMFX *w = reopen(language);
    choose(w, kCCSchnitte2);
    QTest::mouseClick(w->ui.RadioButtonFXorMFX[type], Qt::LeftButton);
    auto *pickList = qobject_cast<QComboBox *>(w->control(list));
    auto *f = qobject_cast<QLineEdit *>(w->control(field));
    QVERIFY(pickList && f);
    // The value list holds the values of the register in the field.
    w->ui.EditFieldRegV->setText(u"05"_s);
    kestrowtest::pickRow(pickList, row);
    QCOMPARE(f->text(), text);
    QCOMPARE(f->cursorPosition(), 0);
    // A picture makes the field lay its text out as it is shown.
    const QImage shot = f->grab().toImage();
    QVERIFY(!shot.isNull());
    const int cursor = f->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    QVERIFY2(cursor <= 4, qPrintable(u"the text starts at %1"_s.arg(cursor)));
}

KESTROW_TEST_MAIN(TestCaptions)
#include "tst_captions.moc"
