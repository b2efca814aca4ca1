#pragma once
#include <QMainWindow>
#include <QString>
#include <memory>

#include "engine/Host.h"
#include "engine/Programmer.h"
#include "engine/SetInput.h"
#include "framework/Menus.h"
#include "links/SystemLinks.h"
#include "mainwindow/WindowMFXForm.h"

class PortSettingsPanel;
class QAction;
class QPainter;
class QRect;

namespace engine {
class Serial1;
}
namespace texts {
struct WindowTexts;
}

// The main window: the one window through which registers are written. It
// shows the form and forwards: the engine (engine::Programmer) owns the
// links and runs the writes, the catalogues and texts fill the lists.
class WindowMFX : public QMainWindow, public framework::MenuClient, public engine::Host
{
    Q_OBJECT
public:
    // The open main window, or a new one (built, opened and shown).
    static WindowMFX *instance();
    // The open main window, or nullptr; never creates one.
    static WindowMFX *existing();
    // How each main window built from now on makes its links (a window
    // closed and opened again gets new ones): the system's serial port and
    // USB adapter, unless a test hands in fakes. An empty maker puts the
    // system's back.
    static void SetLinkMaker(engine::LinkMaker maker);

    ~WindowMFX() override;

    // The controls, by name.
    WindowMFXForm ui;

    // True while a register write is under way.
    bool WeAreInProgrammingMode = false;

    // Brings the window to the front.
    void Show();

    engine::Programmer &programmer() { return *m_programmer; }
    // The link of the serial-port rows as the system's serial port, or
    // nullptr when the window was given another kind of link.
    engine::Serial1 *Serial1() const;

    // A control by name (and member index for the arrays), or nullptr.
    QWidget *control(const QString &name, int index = -1) const;

    // --- the window's own events and menu items ---
    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems() override;
    bool _FileMenuClose_Action();

    QAction *HelpMenu() const;
    QAction *HelpMenuDCCCV29() const;
    QAction *HelpMenuDCCLongAdr() const;
    QAction *MenuItemLanguageSet() const;
    QAction *LanguageItemNederland() const;
    QAction *LanguageItemFrench() const;
    QAction *LanguageItemEnglish() const;
    QAction *LanguageItemGerman() const;
    QAction *UntitledSeparator1() const;
    QAction *HelpMenuTipps() const;
    QAction *AboutMenuItem() const;
    QAction *EditMenu() const;
    QAction *EditSelectAll() const;
    QAction *UntitledMenu0() const;
    QAction *EditClear() const;
    QAction *EditPaste() const;
    QAction *EditCopy() const;
    QAction *EditCut() const;
    QAction *UntitledMenu1() const;
    QAction *EditUndo() const;
    QAction *FileMenu() const;
    QAction *FileQuit() const;
    QAction *UntitledSeparator0() const;
    QAction *FileMenuClose() const;
    QAction *FileMenuMFX() const;

    // --- control events ---
    void PopupMenuPort_Open();
    void PopupMenuPort_Change();
    void PushButtonApply_Action();
    void PushButtonResetPort_Action();
    bool ListBoxResults_CellBackgroundPaint(QPainter *g, const QRect &cell, int row, int column);
    void BevelButtonStopGo_Action(int index);
    void CheckBoxGFPProtocols_Action(int index);
    void PopupMenuDevice_Change();
    void ComboBoxMM2Addr_Change();
    void RadioButtonFXorMFX_Action(int index);
    void EditFieldRegV_TextChange();
    void ComboBoxRegV_Change();
    void ComboBoxValue_Change();
    void Serial1_DataAvailable();

    // --- open handlers of the controls ---
    void ComboBoxRegV_Open();
    void ComboBoxValue_Open();
    void ComboBoxMM2Addr_Open();
    void BevelButtonStopGo_Open(int index);

    // --- catalogues and texts ---
    void InitMenuForRegV(qint32 type);
    void InitMenuForMM2Addr();
    void InitMenuForValue(bool MfxTypeChosen, qint32 regV);
    // True while the +fx/M4 or the mLD/mSD decoder type is selected.
    bool MfxTypeChosen() const;
    void SetWindowEnglish();
    void SetWindowFrench();
    void SetWindowGerman();
    void SetWindowDutch();
    void AdjustDCCDependedToLanguage();
    // Shows the help text of the region that holds (x, y), in window
    // coordinates, or empties the message area when none does; does nothing
    // while a write is under way.
    void DisplayHelpTexts(qint32 x, qint32 y);

    // --- hover handlers: entering a control shows its help, leaving it
    // empties the message area ---
    void StaticTextDevice_MouseEnter();
    void StaticTextDevice_MouseExit();
    void PopupMenuDevice_MouseEnter();
    void PopupMenuDevice_MouseExit();
    void StaticTextPort_MouseEnter();
    void StaticTextPort_MouseExit();
    void PopupMenuPort_MouseEnter();
    void PopupMenuPort_MouseExit();
    void PushButtonResetPort_MouseEnter();
    void PushButtonResetPort_MouseExit();
    void StaticTextBaud_MouseEnter();
    void StaticTextBaud_MouseExit();
    void PopupMenuBaud_MouseEnter();
    void PopupMenuBaud_MouseExit();
    void StaticTextData_MouseEnter();
    void StaticTextData_MouseExit();
    void PopupMenuData_MouseEnter();
    void PopupMenuData_MouseExit();
    void StaticTextParity_MouseEnter();
    void StaticTextParity_MouseExit();
    void PopupMenuParity_MouseEnter();
    void PopupMenuParity_MouseExit();
    void StaticTextStopp_MouseEnter();
    void StaticTextStopp_MouseExit();
    void PopupMenuStopp_MouseEnter();
    void PopupMenuStopp_MouseExit();
    void CheckBoxCTSon_MouseEnter();
    void CheckBoxCTSon_MouseExit();
    void CheckBoxDoBreak_MouseEnter();
    void CheckBoxDoBreak_MouseExit();
    void RadioButtonFXorMFX_MouseEnter(int index);
    void RadioButtonFXorMFX_MouseExit(int index);
    void StaticTextRegV_MouseEnter();
    void StaticTextRegV_MouseExit();
    void EditFieldRegV_MouseEnter();
    void EditFieldRegV_MouseExit();
    void ComboBoxRegV_MouseEnter();
    void ComboBoxRegV_MouseExit();
    void StaticTextValue_MouseEnter();
    void StaticTextValue_MouseExit();
    void EditFieldValue_MouseEnter();
    void EditFieldValue_MouseExit();
    void ComboBoxValue_MouseEnter();
    void ComboBoxValue_MouseExit();
    void StaticTextMM2Addr_MouseEnter();
    void StaticTextMM2Addr_MouseExit();
    void EditFieldMM2Addr_MouseEnter();
    void EditFieldMM2Addr_MouseExit();
    void ComboBoxMM2Addr_MouseEnter();
    void ComboBoxMM2Addr_MouseExit();
    void CheckBoxIBprecheckSO_MouseEnter();
    void CheckBoxIBprecheckSO_MouseExit();
    void CheckBoxIBoverrideSO_MouseEnter();
    void CheckBoxIBoverrideSO_MouseExit();
    void PushButtonApply_MouseEnter();
    void PushButtonApply_MouseExit();
    void BevelButtonStopGo_MouseEnter(int index);
    void BevelButtonStopGo_MouseExit(int index);
    void GroupBoxCCSchnitteGFP_MouseEnter();
    void GroupBoxCCSchnitteGFP_MouseExit();

    // --- the programming engine ---
    qint32 GetMfxTypeSelected() const;
    bool IsCCSchnitte2() const;
    void ActionSelectCentralUnit();
    qint32 GetUserDefinedMM2Address();
    void ExtendBaudrateTable();
    void ShowProgrammingMode(bool on) override;
    void DisplayInfoText(qint32 step) override;

    qint32 GetSelectedSerialPortIndex() const;
    qint32 GetSelectedD2xxPortIndex() const;
    QString GetTextSelectSerialPort() const;
    QString GetTextNoSerialPortFound() const;
    qint32 GetActualBaud() const;
    qint32 GetActualDataBits() const;
    qint32 GetActualParity() const;
    qint32 GetActualStoppBits() const;
    bool GetActualCTSflowcontrol() const;

    bool SetPortBreak(qint32 port);
    bool SetD2xxPortBreak(qint32 port);
    bool SetMfxRegValue6021(qint32 port, qint32 regV, qint32 value);
    bool SetMfxRegValueIB(qint32 port, qint32 regV, qint32 value, bool precheckSO);
    bool SetMfxRegValueCCSchnitte2(qint32 port, qint32 regV, qint32 value);
    bool SetMfxRegValueD2xx6021(qint32 port, qint32 regV, qint32 value);
    bool SetMfxRegValueD2xxIB(qint32 port, qint32 regV, qint32 value, bool precheckSO);
    bool SetMfxRegValueD2xxCCSchnitte2(qint32 port, qint32 regV, qint32 value);
    bool WriteByte(qint32 b);
    bool WriteFastString(const QByteArray &s);
    bool WriteASCIItoIntellibox(const QByteArray &s);
    bool WriteD2xxByte(qint32 b);
    bool WriteD2xxFastString(const QByteArray &s);
    bool WriteD2xxASCIItoIntellibox(const QByteArray &s);
    void Wait150miliseconds();
    void WaitSeconds(qint32 n);

    void ActionNothalt();
    void ActionFreigabe();
    void ActionSendF0(bool on);
    void ActionGFPProtocols();
    void ActionCC2SchnitteReply(const QByteArray &s);
    void ActionIB6051Reply(const QByteArray &s);

    // --- what the engine asks of the window ---
    bool AskToContinue(const QString &question) override;
    void ShowFailure(const QString &text) override;
    QString ReplyText() const override;
    void SetReplyText(const QString &text) override;
    bool ReadFlag(engine::Flag flag) const override;
    void EnableDirectCommands(bool on) override;
    void Beep() override;
    void ShowMessageBox(const QString &text) override;
    void ShowWarningBox(const QString &text) override;
    qint32 InterfaceLanguage() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowMFX();
    void AddMenuHandlers();
    void openControls();
    void connectControls();
    // The controls refused while the line is busy.
    QList<QWidget *> lineControls() const;
    // The profile of the central unit the menu shows now, or nullptr.
    const engine::CentralUnitProfile *chosenUnit() const;
    // The serial port with that index, and the USB adapter with that index
    // (kept by the application as the adapter chosen for opening).
    engine::PortRef serialPort(qint32 port) const;
    engine::PortRef usbPort(qint32 index);
    // Keeps the adapter a port names as the application's choice for opening.
    engine::PortRef chooseAdapter(const engine::PortRef &port);
    // The port the port list shows now.
    engine::PortRef selectedPort();
    engine::LineSettings lineSettings() const;
    // What the user entered for a Set on that port, as the controls hold it.
    engine::SetEntry setEntry(const engine::PortRef &port) const;
    // Fills an empty address field with the address a write goes to.
    void showAddress(const engine::SetOutcome &outcome);
    bool write(engine::CentralUnit unit, const engine::PortRef &port, qint32 regV, qint32 value,
               bool precheck = false);
    QAction *menuItem(const char *name) const;
    // The link that serves the port rows of that kind, or nullptr.
    engine::Link *linkOfKind(engine::PortRef::Kind kind) const;
    void applyWindowTexts(const texts::WindowTexts &t);
    // Labels the window in the program's language.
    void applyLanguage();

    engine::Programmer *m_programmer = nullptr;
    // The port list and the line-setting controls.
    std::unique_ptr<PortSettingsPanel> m_ports;
    // The central unit the user picked last.
    const engine::CentralUnitProfile *m_unit = nullptr;
    // The programmer's links.
    engine::Links m_links;
};
