#include "mainwindow/WindowMFX.h"

#include "catalogues/RegisterCatalogue.h"
#include "engine/LineBusy.h"
#include "engine/Sequence6021.h"
#include "engine/Serial1.h"
#include "engine/SerialPorts.h"
#include "engine/Waits.h"
#include "engine/Writers.h"
#include "framework/Dialogs.h"
#include "framework/Val.h"
#include "framework/Menus.h"
#include "mainwindow/ProgressWheel.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "shell/Pictures.h"
#include "texts/ShellTexts.h"
#include "texts/StepMessages.h"
#include "texts/WindowLanguage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>

namespace {
QPointer<WindowMFX> g_window;

// Places a control at window coordinates inside its parent, which sits at
// origin in window coordinates; size 0 keeps the system font's size.
template <typename W>
W *place(W *w, const char *name, QPoint origin, int left, int top, int width, int height, int size)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(left - origin.x(), top - origin.y(), width, height);
    if (size > 0) {
        QFont f = w->font();
        f.setPixelSize(size);
        w->setFont(f);
    }
    return w;
}

QLabel *label(QWidget *parent, const char *name, QPoint origin, int l, int t, int w, int h, int size,
              const QString &text, bool multiline)
{
    auto *lbl = place(new QLabel(parent), name, origin, l, t, w, h, size);
    lbl->setTextFormat(Qt::PlainText);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl->setWordWrap(multiline);
    lbl->setText(text);
    return lbl;
}

QComboBox *popup(QWidget *parent, const char *name, int l, int t, int w, int h, int size,
                 const QStringList &rows, int start)
{
    auto *box = place(new QComboBox(parent), name, {}, l, t, w, h, size);
    box->addItems(rows);
    box->setCurrentIndex(rows.isEmpty() ? -1 : start);
    return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, QPoint origin, int l, int t, int w, int h, int size,
                    const QString &caption, bool on)
{
    auto *box = place(new QCheckBox(caption, parent), name, origin, l, t, w, h, size);
    box->setChecked(on);
    return box;
}

QLineEdit *editField(QWidget *parent, const char *name, int l, int t, int w, int h, const QString &text)
{
    auto *field = place(new QLineEdit(parent), name, {}, l, t, w, h, 0);
    field->setText(text);
    return field;
}

// Paints each row of the results list on the background the window chooses.
class ResultRowDelegate : public QStyledItemDelegate
{
public:
    ResultRowDelegate(WindowMFX *window, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_window(window)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->translate(option.rect.topLeft());
        m_window->ListBoxResults_CellBackgroundPaint(painter, QRect(QPoint(0, 0), option.rect.size()), index.row(),
                                                     index.column());
        painter->restore();
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    WindowMFX *m_window;
};

// A narrow pick list beside its entry field; its rows open wide enough to read.
QComboBox *pickList(QWidget *parent, const char *name, int l, int t)
{
    auto *box = popup(parent, name, l, t, 25, 20, 0, {}, -1);
    box->view()->setMinimumWidth(320);
    return box;
}
} // namespace

WindowMFX *WindowMFX::instance()
{
    if (!g_window) {
        g_window = new WindowMFX;
        g_window->openControls();
        g_window->Event_Open();
        g_window->connectControls();
        g_window->show();
    }
    return g_window;
}

WindowMFX *WindowMFX::existing()
{
    return g_window;
}

WindowMFX::WindowMFX()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
}

WindowMFX::~WindowMFX()
{
    if (g_window == this)
        g_window = nullptr;
}

void WindowMFX::Show()
{
    show();
    raise();
    activateWindow();
}

void WindowMFX::Layout()
{
    MenuBar1::instance()->attachTo(this);
    setObjectName(QStringLiteral("WindowMFX"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Programming FX/+fx/M4 Decoders"));
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(675, 410);
    setCentralWidget(content);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void WindowMFX::CreateControls()
{
    _CreateControls0();
}

void WindowMFX::_CreateControls0()
{
    QWidget *w = centralWidget();
    const QPoint window;

    m_Serial1 = new engine::Serial1(this);
    m_Serial1->setObjectName(QStringLiteral("Serial1"));

    m_PopupMenuPort = popup(w, "PopupMenuPort", 130, 54, 150, 20, 0, {}, 0);
    m_PushButtonApply = place(new QPushButton(QStringLiteral("Set"), w), "PushButtonApply", window, 187, 245, 98, 22, 0);
    m_PushButtonApply->setAutoDefault(false);
    m_PushButtonApply->setEnabled(false);
    m_StaticTextPort = label(w, "StaticTextPort", window, 20, 55, 108, 20, 0, QStringLiteral("Serial port:"), true);
    m_StaticTextRegV = label(w, "StaticTextRegV", window, 20, 117, 80, 20, 0, QStringLiteral("RegV:"), false);

    m_decoderTypes = new QButtonGroup(this);
    auto radio = [&](int index, int left, const char *caption, bool on) {
        auto *b = place(new QRadioButton(QString::fromLatin1(caption), w), "RadioButtonFXorMFX", window, left, 82, 90, 30, 10);
        b->setProperty("index", index);
        b->setChecked(on);
        m_decoderTypes->addButton(b, index);
        m_RadioButtonFXorMFX[index] = b;
    };
    radio(1, 112, "+fx/M4-Decoder", true);
    radio(0, 204, "FX-Decoder", false);

    m_StaticTextValue = label(w, "StaticTextValue", window, 21, 149, 80, 20, 0, QStringLiteral("Value:"), false);
    m_GroupBoxMessage = place(new QGroupBox(w), "GroupBoxMessage", window, 5, 277, 280, 50, 0);
    const QPoint messageBox(5, 277);
    m_StaticTextMessage = label(m_GroupBoxMessage, "StaticTextMessage", messageBox, 12, 283, 269, 37, 10, {}, true);
    m_ProgressWheelProgramming = place(new ProgressWheel(m_StaticTextMessage), "ProgressWheelProgramming",
                                       QPoint(12, 283), 259, 302, 16, 16, 0);
    m_ProgressWheelProgramming->hide();
    m_StaticTextDevice = label(w, "StaticTextDevice", window, 20, 4, 108, 40, 0,
                               QStringLiteral("Digital controlling unit:"), true);
    m_PopupMenuDevice = popup(w, "PopupMenuDevice", 130, 10, 150, 20, 0,
                              {QStringLiteral("Mrkl6021/6051"), QStringLiteral("Intellibox 1 / IR"),
                               QStringLiteral("CC-Schnitte-2")},
                              0);
    m_GroupBoxReply = place(new QGroupBox(w), "GroupBoxReply", window, 5, 340, 280, 50, 0);
    m_StaticTextReply = label(m_GroupBoxReply, "StaticTextReply", QPoint(5, 340), 11, 346, 269, 37, 10, {}, true);
    m_CheckBoxIBprecheckSO = checkBox(w, "CheckBoxIBprecheckSO", window, 20, 210, 155, 30, 9,
                                      QStringLiteral("include checking of IB's Special Options 25 and 907"), false);
    m_CheckBoxIBprecheckSO->hide();
    m_PopupMenuData = popup(w, "PopupMenuData", 446, 78, 80, 20, 12,
                            {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, 3);
    m_PopupMenuData->setToolTip(QStringLiteral("Data-Bits"));
    m_PopupMenuParity = popup(w, "PopupMenuParity", 446, 102, 80, 20, 12,
                              {QStringLiteral("no"), QStringLiteral("odd"), QStringLiteral("even")}, 0);
    m_PopupMenuParity->setToolTip(QStringLiteral("Parity"));
    m_PopupMenuStopp = popup(w, "PopupMenuStopp", 446, 126, 80, 20, 12,
                             {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, 2);
    m_PopupMenuStopp->setToolTip(QStringLiteral("Stopp-Bits"));
    m_StaticTextBaud = label(w, "StaticTextBaud", window, 402, 54, 60, 20, 12, QStringLiteral("Baud:"), false);
    m_CheckBoxCTSon = checkBox(w, "CheckBoxCTSon", window, 532, 54, 130, 20, 10, QStringLiteral("CTS flow control"), true);
    m_StaticTextData = label(w, "StaticTextData", window, 402, 78, 60, 20, 12, QStringLiteral("Data:"), false);
    m_StaticTextParity = label(w, "StaticTextParity", window, 402, 102, 60, 20, 12, QStringLiteral("Parity:"), false);
    m_StaticTextStopp = label(w, "StaticTextStopp", window, 402, 126, 60, 20, 12, QStringLiteral("Stopp:"), false);
    QStringList speeds;
    for (int i = 0; i < 16; ++i)
        speeds << QString::number(BaudrateTable[i]);
    m_PopupMenuBaud = popup(w, "PopupMenuBaud", 446, 54, 80, 20, 12, speeds, 4);
    m_PopupMenuBaud->setToolTip(QStringLiteral("Baudrate"));

    m_ListBoxResults = place(new QTreeWidget(w), "ListBoxResults", window, 400, 215, 255, 185, 10);
    m_ListBoxResults->setColumnCount(2);
    m_ListBoxResults->setHeaderLabels({QString(), QString()});
    m_ListBoxResults->setColumnWidth(0, 180);
    m_ListBoxResults->setColumnWidth(1, 75);
    m_ListBoxResults->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_ListBoxResults->header()->setSectionsMovable(false);
    m_ListBoxResults->header()->setSectionsClickable(false);
    m_ListBoxResults->setRootIsDecorated(false);
    m_ListBoxResults->setItemsExpandable(false);
    m_ListBoxResults->setSortingEnabled(false);
    m_ListBoxResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ListBoxResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ListBoxResults->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ListBoxResults->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_ListBoxResults->setItemDelegate(new ResultRowDelegate(this, m_ListBoxResults));

    m_StaticTextListHeading = label(w, "StaticTextListHeading", window, 405, 197, 192, 18, 10,
                                    QStringLiteral("Already executed:"), false);
    m_EditFieldRegV = editField(w, "EditFieldRegV", 116, 117, 142, 22, {});
    m_ComboBoxRegV = pickList(w, "ComboBoxRegV", 260, 117);
    m_EditFieldValue = editField(w, "EditFieldValue", 116, 149, 142, 22, {});
    m_ComboBoxValue = pickList(w, "ComboBoxValue", 260, 149);
    m_CheckBoxIBoverrideSO = checkBox(w, "CheckBoxIBoverrideSO", window, 20, 240, 155, 30, 9,
                                      QStringLiteral("include overriding of IB's Special Options 25 and 907"), false);
    m_CheckBoxIBoverrideSO->hide();
    m_CheckBoxTranslateZero = checkBox(w, "CheckBoxTranslateZero", window, 116, 174, 280, 20, 10,
                                       QStringLiteral("translate value '0' automatically into '80'"), true);
    m_PushButtonResetPort = place(new QPushButton(QStringLiteral("Break at Port"), w), "PushButtonResetPort", window,
                                  402, 10, 124, 22, 0);
    m_PushButtonResetPort->setAutoDefault(false);
    m_PushButtonResetPort->setEnabled(false);
    radio(2, 20, "mLD/mSD-Decoder", false);
    m_StaticTextMM2Addr = label(w, "StaticTextMM2Addr", window, 21, 206, 80, 20, 0, QStringLiteral("MM2-Addr:"), false);
    m_StaticTextMM2Addr->hide();
    m_EditFieldMM2Addr = editField(w, "EditFieldMM2Addr", 116, 206, 142, 22, QStringLiteral("80"));
    m_EditFieldMM2Addr->hide();
    m_ComboBoxMM2Addr = pickList(w, "ComboBoxMM2Addr", 260, 206);
    m_ComboBoxMM2Addr->hide();
    m_CheckBoxDoBreak = checkBox(w, "CheckBoxDoBreak", window, 532, 78, 130, 20, 10, QStringLiteral("Init. via 'Break'"), true);
    radio(3, 296, "DCC", false);
    m_RadioButtonFXorMFX[3]->hide();

    const QPixmap *(*icons[3])() = {kestrowsmallsignstop, kestrowsmallsigngo, kestrowsmallsignf0};
    const char *tags[3] = {"Stop", "Go", "F0 on/off"};
    const int lefts[3] = {402, 448, 494};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(w);
        if (const QPixmap *icon = icons[i]()) {
            b->setIcon(QIcon(*icon));
            b->setIconSize(icon->size());
        }
        place(b, "BevelButtonStopGo", window, lefts[i], 152, 39, 38, 0);
        b->setProperty("index", i);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setCheckable(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QString::fromLatin1(tags[i]));
        b->setEnabled(false);
        m_BevelButtonStopGo[i] = b;
    }
    m_BevelButtonStopGo[2]->hide();

    m_GroupBoxCCSchnitteGFP = place(new QGroupBox(QStringLiteral("GFP Protocols"), w), "GroupBoxCCSchnitteGFP", window,
                                    540, 114, 122, 86, 0);
    m_GroupBoxCCSchnitteGFP->setToolTip(
        QStringLiteral("set the protocols which the GFP of the connected GleisBox-2 is generating"));
    const char *protocols[3] = {"MM2", "DCC", "+fx/M4"};
    for (int i = 0; i < 3; ++i) {
        auto *c = checkBox(m_GroupBoxCCSchnitteGFP, "CheckBoxGFPProtocols", QPoint(540, 114), 547, 135 + 20 * i, 100,
                           20, 0, QString::fromLatin1(protocols[i]), true);
        c->setProperty("index", i);
        m_CheckBoxGFPProtocols[i] = c;
    }
    m_GroupBoxCCSchnitteGFP->hide();
}

void WindowMFX::AddMenuHandlers()
{
    framework::MenuHandlers::instance().addWindowHandler(this, QStringLiteral("FileMenuClose"),
                                                         [this] { return _FileMenuClose_Action(); });
}

// The controls' own open handlers, which run before the window's.
void WindowMFX::openControls()
{
    PopupMenuPort_Open();
    ComboBoxRegV_Open();
    ComboBoxValue_Open();
    ComboBoxMM2Addr_Open();
    for (int i = 0; i < 3; ++i)
        BevelButtonStopGo_Open(i);
}

QRadioButton *WindowMFX::RadioButtonFXorMFX(int index) const
{
    return index >= 0 && index < 4 ? m_RadioButtonFXorMFX[index] : nullptr;
}

QToolButton *WindowMFX::BevelButtonStopGo(int index) const
{
    return index >= 0 && index < 3 ? m_BevelButtonStopGo[index] : nullptr;
}

QCheckBox *WindowMFX::CheckBoxGFPProtocols(int index) const
{
    return index >= 0 && index < 3 ? m_CheckBoxGFPProtocols[index] : nullptr;
}

QWidget *WindowMFX::control(const QString &name, int index) const
{
    const auto found = centralWidget()->findChildren<QWidget *>(name);
    for (QWidget *c : found) {
        const QVariant i = c->property("index");
        if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index))
            return c;
    }
    return nullptr;
}

// --- the window's own events ---

void WindowMFX::Event_Open()
{
    ExtendBaudrateTable();
    ShowProgrammingMode(false);
    switch (App::instance()->gLanguage) {
    case 1: SetWindowFrench(); break;
    case 2: SetWindowGerman(); break;
    case 4: SetWindowDutch(); break;
    default: SetWindowEnglish(); break;
    }
}

void WindowMFX::Event_Close()
{
}

void WindowMFX::Event_EnableMenuItems()
{
    HelpMenuTipps()->setEnabled(true);
    FileMenuMFX()->setEnabled(true);
    FileMenuClose()->setEnabled(true);
}

bool WindowMFX::_FileMenuClose_Action()
{
    close();
    return false;
}

void WindowMFX::connectControls()
{
    connect(m_PopupMenuPort, &QComboBox::activated, this, [this] { PopupMenuPort_Change(); });
    connect(m_PushButtonApply, &QPushButton::clicked, this, [this] { PushButtonApply_Action(); });
    connect(m_PushButtonResetPort, &QPushButton::clicked, this, [this] { PushButtonResetPort_Action(); });
    // The row colours depend on which row is selected.
    connect(m_ListBoxResults, &QTreeWidget::itemSelectionChanged, m_ListBoxResults->viewport(),
            qOverload<>(&QWidget::update));
    // While the line is busy the port cannot be changed.
    m_PopupMenuPort->installEventFilter(this);
}

bool WindowMFX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_PopupMenuPort && engine::LineBusy::held()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            framework::Beep();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void WindowMFX::closeEvent(QCloseEvent *event)
{
    // A write or port check under way keeps the window open.
    if (engine::LineBusy::held()) {
        framework::Beep();
        event->ignore();
        return;
    }
    Event_Close();
    // The accessor must not hand out a window that is closing.
    if (g_window == this)
        g_window = nullptr;
    event->accept();
}

QAction *WindowMFX::menuItem(const char *name) const
{
    return MenuBar1::instance()->item(QString::fromLatin1(name));
}

QAction *WindowMFX::HelpMenu() const { return menuItem("HelpMenu"); }
QAction *WindowMFX::HelpMenuDCCCV29() const { return menuItem("HelpMenuDCCCV29"); }
QAction *WindowMFX::HelpMenuDCCLongAdr() const { return menuItem("HelpMenuDCCLongAdr"); }
QAction *WindowMFX::MenuItemLanguageSet() const { return menuItem("MenuItemLanguageSet"); }
QAction *WindowMFX::LanguageItemNederland() const { return menuItem("LanguageItemNederland"); }
QAction *WindowMFX::LanguageItemFrench() const { return menuItem("LanguageItemFrench"); }
QAction *WindowMFX::LanguageItemEnglish() const { return menuItem("LanguageItemEnglish"); }
QAction *WindowMFX::LanguageItemGerman() const { return menuItem("LanguageItemGerman"); }
QAction *WindowMFX::UntitledSeparator1() const { return menuItem("UntitledSeparator1"); }
QAction *WindowMFX::HelpMenuTipps() const { return menuItem("HelpMenuTipps"); }
QAction *WindowMFX::AboutMenuItem() const { return menuItem("AboutMenuItem"); }
QAction *WindowMFX::EditMenu() const { return menuItem("EditMenu"); }
QAction *WindowMFX::EditSelectAll() const { return menuItem("EditSelectAll"); }
QAction *WindowMFX::UntitledMenu0() const { return menuItem("UntitledMenu0"); }
QAction *WindowMFX::EditClear() const { return menuItem("EditClear"); }
QAction *WindowMFX::EditPaste() const { return menuItem("EditPaste"); }
QAction *WindowMFX::EditCopy() const { return menuItem("EditCopy"); }
QAction *WindowMFX::EditCut() const { return menuItem("EditCut"); }
QAction *WindowMFX::UntitledMenu1() const { return menuItem("UntitledMenu1"); }
QAction *WindowMFX::EditUndo() const { return menuItem("EditUndo"); }
QAction *WindowMFX::FileMenu() const { return menuItem("FileMenu"); }
QAction *WindowMFX::FileQuit() const { return menuItem("FileQuit"); }
QAction *WindowMFX::UntitledSeparator0() const { return menuItem("UntitledSeparator0"); }
QAction *WindowMFX::FileMenuClose() const { return menuItem("FileMenuClose"); }
QAction *WindowMFX::FileMenuMFX() const { return menuItem("FileMenuMFX"); }

// --- open handlers ---

void WindowMFX::ComboBoxRegV_Open()
{
    QSignalBlocker block(m_ComboBoxRegV);
    m_ComboBoxRegV->clear();
}

void WindowMFX::ComboBoxValue_Open()
{
    QSignalBlocker block(m_ComboBoxValue);
    m_ComboBoxValue->clear();
}

void WindowMFX::ComboBoxMM2Addr_Open()
{
    QSignalBlocker block(m_ComboBoxMM2Addr);
    m_ComboBoxMM2Addr->clear();
}

void WindowMFX::BevelButtonStopGo_Open(int index)
{
    QToolButton *b = BevelButtonStopGo(index);
    b->resize(b->width() - 1, b->height());
}

// --- catalogues and texts ---

void WindowMFX::InitMenuForRegV(qint32 type)
{
    QComboBox *list = ComboBoxRegV();
    QSignalBlocker block(list);
    list->clear();
    list->addItems(catalogues::RegVMenu(type, App::instance()->gLanguage));
    list->setCurrentIndex(-1);
}

void WindowMFX::applyWindowTexts(const texts::WindowTexts &t)
{
    InitMenuForRegV(GetMfxTypeSelected());
    setWindowTitle(t.title);
    StaticTextBaud()->setText(t.baud);
    StaticTextData()->setText(t.data);
    StaticTextParity()->setText(t.parity);
    StaticTextStopp()->setText(t.stopp);
    CheckBoxCTSon()->setText(t.ctsOn);
    CheckBoxDoBreak()->setText(t.doBreak);
    QLabel *device = StaticTextDevice();
    device->setGeometry(device->x(), t.deviceTop, device->width(), t.deviceHeight);
    device->setText(t.device);
    QLabel *port = StaticTextPort();
    port->setGeometry(port->x(), t.portTop, port->width(), t.portHeight);
    port->setText(t.port);
    StaticTextValue()->setText(t.value);
    CheckBoxTranslateZero()->setText(t.translateZero);
    CheckBoxIBprecheckSO()->setText(t.ibPrecheck);
    CheckBoxIBoverrideSO()->setText(t.ibOverride);
    PushButtonApply()->setText(t.apply);
    PushButtonResetPort()->setText(t.resetPort);
    GroupBoxCCSchnitteGFP()->setTitle(t.gfpCaption);
    GroupBoxCCSchnitteGFP()->setToolTip(t.gfpHelpTag);
    StaticTextListHeading()->setText(t.listHeading);
    ListBoxResults()->headerItem()->setText(1, t.valueColumn);
    AdjustDCCDependedToLanguage();
}

void WindowMFX::SetWindowEnglish() { applyWindowTexts(texts::WindowTextsEnglish()); }
void WindowMFX::SetWindowFrench() { applyWindowTexts(texts::WindowTextsFrench()); }
void WindowMFX::SetWindowGerman() { applyWindowTexts(texts::WindowTextsGerman()); }
void WindowMFX::SetWindowDutch() { applyWindowTexts(texts::WindowTextsDutch()); }

void WindowMFX::AdjustDCCDependedToLanguage()
{
    const texts::DccDependedTexts t =
        texts::DccDependedTextsFor(App::instance()->gLanguage, RadioButtonFXorMFX(3)->isChecked());
    StaticTextRegV()->setText(t.regV);
    StaticTextMM2Addr()->setText(t.mm2Addr);
    ListBoxResults()->headerItem()->setText(0, t.regColumn);
}

// --- engine services ---

qint32 WindowMFX::GetMfxTypeSelected() const
{
    for (int i = 0; i < 4; ++i) {
        if (m_RadioButtonFXorMFX[i]->isChecked())
            return i;
    }
    return -1;
}

void WindowMFX::ExtendBaudrateTable()
{
    if (App::instance()->GetMacOSXSubVersion() >= 4) {
        for (int i = 16; i < 20; ++i)
            PopupMenuBaud()->addItem(QString::number(BaudrateTable[i]));
    }
}

void WindowMFX::ShowProgrammingMode(bool on)
{
    WeAreInProgrammingMode = on;
    ProgressWheelProgramming()->setVisible(on);
    StaticTextMessage()->setText(QString());
}

bool WindowMFX::IsCCSchnitte2() const
{
    return PopupMenuDevice()->currentIndex() == 2;
}

void WindowMFX::DisplayInfoText(qint32 step)
{
    const QString message = texts::InfoTextStepMessage(step);
    if (!message.isNull())
        StaticTextMessage()->setText(message);
    StaticTextMessage()->repaint();
}

bool WindowMFX::AskToContinue(const QString &question)
{
    return App::instance()->MessageWithCancel(question);
}

void WindowMFX::ShowFailure(const QString &text)
{
    StaticTextMessage()->setText(text);
    StaticTextMessage()->repaint();
}

// --- port list and line settings ---

void WindowMFX::PopupMenuPort_Open()
{
    QComboBox *list = PopupMenuPort();
    QSignalBlocker block(list);
    list->clear();
    App *app = App::instance();
    const QList<engine::SerialPortInfo> ports = engine::SerialPorts();
    qint32 n = ports.size();
    if (app->gFTDId2xxDriver)
        n += app->GetD2xxPortCount();
    if (n > 0) {
        list->addItem(GetTextSelectSerialPort());
        list->addItem(QStringLiteral("-"));
        // Each row keeps the port it names.
        for (const engine::SerialPortInfo &port : ports)
            list->addItem(port.name, port.path);
        if (app->gFTDId2xxDriver) {
            const qint32 count = app->GetD2xxPortCount();
            for (qint32 j = 0; j < count; ++j)
                list->addItem(app->GetD2xxPortName(j));
        }
    } else {
        list->addItem(GetTextNoSerialPortFound());
    }
    list->setCurrentIndex(0);
}

void WindowMFX::PopupMenuPort_Change()
{
    const bool portRow = PopupMenuPort()->currentIndex() != 0;
    PushButtonResetPort()->setEnabled(portRow);
    PushButtonApply()->setEnabled(portRow);
    for (int i = 0; i < 3; ++i)
        BevelButtonStopGo(i)->setEnabled(false);
    GroupBoxCCSchnitteGFP()->setEnabled(false);
}

QString WindowMFX::portPathOfRow(int row) const
{
    return PopupMenuPort()->itemData(row).toString();
}

QString WindowMFX::GetTextSelectSerialPort() const
{
    return texts::SelectSerialPortText(App::instance()->gLanguage);
}

QString WindowMFX::GetTextNoSerialPortFound() const
{
    return texts::NoSerialPortFoundText(App::instance()->gLanguage);
}

namespace {
// Guards 1 and 2 of the port mapping: a selected row that can be a port.
bool isPortRow(const QComboBox *list, const QString &prompt, const QString &noPort)
{
    const int row = list->currentIndex();
    if (row < 0 || row >= list->count())
        return false;
    const QString text = list->itemText(row);
    return !text.isEmpty() && text != QLatin1String("-") && text != prompt && text != noPort;
}
} // namespace

qint32 WindowMFX::GetSelectedSerialPortIndex() const
{
    if (!isPortRow(PopupMenuPort(), GetTextSelectSerialPort(), GetTextNoSerialPortFound()))
        return -1;
    const qint32 row = PopupMenuPort()->currentIndex();
    const qint32 serialPorts = engine::SerialPorts().size();
    if (serialPorts < 1 || row - 2 >= serialPorts)
        return -1;
    return row - 2;
}

qint32 WindowMFX::GetSelectedD2xxPortIndex() const
{
    if (!isPortRow(PopupMenuPort(), GetTextSelectSerialPort(), GetTextNoSerialPortFound()))
        return -1;
    const qint32 row = PopupMenuPort()->currentIndex();
    const qint32 serialPorts = engine::SerialPorts().size();
    if (App::instance()->GetD2xxPortCount() < 1 || row - 2 < serialPorts)
        return -1;
    return row - 2 - serialPorts;
}

qint32 WindowMFX::GetActualBaud() const
{
    const qint32 row = PopupMenuBaud()->currentIndex();
    if (row < 0)
        return 4;
    if (row <= 15)
        return row;
    App *app = App::instance();
    if (app->GetMacOSXSubVersion() >= 4 && app->gmTranslateBaudrate(row) > 0)
        return app->gmTranslateBaudrate(row);
    return 4;
}

qint32 WindowMFX::GetActualDataBits() const
{
    const qint32 row = PopupMenuData()->currentIndex();
    return row < 0 ? 3 : row;
}

qint32 WindowMFX::GetActualParity() const
{
    const qint32 row = PopupMenuParity()->currentIndex();
    return row < 0 ? 0 : row;
}

qint32 WindowMFX::GetActualStoppBits() const
{
    const qint32 row = PopupMenuStopp()->currentIndex();
    return row < 0 ? 2 : row;
}

bool WindowMFX::GetActualCTSflowcontrol() const
{
    return CheckBoxCTSon()->isChecked();
}

// --- opening a port ---

bool WindowMFX::SetPortBreak(qint32 port)
{
    if (port < 0 || port >= engine::SerialPorts().size() || !m_Serial1)
        return false;
    const int row = port + 2;
    const QString name = PopupMenuPort()->itemText(row);
    const QString path = portPathOfRow(row);

    engine::Serial1::LineSettings settings;
    settings.baud = App::instance()->gmTranslateBaudrate(GetActualBaud());
    settings.dataBits = GetActualDataBits() + 5;
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity};
    settings.parity = parities[qBound(0, GetActualParity(), 2)];
    static const QSerialPort::StopBits stopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                     QSerialPort::TwoStop};
    settings.stopBits = stopBits[qBound(0, GetActualStoppBits(), 2)];
    settings.ctsFlowControl = GetActualCTSflowcontrol();

    // The box names the port, then says why it did not open.
    auto couldNotOpen = [&](const QString &why) {
        QString text = QStringLiteral("Could not open ") + name;
        if (!why.isEmpty())
            text += QStringLiteral("\n\n") + why;
        framework::MessageBox(text);
        return false;
    };
    // A row opens the port it was built for, never another in its place.
    if (path.isEmpty())
        return couldNotOpen(QString());
    if (!m_Serial1->open(path, settings))
        return couldNotOpen(m_Serial1->errorText());
    if (CheckBoxDoBreak()->isChecked()) {
        const bool pulsed = m_Serial1->setBreak(true);
        Wait150miliseconds();
        const bool cleared = m_Serial1->setBreak(false);
        Wait150miliseconds();
        if (!pulsed || !cleared || !m_Serial1->isOpen())
            return couldNotOpen(m_Serial1->errorText());
    }
    for (int i = 0; i < 3; ++i)
        BevelButtonStopGo(i)->setEnabled(true);
    GroupBoxCCSchnitteGFP()->setEnabled(true);
    return true;
}

void WindowMFX::PushButtonResetPort_Action()
{
    if (engine::LineBusy::held()) {
        framework::Beep();
        return;
    }
    engine::LineBusy busy;
    bool ok = false;
    const qint32 serial = GetSelectedSerialPortIndex();
    if (serial >= 0)
        ok = SetPortBreak(serial);
    else
        return;
    StaticTextMessage()->setText(texts::PortCheckMessage(App::instance()->gLanguage, ok));
}

// --- the link layer ---

bool WindowMFX::WriteByte(qint32 b)
{
    return engine::WriteByte(*m_Serial1, b, nullptr);
}

bool WindowMFX::WriteFastString(const QByteArray &s)
{
    return engine::WriteFastString(*m_Serial1, s, nullptr);
}

bool WindowMFX::WriteASCIItoIntellibox(const QByteArray &s)
{
    return engine::WriteASCIIline(*m_Serial1, s, nullptr);
}

void WindowMFX::Wait150miliseconds()
{
    engine::Wait150miliseconds();
}

void WindowMFX::WaitSeconds(qint32 n)
{
    engine::WaitSeconds(n);
}

// --- register writes ---

bool WindowMFX::SetMfxRegValue6021(qint32 port, qint32 regV, qint32 value)
{
    // Register and value travel as address bytes.
    if (!engine::InRange6021(regV, value)) {
        framework::Beep();
        return false;
    }
    if (!SetPortBreak(port))
        return false;
    const QString question = texts::ResetQuestion6021(App::instance()->gLanguage);
    return engine::RunProgramming(*m_Serial1, engine::Sequence6021(regV, value, question), *this);
}

void WindowMFX::PushButtonApply_Action()
{
    if (engine::LineBusy::held()) {
        framework::Beep();
        return;
    }
    engine::LineBusy busy;
    const QString regText = EditFieldRegV()->text();
    const qint32 regV = framework::Val(framework::TextBeforeSeparator(regText));
    qint32 value = framework::Val(framework::TextBeforeSeparator(EditFieldValue()->text()));
    if (regV < 1 || value < 0) {
        framework::Beep();
        return;
    }
    const qint32 serial = GetSelectedSerialPortIndex();
    const qint32 usb = serial < 0 ? GetSelectedD2xxPortIndex() : -1;
    if (serial < 0 && usb < 0) {
        framework::Beep();
        return;
    }
    StaticTextMessage()->setText(QString());
    StaticTextReply()->setText(QString());
    StaticTextMessage()->repaint();
    StaticTextReply()->repaint();
    if (CheckBoxTranslateZero()->isChecked() && value == 0) {
        value = 80;
        EditFieldValue()->setText(QStringLiteral("80"));
    }
    bool written = false;
    const int centralUnit = PopupMenuDevice()->currentIndex();
    if (serial >= 0 && centralUnit == 0) {
        written = SetMfxRegValue6021(serial, regV, value);
    } else {
        // The Intellibox, the CC-Schnitte-2 and the USB link are not served yet.
        framework::Beep();
        return;
    }
    if (written) {
        auto *row = new QTreeWidgetItem(ListBoxResults());
        row->setText(0, regText);
        row->setText(1, QString::number(value));
    }
}

bool WindowMFX::ListBoxResults_CellBackgroundPaint(QPainter *g, const QRect &cell, int row, int column)
{
    (void)column;
    int selected = -1;
    const QModelIndexList rows = ListBoxResults()->selectionModel()->selectedRows();
    for (const QModelIndex &i : rows) {
        if (selected < 0 || i.row() < selected)
            selected = i.row();
    }
    QColor colour;
    if (row == selected)
        colour = QColor(0x4D, 0x66, 0xF0);
    else if (row % 2 == 0)
        colour = QColor(0xCF, 0xFF, 0xAD);
    else
        colour = QColor(0xFF, 0xFF, 0xFF);
    g->fillRect(cell, colour);
    return false;
}
