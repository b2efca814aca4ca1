// Every caption of the main window can be read whole, in every language, at
// the form's places and sizes: each text is measured in the font it is
// painted in and compared with the room its control gives it (for check boxes
// and radio buttons, what the style leaves beside the indicator; for wrapping
// captions, the lines they break into). Wrapped captions are also looked at
// on screen, and a click on a caption works the button.
#include "KestrowTest.h"

#include "mainwindow/WindowMFX.h"
#include "mainwindow/WrappingControls.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTreeWidget>

#include <set>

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

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
