/*
 * Runs the main window that writes decoder registers through a central unit on a serial or USB
 * line. instance() builds one window, runs the controls' open handlers, then the window's, and
 * only then connects the change handlers. The constructor builds the port settings panel, the
 * links (from a replaceable maker or from the system) and an engine::Programmer, which calls back
 * into the window for texts, flags, waits and messages. The user picks a unit, a port, a decoder
 * type, a register and a value. PushButtonApply_Action builds the set through engine::BuildSet,
 * writes it through the programmer and logs each accepted write in the results list. While
 * Programmer::busy(), an event filter swallows input on the controls that use the line.
 */
#include "mainwindow/WindowMFX.h"

#include "catalogues/AddressCatalogue.h"
#include "catalogues/RegisterCatalogue.h"
#include "catalogues/ValueCatalogue.h"
#include "devices/FTDId2xx.h"
#include "engine/LineBusy.h"
#include "links/Serial1.h"
#include "engine/SetInput.h"
#include "links/SystemLinks.h"
#include "units/CentralUnits.h"
#include "units/CS2Frame.h"
#include "units/Replies.h"
#include "engine/Waits.h"
#include "engine/Writers.h"
#include "framework/Dialogs.h"
#include "framework/FormPlacement.h"
#include "framework/Menus.h"
#include "framework/Val.h"
#include "mainwindow/HoverHelp.h"
#include "mainwindow/PortSettingsPanel.h"
#include "mainwindow/ProgressWheel.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "texts/HelpTexts.h"
#include "texts/Language.h"
#include "texts/ShellTexts.h"
#include "texts/StepMessages.h"
#include "texts/WindowLanguage.h"
#include "units/CentralUnits.h"

#include <optional>

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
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
// The one window handed out by instance(). As a QPointer it becomes null once the window is
// deleted on close. The destructor and closeEvent also clear it, so a closing window is never
// handed out again.
QPointer<WindowMFX> g_window;

// Empty by default. When empty, the constructor falls back to the system links. SetLinkMaker
// replaces it.
engine::LinkMaker &linkMaker()
{
    static engine::LinkMaker maker;
    return maker;
}

// The real links, built on the application's D2xx driver and parented to owner.
engine::Links systemLinks(QObject *owner)
{
    return engine::MakeSystemLinks(App::instance()->gFTDId2xxDriver, owner);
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
    // The painter is moved to the cell's corner, so the window paints a rectangle whose origin is
    // (0, 0), and save/restore undoes that move. The selected state is then dropped, so the
    // default painting draws only the text and does not cover the chosen background with the
    // style's selection highlight.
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
    // Not owned. The delegate is parented to the window's results list, so the window outlives it.
    WindowMFX *m_window;
};
} // namespace

// The change handlers are connected only after both open passes. Nothing that openControls or
// Event_Open sets can therefore run a change handler. A second call just returns the existing
// window.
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

// Unlike instance(), this never creates a window and returns null when none is open.
WindowMFX *WindowMFX::existing()
{
    return g_window;
}

// Takes effect only for windows constructed after the call, because the constructor reads the
// maker once.
void WindowMFX::SetLinkMaker(engine::LinkMaker maker)
{
    linkMaker() = std::move(maker);
}

WindowMFX::WindowMFX()
{
    // Closing deletes the window, which clears g_window through the QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    MenuBar1::instance()->attachTo(this);
    ui.setupUi(this);
    // Parented to the list, so the list deletes it.
    ui.ListBoxResults->setItemDelegate(new ResultRowDelegate(this, ui.ListBoxResults));
    // The two system callbacks run whenever the panel calls them, so they see the application's
    // current driver and OS version, not the values at construction.
    m_ports = std::make_unique<PortSettingsPanel>(
        PortSettingsPanel::Controls{ui.PopupMenuPort, ui.PopupMenuBaud, ui.PopupMenuData, ui.PopupMenuParity,
                                    ui.PopupMenuStopp, ui.CheckBoxCTSon, ui.CheckBoxDoBreak},
        PortSettingsPanel::System{[] { return App::instance()->gFTDId2xxDriver; },
                                  [] { return App::instance()->GetMacOSXSubVersion() >= 4; }});
    // Starts as the unit of the device popup's current row, so picking that same row later is
    // ignored by PopupMenuDevice_Change.
    m_unit = chosenUnit();
    // The links end as the programmer's children: they go after it has let
    // go of them.
    auto *linkOwner = new QObject;
    // A maker set through SetLinkMaker takes precedence over the system links.
    m_links = linkMaker() ? linkMaker()(linkOwner) : systemLinks(linkOwner);
    // The window itself is passed as the programmer's window services, which are the engine
    // services methods further down. The programmer is a child of the window.
    m_programmer = new engine::Programmer(*this, m_links, engine::ProfileOf, this);
    linkOwner->setParent(m_programmer);
    m_programmer->setFrameBuilder(App::instance()->gCANMaster13);
    AddMenuHandlers();
    // A language change anywhere in the application retranslates this window.
    connect(App::instance(), &App::languageChanged, this, [this] { applyLanguage(); });
}

// Clears the global only when it still points here, so a newer window is never forgotten.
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

// Returns the first link of the given kind, or null when m_links has none.
engine::Link *WindowMFX::linkOfKind(engine::PortRef::Kind kind) const
{
    for (const engine::LinkOfKind &l : m_links) {
        if (l.kind == kind)
            return l.link;
    }
    return nullptr;
}

engine::Serial1 *WindowMFX::Serial1() const
{
    // Null both when there is no serial link and when that link is not an engine::Serial1.
    return dynamic_cast<engine::Serial1 *>(linkOfKind(engine::PortRef::Kind::Serial));
}

void WindowMFX::AddMenuHandlers()
{
    // Registers the close command for this window only; it runs _FileMenuClose_Action.
    framework::MenuHandlers::instance().addWindowHandler(this, QStringLiteral("FileMenuClose"),
                                                         [this] { return _FileMenuClose_Action(); });
}

// The controls' own open handlers, which run before the window's.
void WindowMFX::openControls()
{
    // Fills the port list with the current language's placeholder texts.
    PopupMenuPort_Open();
    ComboBoxRegV_Open();
    ComboBoxValue_Open();
    ComboBoxMM2Addr_Open();
    for (int i = 0; i < 3; ++i)
        BevelButtonStopGo_Open(i);
}

void WindowMFX::connectControls()
{
    connect(ui.PopupMenuPort, &QComboBox::activated, this, [this] { PopupMenuPort_Change(); });
    connect(ui.PushButtonApply, &QPushButton::clicked, this, [this] { PushButtonApply_Action(); });
    connect(ui.PushButtonResetPort, &QPushButton::clicked, this, [this] { PushButtonResetPort_Action(); });
    connect(ui.PopupMenuDevice, &QComboBox::activated, this, [this] { PopupMenuDevice_Change(); });
    connect(ui.ComboBoxMM2Addr, &QComboBox::activated, this, [this] { ComboBoxMM2Addr_Change(); });
    // The button group passes the id of the clicked button, which is used as the decoder-type
    // index.
    connect(ui.RadioButtonFXorMFXGroup, &QButtonGroup::idClicked, this,
            [this](int id) { RadioButtonFXorMFX_Action(id); });
    // textChanged also fires on setText, so the register combo box and language changes that set
    // this field go through here too.
    connect(ui.EditFieldRegV, &QLineEdit::textChanged, this, [this] { EditFieldRegV_TextChange(); });
    connect(ui.ComboBoxRegV, &QComboBox::activated, this, [this] { ComboBoxRegV_Change(); });
    connect(ui.ComboBoxValue, &QComboBox::activated, this, [this] { ComboBoxValue_Change(); });
    for (int i = 0; i < 3; ++i) {
        connect(ui.BevelButtonStopGo[i], &QToolButton::clicked, this, [this, i] { BevelButtonStopGo_Action(i); });
        connect(ui.CheckBoxGFPProtocols[i], &QCheckBox::clicked, this, [this, i] { CheckBoxGFPProtocols_Action(i); });
    }
    // The row colours depend on which row is selected.
    connect(ui.ListBoxResults, &QTreeWidget::itemSelectionChanged, ui.ListBoxResults->viewport(),
            qOverload<>(&QWidget::update));
    // While the line is busy, the controls that would use it or change what
    // it is used for refuse the user.
    for (QWidget *guarded : lineControls())
        guarded->installEventFilter(this);
    // Hover help is installed last, once every control exists and is connected.
    HoverHelp::install(this);
}

QList<QWidget *> WindowMFX::lineControls() const
{
    // The same list serves both for installing the filter and for the check in eventFilter, so a
    // control added here is guarded in both places.
    return {ui.PopupMenuPort, ui.PopupMenuDevice, ui.BevelButtonStopGo[0], ui.BevelButtonStopGo[1],
            ui.BevelButtonStopGo[2], ui.CheckBoxGFPProtocols[0], ui.CheckBoxGFPProtocols[1],
            ui.CheckBoxGFPProtocols[2]};
}

bool WindowMFX::eventFilter(QObject *watched, QEvent *event)
{
    // Only the listed controls are filtered, and only while the programmer is busy.
    if (engine::Programmer::busy() && lineControls().contains(qobject_cast<QWidget *>(watched))) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            Beep();
            return true;
        // Releases, wheel turns and key releases are swallowed without a beep. One click beeps
        // once, and a wheel turn cannot change a popup's row.
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
    // Every other event and every other object passes to the normal handling.
    return QMainWindow::eventFilter(watched, event);
}

QAction *WindowMFX::menuItem(const char *name) const
{
    // Menu items live in the shared menu bar and are looked up by name each time.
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
    // The signals are blocked, so clearing the list emits no index change.
    QSignalBlocker block(ui.ComboBoxRegV);
    ui.ComboBoxRegV->clear();
}

void WindowMFX::ComboBoxValue_Open()
{
    QSignalBlocker block(ui.ComboBoxValue);
    ui.ComboBoxValue->clear();
}

void WindowMFX::ComboBoxMM2Addr_Open()
{
    QSignalBlocker block(ui.ComboBoxMM2Addr);
    ui.ComboBoxMM2Addr->clear();
}

void WindowMFX::BevelButtonStopGo_Open(int index)
{
    QToolButton *b = ui.BevelButtonStopGo[index];
    // Each call narrows the button by one pixel.
    b->resize(b->width() - 1, b->height());
}


// type is the decoder-type index from GetMfxTypeSelected. It is -1 when no type button is checked.
void WindowMFX::InitMenuForRegV(qint32 type)
{
    QComboBox *list = ui.ComboBoxRegV;
    QSignalBlocker block(list);
    list->clear();
    list->addItems(catalogues::RegVMenu(type, App::instance()->gLanguage));
    // No row is left chosen, so the register field keeps whatever text it has.
    list->setCurrentIndex(-1);
}

void WindowMFX::InitMenuForValue(bool MfxTypeChosen, qint32 regV)
{
    QComboBox *list = ui.ComboBoxValue;
    QSignalBlocker block(list);
    list->clear();
    const engine::CentralUnitProfile *unit = chosenUnit();
    // The value rows depend on the decoder family, the register, the language and whether the
    // chosen unit is the 6021. With no unit chosen, the 6021 flag is false.
    list->addItems(catalogues::ValueMenu(MfxTypeChosen, regV, App::instance()->gLanguage,
                                         unit && unit->unit == engine::CentralUnit::Mrkl6021));
    list->setCurrentIndex(-1);
}

bool WindowMFX::MfxTypeChosen() const
{
    // Only buttons 1 and 2 count. Button 0 and the DCC button 3 give false.
    return ui.RadioButtonFXorMFX[1]->isChecked() || ui.RadioButtonFXorMFX[2]->isChecked();
}

// --- decoder type, register and value ---

void WindowMFX::RadioButtonFXorMFX_Action(int index)
{
    // A DCC decoder answers on address 3 by default, the others on 80; an
    // address the user entered stays.
    QLineEdit *address = ui.EditFieldMM2Addr;
    // Choosing DCC always sets the DCC default address. Leaving DCC replaces only a field that
    // still holds the DCC default, so a typed address stays.
    if (index == 3)
        address->setText(engine::DefaultAddressText(true));
    else if (address->text() == engine::DefaultAddressText(true))
        address->setText(engine::DefaultAddressText(false));
    // The labels are retranslated before the register menu is rebuilt for the new type.
    AdjustDCCDependedToLanguage();
    InitMenuForRegV(index);
}

void WindowMFX::EditFieldRegV_TextChange()
{
    InitMenuForValue(MfxTypeChosen(), framework::Val(ui.EditFieldRegV->text()));
}

void WindowMFX::ComboBoxRegV_Change()
{
    const int row = ui.ComboBoxRegV->currentIndex();
    // A negative row means nothing is chosen, so the field stays as it is.
    if (row < 0)
        return;
    // This setText already runs EditFieldRegV_TextChange through textChanged. The call at the end
    // rebuilds the value menu again from the same text.
    ui.EditFieldRegV->setText(ui.ComboBoxRegV->itemText(row));
    // A long row shows its register number, not its end.
    ui.EditFieldRegV->setCursorPosition(0);
    InitMenuForValue(MfxTypeChosen(), framework::Val(ui.EditFieldRegV->text()));
}

void WindowMFX::ComboBoxValue_Change()
{
    const int row = ui.ComboBoxValue->currentIndex();
    if (row >= 0) {
        // Only the text before the separator of the chosen row goes into the value field.
        ui.EditFieldValue->setText(framework::TextBeforeSeparator(ui.ComboBoxValue->itemText(row)));
        ui.EditFieldValue->setCursorPosition(0);
    }
}

void WindowMFX::applyWindowTexts(const texts::WindowTexts &t)
{
    // The register menu is rebuilt first, in the new language and for the type that is checked.
    InitMenuForRegV(GetMfxTypeSelected());
    setWindowTitle(t.title);
    ui.StaticTextBaud->setText(t.baud);
    ui.StaticTextData->setText(t.data);
    ui.StaticTextParity->setText(t.parity);
    ui.StaticTextStopp->setText(t.stopp);
    ui.CheckBoxCTSon->setText(t.ctsOn);
    ui.CheckBoxDoBreak->setText(t.doBreak);
    QLabel *device = ui.StaticTextDevice;
    // The label's top and height come from the language's texts. centreOnTextLineOf then lines it
    // up with the popup beside it, and only after that is the caption set.
    device->setGeometry(device->x(), t.deviceTop, device->width(), t.deviceHeight);
    framework::centreOnTextLineOf(device, ui.PopupMenuDevice);
    device->setText(t.device);
    QLabel *port = ui.StaticTextPort;
    port->setGeometry(port->x(), t.portTop, port->width(), t.portHeight);
    framework::centreOnTextLineOf(port, ui.PopupMenuPort);
    port->setText(t.port);
    ui.StaticTextValue->setText(t.value);
    ui.CheckBoxTranslateZero->setText(t.translateZero);
    ui.CheckBoxIBprecheckSO->setText(t.ibPrecheck);
    ui.CheckBoxIBoverrideSO->setText(t.ibOverride);
    ui.PushButtonApply->setText(t.apply);
    ui.PushButtonResetPort->setText(t.resetPort);
    ui.GroupBoxCCSchnitteGFP->setTitle(t.gfpCaption);
    ui.GroupBoxCCSchnitteGFP->setToolTip(t.gfpHelpTag);
    ui.StaticTextListHeading->setText(t.listHeading);
    // Only the value column is set here. The register column depends on DCC and is set by
    // AdjustDCCDependedToLanguage at the end.
    ui.ListBoxResults->headerItem()->setText(1, t.valueColumn);
    AdjustDCCDependedToLanguage();
}

void WindowMFX::SetWindowEnglish() { applyWindowTexts(texts::WindowTextsEnglish()); }
void WindowMFX::SetWindowFrench() { applyWindowTexts(texts::WindowTextsFrench()); }
void WindowMFX::SetWindowGerman() { applyWindowTexts(texts::WindowTextsGerman()); }
void WindowMFX::SetWindowDutch() { applyWindowTexts(texts::WindowTextsDutch()); }

void WindowMFX::applyLanguage()
{
    // The language is read from the application each time, so this always matches its current
    // setting.
    applyWindowTexts(texts::WindowTextsFor(App::instance()->gLanguage));
}

void WindowMFX::AdjustDCCDependedToLanguage()
{
    // The register label, the address label and the first column heading change with both the
    // language and whether DCC is checked.
    const texts::DccDependedTexts t =
        texts::DccDependedTextsFor(App::instance()->gLanguage, ui.RadioButtonFXorMFX[3]->isChecked());
    ui.StaticTextRegV->setText(t.regV);
    ui.StaticTextMM2Addr->setText(t.mm2Addr);
    ui.ListBoxResults->headerItem()->setText(0, t.regColumn);
}

// --- hover help ---

void WindowMFX::DisplayHelpTexts(qint32 x, qint32 y)
{
    // The step messages of a write stay readable.
    if (WeAreInProgrammingMode)
        return;
    // Help regions are given in the central widget's coordinates.
    QWidget *window = centralWidget();
    // Controls inside a group box are placed in its coordinates.
    const auto placeOf = [this, window](const char *name, int member) {
        const QWidget *c = control(QString::fromLatin1(name), member);
        // A control that is not found gets an empty rectangle, so no region can be matched through
        // it.
        return c ? QRect(c->mapTo(window, QPoint(0, 0)), c->size()) : QRect();
    };
    const auto isShown = [this](const char *name) {
        const QWidget *c = control(QString::fromLatin1(name));
        return c && !c->isHidden();
    };
    // The exit handlers pass (-1, -1). When no region lies there, the message is blanked.
    const texts::HelpRegion *region = texts::HelpRegionAt(x, y, placeOf, isShown);
    if (!region) {
        ui.StaticTextMessage->setText(QString());
        return;
    }
    texts::HelpChoice choice;
    switch (region->variant) {
    case texts::HelpVariant::CentralUnit:
        // The help text for the unit depends on whether CC-Schnitte 2 is chosen.
        choice.ccSchnitte2 = IsCCSchnitte2();
        break;
    case texts::HelpVariant::DecoderType:
        choice.dcc = ui.RadioButtonFXorMFX[3]->isChecked();
        break;
    case texts::HelpVariant::Caption: {
        QWidget *c = control(QString::fromLatin1(region->control), region->member);
        // Only buttons give a caption. Any other control leaves the choice's caption empty.
        if (auto *button = qobject_cast<QAbstractButton *>(c))
            choice.caption = button->text();
        break;
    }
    case texts::HelpVariant::One:
        break;
    }
    ui.StaticTextMessage->setText(texts::HelpText(App::instance()->gLanguage, region->number, choice));
}

namespace {
// Entering a control passes its top-left corner in window coordinates plus
// the control's offset.
void ShowHelpOf(WindowMFX *w, const QWidget *control, int dx, int dy)
{
    // The offset is mapped along with the corner, so (2, 2) looks two pixels inside the control.
    const QPoint p = control->mapTo(w->centralWidget(), QPoint(dx, dy));
    w->DisplayHelpTexts(p.x(), p.y());
}
} // namespace

// Most enter handlers look two pixels inside the control. Labels, radio buttons and the apply and
// reset buttons use their exact corner. Each exit clears the help through (-1, -1).
void WindowMFX::StaticTextDevice_MouseEnter() { ShowHelpOf(this, ui.StaticTextDevice, 2, 2); }
void WindowMFX::StaticTextDevice_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PopupMenuDevice_MouseEnter() { ShowHelpOf(this, ui.PopupMenuDevice, 2, 2); }
void WindowMFX::PopupMenuDevice_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextPort_MouseEnter() { ShowHelpOf(this, ui.StaticTextPort, 0, 0); }
void WindowMFX::StaticTextPort_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PopupMenuPort_MouseEnter() { ShowHelpOf(this, ui.PopupMenuPort, 2, 2); }
void WindowMFX::PopupMenuPort_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PushButtonResetPort_MouseEnter() { ShowHelpOf(this, ui.PushButtonResetPort, 0, 0); }
void WindowMFX::PushButtonResetPort_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextBaud_MouseEnter() { ShowHelpOf(this, ui.StaticTextBaud, 2, 2); }
void WindowMFX::StaticTextBaud_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PopupMenuBaud_MouseEnter() { ShowHelpOf(this, ui.PopupMenuBaud, 2, 2); }
void WindowMFX::PopupMenuBaud_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextData_MouseEnter() { ShowHelpOf(this, ui.StaticTextData, 2, 2); }
void WindowMFX::StaticTextData_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PopupMenuData_MouseEnter() { ShowHelpOf(this, ui.PopupMenuData, 2, 2); }
void WindowMFX::PopupMenuData_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextParity_MouseEnter() { ShowHelpOf(this, ui.StaticTextParity, 2, 2); }
void WindowMFX::StaticTextParity_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PopupMenuParity_MouseEnter() { ShowHelpOf(this, ui.PopupMenuParity, 2, 2); }
void WindowMFX::PopupMenuParity_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextStopp_MouseEnter() { ShowHelpOf(this, ui.StaticTextStopp, 2, 2); }
void WindowMFX::StaticTextStopp_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PopupMenuStopp_MouseEnter() { ShowHelpOf(this, ui.PopupMenuStopp, 2, 2); }
void WindowMFX::PopupMenuStopp_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::CheckBoxCTSon_MouseEnter() { ShowHelpOf(this, ui.CheckBoxCTSon, 2, 2); }
void WindowMFX::CheckBoxCTSon_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::CheckBoxDoBreak_MouseEnter() { ShowHelpOf(this, ui.CheckBoxDoBreak, 2, 2); }
void WindowMFX::CheckBoxDoBreak_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::RadioButtonFXorMFX_MouseEnter(int index) { ShowHelpOf(this, ui.RadioButtonFXorMFX[index], 0, 0); }
void WindowMFX::RadioButtonFXorMFX_MouseExit(int) { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextRegV_MouseEnter() { ShowHelpOf(this, ui.StaticTextRegV, 0, 0); }
void WindowMFX::StaticTextRegV_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::EditFieldRegV_MouseEnter() { ShowHelpOf(this, ui.EditFieldRegV, 2, 2); }
void WindowMFX::EditFieldRegV_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::ComboBoxRegV_MouseEnter() { ShowHelpOf(this, ui.ComboBoxRegV, 2, 2); }
void WindowMFX::ComboBoxRegV_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextValue_MouseEnter() { ShowHelpOf(this, ui.StaticTextValue, 0, 0); }
void WindowMFX::StaticTextValue_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::EditFieldValue_MouseEnter() { ShowHelpOf(this, ui.EditFieldValue, 2, 2); }
void WindowMFX::EditFieldValue_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::ComboBoxValue_MouseEnter() { ShowHelpOf(this, ui.ComboBoxValue, 2, 2); }
void WindowMFX::ComboBoxValue_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::StaticTextMM2Addr_MouseEnter() { ShowHelpOf(this, ui.StaticTextMM2Addr, 0, 0); }
void WindowMFX::StaticTextMM2Addr_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::EditFieldMM2Addr_MouseEnter() { ShowHelpOf(this, ui.EditFieldMM2Addr, 2, 2); }
void WindowMFX::EditFieldMM2Addr_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::ComboBoxMM2Addr_MouseEnter() { ShowHelpOf(this, ui.ComboBoxMM2Addr, 2, 2); }
void WindowMFX::ComboBoxMM2Addr_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::CheckBoxIBprecheckSO_MouseEnter() { ShowHelpOf(this, ui.CheckBoxIBprecheckSO, 2, 2); }
void WindowMFX::CheckBoxIBprecheckSO_MouseExit() { DisplayHelpTexts(-1, -1); }
// 20 down, not 2: the point falls in the lower box's own region only.
void WindowMFX::CheckBoxIBoverrideSO_MouseEnter() { ShowHelpOf(this, ui.CheckBoxIBoverrideSO, 2, 20); }
void WindowMFX::CheckBoxIBoverrideSO_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::PushButtonApply_MouseEnter() { ShowHelpOf(this, ui.PushButtonApply, 0, 0); }
void WindowMFX::PushButtonApply_MouseExit() { DisplayHelpTexts(-1, -1); }
void WindowMFX::BevelButtonStopGo_MouseEnter(int index) { ShowHelpOf(this, ui.BevelButtonStopGo[index], 2, 2); }
void WindowMFX::BevelButtonStopGo_MouseExit(int) { DisplayHelpTexts(-1, -1); }
void WindowMFX::GroupBoxCCSchnitteGFP_MouseEnter() { ShowHelpOf(this, ui.GroupBoxCCSchnitteGFP, 2, 2); }
void WindowMFX::GroupBoxCCSchnitteGFP_MouseExit() { DisplayHelpTexts(-1, -1); }


void WindowMFX::PopupMenuPort_Open()
{
    // The panel needs the placeholder texts to tell its placeholder rows apart from real ports.
    m_ports->fillPortList(GetTextSelectSerialPort(), GetTextNoSerialPortFound());
}


QString WindowMFX::GetTextSelectSerialPort() const
{
    return texts::SelectSerialPortText(App::instance()->gLanguage);
}

QString WindowMFX::GetTextNoSerialPortFound() const
{
    return texts::NoSerialPortFoundText(App::instance()->gLanguage);
}

qint32 WindowMFX::GetSelectedSerialPortIndex() const
{
    // Both index methods pass the same placeholder texts, so a placeholder row is not counted as a
    // port.
    return m_ports->serialIndex(GetTextSelectSerialPort(), GetTextNoSerialPortFound());
}

qint32 WindowMFX::GetSelectedD2xxPortIndex() const
{
    return m_ports->usbIndex(GetTextSelectSerialPort(), GetTextNoSerialPortFound());
}

// These read the line settings straight from the panel's controls.
qint32 WindowMFX::GetActualBaud() const { return m_ports->baudCode(); }
qint32 WindowMFX::GetActualDataBits() const { return m_ports->dataBitsRow(); }
qint32 WindowMFX::GetActualParity() const { return m_ports->parityRow(); }
qint32 WindowMFX::GetActualStoppBits() const { return m_ports->stopBitsRow(); }
bool WindowMFX::GetActualCTSflowcontrol() const { return m_ports->ctsFlowControl(); }


// Colours every cell of a row alike; the column is ignored. For example, with rows 1 and 3
// selected, row 1 is blue, and row 3, being odd, is white. Row 4 is green. The method always
// returns false.
bool WindowMFX::ListBoxResults_CellBackgroundPaint(QPainter *g, const QRect &cell, int row, int column)
{
    (void)column;
    // The lowest selected row is the only one painted as selected. It is -1 when nothing is
    // selected.
    int selected = -1;
    const QModelIndexList rows = ui.ListBoxResults->selectionModel()->selectedRows();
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

// An index of -1 finds a control with no "index" property. Any other index finds the control whose
// "index" property equals it, for example the fourth decoder-type button with index 3. The search
// covers every descendant of the central widget, and the first match is returned.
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
    // The baud list is extended and programming mode is turned off before the texts are applied.
    ExtendBaudrateTable();
    ShowProgrammingMode(false);
    applyLanguage();
}

void WindowMFX::Event_Close()
{
}

void WindowMFX::Event_EnableMenuItems()
{
    // These three items are always enabled while this window is used.
    HelpMenuTipps()->setEnabled(true);
    FileMenuMFX()->setEnabled(true);
    FileMenuClose()->setEnabled(true);
}

bool WindowMFX::_FileMenuClose_Action()
{
    // The close passes through closeEvent, which may refuse it.
    close();
    return false;
}


void WindowMFX::closeEvent(QCloseEvent *event)
{
    // A write or port check under way keeps the window open.
    if (engine::LineBusy::held()) {
        framework::Beep();
        event->ignore();
        return;
    }
    // Runs only when the close goes ahead.
    Event_Close();
    // The window's ports go with it: an adapter left open here would be
    // reset, not opened afresh, by the next window, and after a replug that
    // reset fails.
    m_programmer->closeLinks();
    // The accessor must not hand out a window that is closing.
    if (g_window == this)
        g_window = nullptr;
    event->accept();
}


// --- engine services ---

qint32 WindowMFX::GetMfxTypeSelected() const
{
    // Returns the index, from 0 to 3, of the checked type button. It returns -1 when none is
    // checked, which happens after ActionSelectCentralUnit unchecks a hidden DCC button.
    for (int i = 0; i < 4; ++i) {
        if (ui.RadioButtonFXorMFX[i]->isChecked())
            return i;
    }
    return -1;
}

void WindowMFX::ExtendBaudrateTable()
{
    m_ports->extendBaudList();
}

void WindowMFX::ShowProgrammingMode(bool on)
{
    // The flag stops hover help from overwriting the step messages. The wheel shows while it is
    // on, and the message line starts empty either way.
    WeAreInProgrammingMode = on;
    ui.ProgressWheelProgramming->setVisible(on);
    ui.StaticTextMessage->setText(QString());
}

bool WindowMFX::IsCCSchnitte2() const
{
    const engine::CentralUnitProfile *unit = chosenUnit();
    return unit && unit->unit == engine::CentralUnit::CCSchnitte2;
}

const engine::CentralUnitProfile *WindowMFX::chosenUnit() const
{
    // Null when the current row has no profile, so each caller checks it.
    return engine::ProfileOfRow(ui.PopupMenuDevice->currentIndex());
}

void WindowMFX::DisplayInfoText(qint32 step)
{
    const QString message = texts::InfoTextStepMessage(step);
    // A step with no message leaves the previous text in place.
    if (!message.isNull())
        ui.StaticTextMessage->setText(message);
    // repaint paints at once, without waiting for the event loop, so the text shows while the step
    // is still running.
    ui.StaticTextMessage->repaint();
}

bool WindowMFX::AskToContinue(const QString &question)
{
    // The scope lasts for the dialog, so the question is owned by this window.
    const framework::DialogOwnerScope owner(this);
    // Returns the user's answer from the dialog, which has a cancel choice.
    return App::instance()->MessageWithCancel(question);
}

void WindowMFX::ShowFailure(const QString &text)
{
    ui.StaticTextMessage->setText(text);
    ui.StaticTextMessage->repaint();
}

QString WindowMFX::ReplyText() const
{
    return ui.StaticTextReply->text();
}

void WindowMFX::SetReplyText(const QString &text)
{
    ui.StaticTextReply->setText(text);
}

bool WindowMFX::ReadFlag(engine::Flag flag) const
{
    // OverrideSpecialOptions is the only flag; it is read from its check box.
    switch (flag) {
    case engine::Flag::OverrideSpecialOptions:
        return ui.CheckBoxIBoverrideSO->isChecked();
    }
    return false;
}

void WindowMFX::EnableDirectCommands(bool on)
{
    // Disables or enables the stop, go and F0 buttons and the protocol group together.
    for (int i = 0; i < 3; ++i)
        ui.BevelButtonStopGo[i]->setEnabled(on);
    ui.GroupBoxCCSchnitteGFP->setEnabled(on);
}

void WindowMFX::Beep()
{
    framework::Beep();
}

void WindowMFX::ShowMessageBox(const QString &text)
{
    // As in AskToContinue, the dialog is owned by this window for as long as it is open.
    const framework::DialogOwnerScope owner(this);
    framework::MessageBox(text);
}

void WindowMFX::ShowWarningBox(const QString &text)
{
    const framework::DialogOwnerScope owner(this);
    framework::WarningBox(text);
}

qint32 WindowMFX::InterfaceLanguage() const
{
    return App::instance()->gLanguage;
}

// --- central unit and address ---

void WindowMFX::ActionSelectCentralUnit()
{
    // Does nothing without a profile for the chosen row.
    const engine::CentralUnitProfile *unit = chosenUnit();
    if (!unit)
        return;
    // The programmer is given the unit before any control changes.
    m_programmer->setCentralUnit(*unit);
    // The two Intellibox option boxes, the address controls and the DCC button show or hide
    // according to the unit's profile.
    ui.CheckBoxIBprecheckSO->setVisible(unit->showsIntelliboxOptions);
    ui.CheckBoxIBoverrideSO->setVisible(unit->showsIntelliboxOptions);
    ui.StaticTextMM2Addr->setVisible(unit->showsAddress);
    ui.EditFieldMM2Addr->setVisible(unit->showsAddress);
    ui.ComboBoxMM2Addr->setVisible(unit->showsAddress);
    QRadioButton *dcc = ui.RadioButtonFXorMFX[3];
    dcc->setVisible(unit->showsAddress);
    if (!unit->showsAddress && dcc->isChecked()) {
        // A hidden DCC button is deselected, and no other takes its place.
        QButtonGroup *group = ui.RadioButtonFXorMFXGroup;
        // A group that allows exactly one choice cannot uncheck its checked button. Exclusivity is
        // therefore switched off for the uncheck and then restored.
        group->setExclusive(false);
        dcc->setChecked(false);
        group->setExclusive(true);
    }
    ui.BevelButtonStopGo[2]->setVisible(unit->showsF0AndProtocols);
    ui.GroupBoxCCSchnitteGFP->setVisible(unit->showsF0AndProtocols);
    // The labels follow the DCC button, which may have just been unchecked.
    AdjustDCCDependedToLanguage();
    // The direct commands are disabled after every change of unit.
    EnableDirectCommands(false);
    // The panel sets the line settings to the unit's defaults.
    m_ports->applyDefaults(unit->line);
    if (unit->untickTranslateZero)
        ui.CheckBoxTranslateZero->setChecked(false);
    if (unit->showsAddress) {
        // The address menu is refilled, and the field is overwritten with the non-DCC default,
        // whatever was typed there.
        InitMenuForMM2Addr();
        ui.EditFieldMM2Addr->setText(engine::DefaultAddressText(false));
    }
}

void WindowMFX::InitMenuForMM2Addr()
{
    QComboBox *list = ui.ComboBoxMM2Addr;
    QSignalBlocker block(list);
    list->clear();
    list->addItems(catalogues::MM2AddrMenu());
    // As with the other menus, no row is left chosen after filling.
    list->setCurrentIndex(-1);
}

void WindowMFX::ComboBoxMM2Addr_Change()
{
    const int row = ui.ComboBoxMM2Addr->currentIndex();
    if (row >= 0) {
        // The chosen row's text is copied to the address field, showing it from its start.
        ui.EditFieldMM2Addr->setText(ui.ComboBoxMM2Addr->itemText(row));
        ui.EditFieldMM2Addr->setCursorPosition(0);
    }
}

qint32 WindowMFX::GetUserDefinedMM2Address()
{
    QLineEdit *field = ui.EditFieldMM2Addr;
    // An empty field is filled with the default for the checked type, so the field shows the
    // address that is used. For example, with DCC checked it gets DefaultAddressText(true), which
    // is then parsed.
    if (field->text().isEmpty())
        field->setText(engine::DefaultAddressText(ui.RadioButtonFXorMFX[3]->isChecked()));
    return framework::Val(field->text());
}

void WindowMFX::PopupMenuDevice_Change()
{
    // Picking the unit that is already chosen changes nothing.
    const engine::CentralUnitProfile *unit = chosenUnit();
    // The profiles are compared as pointers, so this relies on ProfileOfRow returning the same
    // pointer for the same row.
    if (unit == m_unit)
        return;
    m_unit = unit;
    ActionSelectCentralUnit();
}

// --- port list and line settings ---

void WindowMFX::PopupMenuPort_Change()
{
    // Picking the row that is already chosen changes nothing.
    if (!m_ports->takePortPick())
        return;
    // Apply and reset work only while a real port row is chosen, not a placeholder.
    const bool portRow = m_ports->portRowChosen();
    ui.PushButtonResetPort->setEnabled(portRow);
    ui.PushButtonApply->setEnabled(portRow);
    // A new port also disables the direct commands.
    EnableDirectCommands(false);
}

engine::PortRef WindowMFX::usbPort(qint32 index)
{
    // A negative index, or no D2xx driver, gives a default-constructed PortRef.
    if (index < 0 || !App::instance()->gFTDId2xxDriver)
        return {};
    return chooseAdapter(m_ports->usbPort(index));
}

engine::PortRef WindowMFX::chooseAdapter(const engine::PortRef &port)
{
    // The adapter chosen for opening, kept by the application.
    App *app = App::instance();
    // A negative index keeps the previously recorded index.
    if (port.index >= 0)
        app->pMyD2xxPortIndexNumber = port.index;
    // An adapter that is not present clears the recorded serial number.
    app->pMyD2xxSerialNumber = port.present ? port.serialNumber : QString();
    return port;
}

engine::PortRef WindowMFX::selectedPort()
{
    const engine::PortRef port = m_ports->chosenPort();
    // Only USB ports are recorded in the application. Serial ports pass through unchanged.
    return port.kind == engine::PortRef::Kind::Usb ? chooseAdapter(port) : port;
}

engine::LineSettings WindowMFX::lineSettings() const
{
    return m_ports->lineSettings();
}

// --- opening a port ---

bool WindowMFX::SetPortBreak(qint32 port)
{
    // A port that maps to no line gives false without a check.
    const engine::PortRef ref = serialPort(port);
    if (ref.kind == engine::PortRef::Kind::None)
        return false;
    const std::optional<bool> opened = m_programmer->checkPort(ref, lineSettings());
    // Both "no result" and "check failed" give false.
    return opened && *opened;
}

bool WindowMFX::SetD2xxPortBreak(qint32 port)
{
    // The index must lie within the application's D2xx port count, and a driver must be loaded.
    if (port < 0 || port >= App::instance()->GetD2xxPortCount() || !App::instance()->gFTDId2xxDriver)
        return false;
    const std::optional<bool> opened = m_programmer->checkPort(usbPort(port), lineSettings());
    return opened && *opened;
}

void WindowMFX::PushButtonResetPort_Action()
{
    // A busy line refuses the check with a beep.
    if (engine::Programmer::busy()) {
        Beep();
        return;
    }
    const engine::PortRef port = selectedPort();
    if (port.kind == engine::PortRef::Kind::None)
        return;
    const std::optional<bool> ok = m_programmer->checkPort(port, lineSettings());
    // No result leaves the message line unchanged. A result shows the language's text for success
    // or failure.
    if (ok)
        ui.StaticTextMessage->setText(texts::PortCheckMessage(App::instance()->gLanguage, *ok));
}

// --- the link layer ---

bool WindowMFX::WriteByte(qint32 b)
{
    // With no serial link, nothing is written and false is returned. The D2xx variants below do
    // the same with the USB link.
    engine::Link *serial = linkOfKind(engine::PortRef::Kind::Serial);
    return serial && engine::WriteByte(*serial, b, nullptr);
}

bool WindowMFX::WriteFastString(const QByteArray &s)
{
    engine::Link *serial = linkOfKind(engine::PortRef::Kind::Serial);
    return serial && engine::WriteFastString(*serial, s, nullptr);
}

bool WindowMFX::WriteASCIItoIntellibox(const QByteArray &s)
{
    engine::Link *serial = linkOfKind(engine::PortRef::Kind::Serial);
    return serial && engine::WriteASCIIline(*serial, s, nullptr);
}

bool WindowMFX::WriteD2xxByte(qint32 b)
{
    engine::Link *usb = linkOfKind(engine::PortRef::Kind::Usb);
    return usb && engine::WriteByte(*usb, b, nullptr);
}

bool WindowMFX::WriteD2xxFastString(const QByteArray &s)
{
    engine::Link *usb = linkOfKind(engine::PortRef::Kind::Usb);
    return usb && engine::WriteFastString(*usb, s, nullptr);
}

bool WindowMFX::WriteD2xxASCIItoIntellibox(const QByteArray &s)
{
    engine::Link *usb = linkOfKind(engine::PortRef::Kind::Usb);
    return usb && engine::WriteASCIIline(*usb, s, nullptr);
}

void WindowMFX::Wait150miliseconds()
{
    // The waits go straight to the engine's timers.
    engine::Wait150miliseconds();
}

void WindowMFX::WaitSeconds(qint32 n)
{
    engine::WaitSeconds(n);
}

// --- register writes ---

engine::SetEntry WindowMFX::setEntry(const engine::PortRef &port) const
{
    // The set reads every field at call time, and the port's line settings come from the panel.
    engine::SetEntry e;
    e.regVText = ui.EditFieldRegV->text();
    e.valueText = ui.EditFieldValue->text();
    e.translateZero = ui.CheckBoxTranslateZero->isChecked();
    e.addressText = ui.EditFieldMM2Addr->text();
    e.dcc = ui.RadioButtonFXorMFX[3]->isChecked();
    e.port = port;
    e.settings = lineSettings();
    e.language = App::instance()->gLanguage;
    e.precheck = ui.CheckBoxIBprecheckSO->isChecked();
    return e;
}

void WindowMFX::showAddress(const engine::SetOutcome &outcome)
{
    // The address field changes only when the outcome carries an address text.
    if (outcome.addressField)
        ui.EditFieldMM2Addr->setText(*outcome.addressField);
}

bool WindowMFX::write(engine::CentralUnit unit, const engine::PortRef &port, qint32 regV, qint32 value,
                      bool precheck)
{
    if (port.kind == engine::PortRef::Kind::None)
        return false;
    // The checkbox precheck in the snapshot is overridden by the caller's value.
    engine::SetEntry entry = setEntry(port);
    entry.precheck = precheck;
    // The profile comes from the unit argument, not from the device popup. So each SetMfxRegValue
    // wrapper writes as its own unit, whatever row is chosen.
    const std::optional<engine::SetOutcome> set = engine::BuildWrite(regV, value, entry, engine::ProfileOf(unit));
    // A value or register that cannot be built beeps and writes nothing, and the address field is
    // left as it is.
    if (!set) {
        Beep();
        return false;
    }
    showAddress(*set);
    // The result is the programmer's result for the write.
    return m_programmer->writeRegister(set->request);
}

engine::PortRef WindowMFX::serialPort(qint32 port) const
{
    return m_ports->serialPort(port);
}

bool WindowMFX::SetMfxRegValue6021(qint32 port, qint32 regV, qint32 value)
{
    // The wrappers choose the unit and take a serial (serialPort) or USB (usbPort) line by index.
    return write(engine::CentralUnit::Mrkl6021, serialPort(port), regV, value);
}

bool WindowMFX::SetMfxRegValueIB(qint32 port, qint32 regV, qint32 value, bool precheckSO)
{
    return write(engine::CentralUnit::Intellibox, serialPort(port), regV, value, precheckSO);
}

bool WindowMFX::SetMfxRegValueCCSchnitte2(qint32 port, qint32 regV, qint32 value)
{
    return write(engine::CentralUnit::CCSchnitte2, serialPort(port), regV, value);
}

bool WindowMFX::SetMfxRegValueD2xx6021(qint32 port, qint32 regV, qint32 value)
{
    return write(engine::CentralUnit::Mrkl6021, usbPort(port), regV, value);
}

bool WindowMFX::SetMfxRegValueD2xxIB(qint32 port, qint32 regV, qint32 value, bool precheckSO)
{
    return write(engine::CentralUnit::Intellibox, usbPort(port), regV, value, precheckSO);
}

bool WindowMFX::SetMfxRegValueD2xxCCSchnitte2(qint32 port, qint32 regV, qint32 value)
{
    return write(engine::CentralUnit::CCSchnitte2, usbPort(port), regV, value);
}

void WindowMFX::PushButtonApply_Action()
{
    // A busy line refuses the write with a beep, before anything is read.
    if (engine::Programmer::busy()) {
        Beep();
        return;
    }
    const engine::CentralUnitProfile *unit = chosenUnit();
    // What cannot be written is refused before anything changes.
    const std::optional<engine::SetOutcome> set =
        unit ? engine::BuildSet(setEntry(selectedPort()), *unit) : std::nullopt;
    if (!set) {
        Beep();
        return;
    }
    // Read before the fields change, so the log shows the register text the set was built from.
    const QString regText = ui.EditFieldRegV->text();
    ui.StaticTextMessage->setText(QString());
    ui.StaticTextReply->setText(QString());
    // repaint clears the old message and reply on screen at once, before the write starts.
    ui.StaticTextMessage->repaint();
    ui.StaticTextReply->repaint();
    // The value field may be rewritten with the text the set actually uses.
    if (set->valueField)
        ui.EditFieldValue->setText(*set->valueField);
    showAddress(*set);
    // A row is logged only when the write succeeds. Column 0 holds the register text and column 1
    // the set's logged value.
    if (m_programmer->writeRegister(set->request)) {
        auto *row = new QTreeWidgetItem(ui.ListBoxResults);
        row->setText(0, regText);
        row->setText(1, set->loggedValue);
    }
}

// --- direct commands and replies ---

void WindowMFX::BevelButtonStopGo_Action(int index)
{
    // Button 0 stops, button 1 gives the go, and button 2 toggles F0. Any other index does
    // nothing.
    switch (index) {
    case 0:
        ActionNothalt();
        break;
    case 1:
        ActionFreigabe();
        break;
    case 2: {
        QToolButton *f0 = ui.BevelButtonStopGo[2];
        // Button 2's checked state is flipped here, and its new state is what gets sent.
        f0->setChecked(!f0->isChecked());
        ActionSendF0(f0->isChecked());
        break;
    }
    default:
        break;
    }
}

void WindowMFX::CheckBoxGFPProtocols_Action(int index)
{
    // While the line is busy the selection cannot be sent, so the box does
    // not keep a tick the track-format processor never got.
    if (engine::Programmer::busy()) {
        QCheckBox *box = ui.CheckBoxGFPProtocols[index];
        // The click has already flipped the box, so flipping it again restores the state it had.
        if (box)
            box->setChecked(!box->isChecked());
        Beep();
        return;
    }
    ActionGFPProtocols();
}

void WindowMFX::ActionNothalt()
{
    m_programmer->stop();
}

void WindowMFX::ActionFreigabe()
{
    m_programmer->go();
}

void WindowMFX::ActionSendF0(bool on)
{
    // Without a line to send on, the address field is left as it is.
    if (engine::Programmer::busy() || !m_programmer->workingLink()) {
        Beep();
        return;
    }
    // The address is used only when the programmer's profile is addressed, and otherwise 0 is
    // sent. Reading it may first fill an empty address field with the default.
    m_programmer->sendF0(on, m_programmer->profile().addressed ? GetUserDefinedMM2Address() : 0,
                         ui.RadioButtonFXorMFX[3]->isChecked());
}

void WindowMFX::ActionGFPProtocols()
{
    // The states of all three boxes are sent together, not just the one that was clicked.
    m_programmer->sendProtocols(ui.CheckBoxGFPProtocols[0]->isChecked(), ui.CheckBoxGFPProtocols[1]->isChecked(),
                                ui.CheckBoxGFPProtocols[2]->isChecked());
}

void WindowMFX::Serial1_DataAvailable()
{
    // Everything waiting on the serial link goes to the programmer. Nothing is read when there is
    // no serial link.
    if (engine::Link *serial = linkOfKind(engine::PortRef::Kind::Serial))
        m_programmer->deliver(serial->readAll());
}

void WindowMFX::ActionCC2SchnitteReply(const QByteArray &s)
{
    // The reply line shows the frame as hex text.
    SetReplyText(engine::CS2FrameHexText(s));
}

void WindowMFX::ActionIB6051Reply(const QByteArray &s)
{
    // Intellibox replies are shown through their own text conversion.
    SetReplyText(engine::IntelliboxReplyText(s));
}
