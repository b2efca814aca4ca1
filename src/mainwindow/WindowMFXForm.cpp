#include "units/CentralUnits.h"
#include "framework/FormPlacement.h"
#include "mainwindow/WindowMFXForm.h"

#include "mainwindow/ProgressWheel.h"
#include "mainwindow/WrappingControls.h"
#include "links/BaudTable.h"
#include "shell/App.h"
#include "shell/Pictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {
using framework::place;

// A caption label, and the message area, paint their text a little smaller
// rather than cut it; the reply area (fits false) shows what the central unit
// sent as it is.
QLabel *label(QWidget *parent, const char *name, QPoint origin, int l, int t, int w, int h, int size,
              const QString &text, bool multiline, bool fits = true)
{
    auto *lbl = place(fits ? new FittingLabel(parent) : new QLabel(parent), name, origin, l, t, w, h, size);
    lbl->setTextFormat(Qt::PlainText);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl->setWordWrap(multiline);
    lbl->setText(text);
    return lbl;
}

QComboBox *popup(QWidget *parent, const char *name, int l, int t, int w, int h, int size,
                 const QStringList &rows, int start, FormPopup *box = nullptr)
{
    place(box ? box : (box = new FormPopup(parent)), name, {}, l, t, w, h, size);
    box->addItems(rows);
    box->setCurrentIndex(rows.isEmpty() ? -1 : start);
    return box;
}

// A check box whose caption may need more than one line (wraps true) wraps it
// within the box; the others keep Qt's one-line caption.
QCheckBox *checkBox(QWidget *parent, const char *name, QPoint origin, int l, int t, int w, int h, int size,
                    const QString &caption, bool on, bool wraps = false)
{
    auto *box = place(wraps ? new WrappingCheckBox(caption, parent) : new QCheckBox(caption, parent), name, origin, l,
                      t, w, h, size);
    box->setChecked(on);
    return box;
}

QLineEdit *editField(QWidget *parent, const char *name, int l, int t, int w, int h, const QString &text)
{
    auto *field = place(new QLineEdit(parent), name, {}, l, t, w, h, 0);
    field->setText(text);
    return field;
}

// A picture button; the F0 button keeps a pressed state that only its
// handler changes (a click does not toggle it by itself).
class BevelButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void nextCheckState() override {}
};

// The results list draws a thin vertical grid line between its two columns,
// on the last pixel of the first, down the whole list.
class ResultsList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTreeWidget::paintEvent(event);
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Mid));
        const int x = columnViewportPosition(1) - 1;
        painter.drawLine(x, 0, x, viewport()->height() - 1);
    }
};

// A narrow pick list beside its entry field; its rows open whole, below the
// list, some twenty at a time with a scroll bar (the value and address lists
// hold 255 rows, which the style would otherwise open as a column the height
// of the screen).
// The application's style, except that a list opens below its box rather
// than as a menu over it (which is what a style sheet's "combobox-popup: 0"
// says, without the cost of a style sheet's style on each list).
class OpensBelow : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QComboBox *pickList(QWidget *parent, const char *name, int l, int t)
{
    auto *box = new PickList(parent);
    popup(parent, name, l, t, 25, 20, 0, {}, -1, box);
    // One for all pick lists, over a style of the application's kind; it
    // lives as long as the application.
    static QPointer<OpensBelow> opensBelow;
    if (!opensBelow) {
        opensBelow = new OpensBelow(QApplication::style()->name());
        opensBelow->setParent(QCoreApplication::instance());
    }
    // Before the list's view is made: the view takes its scroll bar from
    // the way the list opens.
    box->setStyle(opensBelow);
    box->setMaxVisibleItems(20);
    box->setMinimumOpenWidth(320);
    return box;
}
} // namespace

void WindowMFXForm::setupUi(QMainWindow *mainWindow)
{
    mainWindow->setObjectName(QStringLiteral("WindowMFX"));
    mainWindow->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint);
    mainWindow->setWindowTitle(QStringLiteral("Programming FX/+fx/M4 Decoders"));
    auto *w = new QWidget(mainWindow);
    w->setObjectName(QStringLiteral("content"));
    w->setFixedSize(675, 410);
    mainWindow->setCentralWidget(w);
    mainWindow->layout()->setSizeConstraint(QLayout::SetFixedSize);
    const QPoint window;

    PopupMenuPort = popup(w, "PopupMenuPort", 130, 54, 150, 20, 0, {}, 0);
    PushButtonApply = place(new QPushButton(QStringLiteral("Set"), w), "PushButtonApply", window, 187, 245, 98, 22, 0);
    PushButtonApply->setAutoDefault(false);
    PushButtonApply->setEnabled(false);
    StaticTextPort = label(w, "StaticTextPort", window, 20, 55, 108, 20, 0, QStringLiteral("Serial port:"), true);
    StaticTextRegV = label(w, "StaticTextRegV", window, 20, 117, 80, 20, 0, QStringLiteral("RegV:"), false);

    RadioButtonFXorMFXGroup = new QButtonGroup(mainWindow);
    auto radio = [&](int index, int left, const char *caption, bool on) {
        // The captions take two lines in the 90-pixel buttons.
        auto *b = place(new WrappingRadioButton(QString::fromLatin1(caption), w), "RadioButtonFXorMFX", window, left,
                        82, 90, 30, 10);
        b->setProperty("index", index);
        b->setChecked(on);
        RadioButtonFXorMFXGroup->addButton(b, index);
        RadioButtonFXorMFX[index] = b;
    };
    radio(1, 112, "+fx/M4-Decoder", true);
    radio(0, 204, "FX-Decoder", false);

    StaticTextValue = label(w, "StaticTextValue", window, 21, 149, 80, 20, 0, QStringLiteral("Value:"), false);
    GroupBoxMessage = place(new QGroupBox(w), "GroupBoxMessage", window, 5, 277, 280, 50, 0);
    const QPoint messageBox(5, 277);
    StaticTextMessage = label(GroupBoxMessage, "StaticTextMessage", messageBox, 12, 283, 269, 37, 10, {}, true);
    ProgressWheelProgramming = place(new ProgressWheel(StaticTextMessage), "ProgressWheelProgramming",
                                       QPoint(12, 283), 259, 302, 16, 16, 0);
    ProgressWheelProgramming->hide();
    StaticTextDevice = label(w, "StaticTextDevice", window, 20, 4, 108, 40, 0,
                               QStringLiteral("Digital controlling unit:"), true);
    PopupMenuDevice = popup(w, "PopupMenuDevice", 130, 10, 150, 20, 0, engine::CentralUnitMenuRows(), 0);
    GroupBoxReply = place(new QGroupBox(w), "GroupBoxReply", window, 5, 340, 280, 50, 0);
    StaticTextReply = label(GroupBoxReply, "StaticTextReply", QPoint(5, 340), 11, 346, 269, 37, 10, {}, true, false);
    CheckBoxIBprecheckSO = checkBox(w, "CheckBoxIBprecheckSO", window, 20, 210, 155, 30, 9,
                                      QStringLiteral("include checking of IB's Special Options 25 and 907"), false, true);
    CheckBoxIBprecheckSO->hide();
    // The line-setting lists start on the default settings.
    const engine::LineSettings defaults;
    PopupMenuData = popup(w, "PopupMenuData", 446, 78, 80, 20, 12,
                            {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")},
                            engine::DataBitsRowOf(defaults.dataBits));
    PopupMenuData->setToolTip(QStringLiteral("Data-Bits"));
    PopupMenuParity = popup(w, "PopupMenuParity", 446, 102, 80, 20, 12,
                              {QStringLiteral("no"), QStringLiteral("odd"), QStringLiteral("even")},
                              engine::ParityRowOf(defaults.parity));
    PopupMenuParity->setToolTip(QStringLiteral("Parity"));
    PopupMenuStopp = popup(w, "PopupMenuStopp", 446, 126, 80, 20, 12,
                             {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")},
                             engine::StopBitsRowOf(defaults.stopBits));
    PopupMenuStopp->setToolTip(QStringLiteral("Stopp-Bits"));
    StaticTextBaud = label(w, "StaticTextBaud", window, 402, 54, 60, 20, 12, QStringLiteral("Baud:"), false);
    CheckBoxCTSon = checkBox(w, "CheckBoxCTSon", window, 532, 54, 130, 20, 10, QStringLiteral("CTS flow control"),
                            defaults.ctsFlowControl);
    StaticTextData = label(w, "StaticTextData", window, 402, 78, 60, 20, 12, QStringLiteral("Data:"), false);
    StaticTextParity = label(w, "StaticTextParity", window, 402, 102, 60, 20, 12, QStringLiteral("Parity:"), false);
    StaticTextStopp = label(w, "StaticTextStopp", window, 402, 126, 60, 20, 12, QStringLiteral("Stopp:"), false);
    PopupMenuBaud = popup(w, "PopupMenuBaud", 446, 54, 80, 20, 12, engine::StandardSpeedRows(),
                          engine::BaudRowOf(defaults.baud));
    PopupMenuBaud->setToolTip(QStringLiteral("Baudrate"));

    ListBoxResults = place(new ResultsList(w), "ListBoxResults", window, 400, 215, 255, 185, 10);
    ListBoxResults->setColumnCount(2);
    ListBoxResults->setHeaderLabels({QString(), QString()});
    // The value column keeps its full 75 pixels; the register column takes
    // what the frame and, with many rows, the scroll bar leave of the 180.
    ListBoxResults->header()->setStretchLastSection(false);
    ListBoxResults->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListBoxResults->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListBoxResults->setColumnWidth(0, 180);
    ListBoxResults->setColumnWidth(1, 75);
    ListBoxResults->header()->setSectionsMovable(false);
    ListBoxResults->header()->setSectionsClickable(false);
    ListBoxResults->setRootIsDecorated(false);
    ListBoxResults->setItemsExpandable(false);
    ListBoxResults->setSortingEnabled(false);
    ListBoxResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBoxResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBoxResults->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBoxResults->setDragDropMode(QAbstractItemView::NoDragDrop);

    StaticTextListHeading = label(w, "StaticTextListHeading", window, 405, 197, 192, 18, 10,
                                    QStringLiteral("Already executed:"), false);
    EditFieldRegV = editField(w, "EditFieldRegV", 116, 117, 142, 22, {});
    ComboBoxRegV = pickList(w, "ComboBoxRegV", 260, 117);
    EditFieldValue = editField(w, "EditFieldValue", 116, 149, 142, 22, {});
    ComboBoxValue = pickList(w, "ComboBoxValue", 260, 149);
    CheckBoxIBoverrideSO = checkBox(w, "CheckBoxIBoverrideSO", window, 20, 240, 155, 30, 9,
                                      QStringLiteral("include overriding of IB's Special Options 25 and 907"), false, true);
    CheckBoxIBoverrideSO->hide();
    // A caption of one line stands where the 20 designed pixels put it; a
    // longer one takes a second line in the free space below (up to the
    // address row at y 206).
    CheckBoxTranslateZero = checkBox(w, "CheckBoxTranslateZero", window, 116, 174, 280, 30, 10,
                                       QStringLiteral("translate value '0' automatically into '80'"), true, true);
    static_cast<WrappingCheckBox *>(CheckBoxTranslateZero)->setFirstRow(20);
    PushButtonResetPort = place(new QPushButton(QStringLiteral("Break at Port"), w), "PushButtonResetPort", window,
                                  402, 10, 124, 22, 0);
    PushButtonResetPort->setAutoDefault(false);
    PushButtonResetPort->setEnabled(false);
    radio(2, 20, "mLD/mSD-Decoder", false);
    StaticTextMM2Addr = label(w, "StaticTextMM2Addr", window, 21, 206, 80, 20, 0, QStringLiteral("MM2-Addr:"), false);
    StaticTextMM2Addr->hide();
    EditFieldMM2Addr = editField(w, "EditFieldMM2Addr", 116, 206, 142, 22, QStringLiteral("80"));
    EditFieldMM2Addr->hide();
    ComboBoxMM2Addr = pickList(w, "ComboBoxMM2Addr", 260, 206);
    ComboBoxMM2Addr->hide();
    // Each label beside an entry field reads on the field's line.
    framework::centreOnLineOf(StaticTextRegV, EditFieldRegV);
    framework::centreOnLineOf(StaticTextValue, EditFieldValue);
    framework::centreOnLineOf(StaticTextMM2Addr, EditFieldMM2Addr);
    // Each label beside a pop-up list reads on the list's text line, in its
    // own size: a text too wide for it is set in narrower letters.
    const std::pair<QLabel *, QComboBox *> besideLists[] = {
        {StaticTextDevice, PopupMenuDevice}, {StaticTextPort, PopupMenuPort},   {StaticTextBaud, PopupMenuBaud},
        {StaticTextData, PopupMenuData},     {StaticTextParity, PopupMenuParity}, {StaticTextStopp, PopupMenuStopp}};
    for (const auto &[label, list] : besideLists) {
        static_cast<FittingLabel *>(label)->setNarrowsBeforeShrinking(true);
        framework::centreOnTextLineOf(label, list);
    }
    CheckBoxDoBreak = checkBox(w, "CheckBoxDoBreak", window, 532, 78, 130, 20, 10, QStringLiteral("Init. via 'Break'"), true);
    radio(3, 296, "DCC", false);
    RadioButtonFXorMFX[3]->hide();

    const QPixmap *(*icons[3])() = {kestrowsmallsignstop, kestrowsmallsigngo, kestrowsmallsignf0};
    const char *tags[3] = {"Stop", "Go", "F0 on/off"};
    const int lefts[3] = {402, 448, 494};
    for (int i = 0; i < 3; ++i) {
        auto *b = new BevelButton(w);
        if (const QPixmap *icon = icons[i]()) {
            b->setIcon(QIcon(*icon));
            b->setIconSize(icon->size());
        }
        place(b, "BevelButtonStopGo", window, lefts[i], 152, 39, 38, 0);
        b->setProperty("index", i);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setCheckable(i == 2);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QString::fromLatin1(tags[i]));
        b->setEnabled(false);
        BevelButtonStopGo[i] = b;
    }
    BevelButtonStopGo[2]->hide();

    GroupBoxCCSchnitteGFP = place(new QGroupBox(QStringLiteral("GFP Protocols"), w), "GroupBoxCCSchnitteGFP", window,
                                    540, 114, 122, 86, 0);
    GroupBoxCCSchnitteGFP->setToolTip(
        QStringLiteral("set the protocols which the GFP of the connected GleisBox-2 is generating"));
    const char *protocols[3] = {"MM2", "DCC", "+fx/M4"};
    for (int i = 0; i < 3; ++i) {
        auto *c = checkBox(GroupBoxCCSchnitteGFP, "CheckBoxGFPProtocols", QPoint(540, 114), 547, 135 + 20 * i, 100,
                           20, 0, QString::fromLatin1(protocols[i]), true);
        c->setProperty("index", i);
        CheckBoxGFPProtocols[i] = c;
    }
    GroupBoxCCSchnitteGFP->hide();
}
