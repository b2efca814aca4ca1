#pragma once
#include <QMainWindow>
#include <QString>

#include "engine/Host.h"
#include "framework/Menus.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class ProgressWheel;
class QPainter;
class QRect;

namespace engine {
class Serial1;
}
namespace texts {
struct WindowTexts;
}

// The main window: the one window through which registers are written.
// Every control is reached by its name; the three control arrays by name and
// member index.
class WindowMFX : public QMainWindow, public framework::MenuClient, public engine::Host
{
    Q_OBJECT
public:
    // The open main window, or a new one (built, opened and shown).
    static WindowMFX *instance();
    // The open main window, or nullptr; never creates one.
    static WindowMFX *existing();

    ~WindowMFX() override;

    // True while a register write is under way.
    bool WeAreInProgrammingMode = false;

    // Brings the window to the front.
    void Show();

    // --- controls, by name ---
    engine::Serial1 *Serial1() const { return m_Serial1; }
    QComboBox *PopupMenuPort() const { return m_PopupMenuPort; }
    QPushButton *PushButtonApply() const { return m_PushButtonApply; }
    QLabel *StaticTextPort() const { return m_StaticTextPort; }
    QLabel *StaticTextRegV() const { return m_StaticTextRegV; }
    QRadioButton *RadioButtonFXorMFX(int index) const;
    QLabel *StaticTextValue() const { return m_StaticTextValue; }
    QGroupBox *GroupBoxMessage() const { return m_GroupBoxMessage; }
    QLabel *StaticTextMessage() const { return m_StaticTextMessage; }
    ProgressWheel *ProgressWheelProgramming() const { return m_ProgressWheelProgramming; }
    QLabel *StaticTextDevice() const { return m_StaticTextDevice; }
    QComboBox *PopupMenuDevice() const { return m_PopupMenuDevice; }
    QGroupBox *GroupBoxReply() const { return m_GroupBoxReply; }
    QLabel *StaticTextReply() const { return m_StaticTextReply; }
    QCheckBox *CheckBoxIBprecheckSO() const { return m_CheckBoxIBprecheckSO; }
    QComboBox *PopupMenuData() const { return m_PopupMenuData; }
    QComboBox *PopupMenuParity() const { return m_PopupMenuParity; }
    QComboBox *PopupMenuStopp() const { return m_PopupMenuStopp; }
    QLabel *StaticTextBaud() const { return m_StaticTextBaud; }
    QCheckBox *CheckBoxCTSon() const { return m_CheckBoxCTSon; }
    QLabel *StaticTextData() const { return m_StaticTextData; }
    QLabel *StaticTextParity() const { return m_StaticTextParity; }
    QLabel *StaticTextStopp() const { return m_StaticTextStopp; }
    QComboBox *PopupMenuBaud() const { return m_PopupMenuBaud; }
    QTreeWidget *ListBoxResults() const { return m_ListBoxResults; }
    QLabel *StaticTextListHeading() const { return m_StaticTextListHeading; }
    QLineEdit *EditFieldRegV() const { return m_EditFieldRegV; }
    QComboBox *ComboBoxRegV() const { return m_ComboBoxRegV; }
    QLineEdit *EditFieldValue() const { return m_EditFieldValue; }
    QComboBox *ComboBoxValue() const { return m_ComboBoxValue; }
    QCheckBox *CheckBoxIBoverrideSO() const { return m_CheckBoxIBoverrideSO; }
    QCheckBox *CheckBoxTranslateZero() const { return m_CheckBoxTranslateZero; }
    QPushButton *PushButtonResetPort() const { return m_PushButtonResetPort; }
    QLabel *StaticTextMM2Addr() const { return m_StaticTextMM2Addr; }
    QLineEdit *EditFieldMM2Addr() const { return m_EditFieldMM2Addr; }
    QComboBox *ComboBoxMM2Addr() const { return m_ComboBoxMM2Addr; }
    QCheckBox *CheckBoxDoBreak() const { return m_CheckBoxDoBreak; }
    QToolButton *BevelButtonStopGo(int index) const;
    QGroupBox *GroupBoxCCSchnitteGFP() const { return m_GroupBoxCCSchnitteGFP; }
    QCheckBox *CheckBoxGFPProtocols(int index) const;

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

    // --- open handlers of the controls ---
    void ComboBoxRegV_Open();
    void ComboBoxValue_Open();
    void ComboBoxMM2Addr_Open();
    void BevelButtonStopGo_Open(int index);

    // --- catalogues and texts ---
    void InitMenuForRegV(qint32 type);
    void SetWindowEnglish();
    void SetWindowFrench();
    void SetWindowGerman();
    void SetWindowDutch();
    void AdjustDCCDependedToLanguage();

    // --- the programming engine ---
    qint32 GetMfxTypeSelected() const;
    bool IsCCSchnitte2() const;
    void ExtendBaudrateTable();
    void ShowProgrammingMode(bool on) override;
    void DisplayInfoText(qint32 step) override;
    bool AskToContinue(const QString &question) override;
    void ShowFailure(const QString &text) override;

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
    bool SetMfxRegValue6021(qint32 port, qint32 regV, qint32 value);
    bool WriteByte(qint32 b);
    bool WriteFastString(const QByteArray &s);
    bool WriteASCIItoIntellibox(const QByteArray &s);
    void Wait150miliseconds();
    void WaitSeconds(qint32 n);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowMFX();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
    void openControls();
    void connectControls();
    // The port a row of the port list names, or an empty path.
    QString portPathOfRow(int row) const;
    QAction *menuItem(const char *name) const;
    void applyWindowTexts(const texts::WindowTexts &t);

    engine::Serial1 *m_Serial1 = nullptr;
    QComboBox *m_PopupMenuPort = nullptr;
    QPushButton *m_PushButtonApply = nullptr;
    QLabel *m_StaticTextPort = nullptr;
    QLabel *m_StaticTextRegV = nullptr;
    QRadioButton *m_RadioButtonFXorMFX[4] = {};
    QButtonGroup *m_decoderTypes = nullptr;
    QLabel *m_StaticTextValue = nullptr;
    QGroupBox *m_GroupBoxMessage = nullptr;
    QLabel *m_StaticTextMessage = nullptr;
    ProgressWheel *m_ProgressWheelProgramming = nullptr;
    QLabel *m_StaticTextDevice = nullptr;
    QComboBox *m_PopupMenuDevice = nullptr;
    QGroupBox *m_GroupBoxReply = nullptr;
    QLabel *m_StaticTextReply = nullptr;
    QCheckBox *m_CheckBoxIBprecheckSO = nullptr;
    QComboBox *m_PopupMenuData = nullptr;
    QComboBox *m_PopupMenuParity = nullptr;
    QComboBox *m_PopupMenuStopp = nullptr;
    QLabel *m_StaticTextBaud = nullptr;
    QCheckBox *m_CheckBoxCTSon = nullptr;
    QLabel *m_StaticTextData = nullptr;
    QLabel *m_StaticTextParity = nullptr;
    QLabel *m_StaticTextStopp = nullptr;
    QComboBox *m_PopupMenuBaud = nullptr;
    QTreeWidget *m_ListBoxResults = nullptr;
    QLabel *m_StaticTextListHeading = nullptr;
    QLineEdit *m_EditFieldRegV = nullptr;
    QComboBox *m_ComboBoxRegV = nullptr;
    QLineEdit *m_EditFieldValue = nullptr;
    QComboBox *m_ComboBoxValue = nullptr;
    QCheckBox *m_CheckBoxIBoverrideSO = nullptr;
    QCheckBox *m_CheckBoxTranslateZero = nullptr;
    QPushButton *m_PushButtonResetPort = nullptr;
    QLabel *m_StaticTextMM2Addr = nullptr;
    QLineEdit *m_EditFieldMM2Addr = nullptr;
    QComboBox *m_ComboBoxMM2Addr = nullptr;
    QCheckBox *m_CheckBoxDoBreak = nullptr;
    QToolButton *m_BevelButtonStopGo[3] = {};
    QGroupBox *m_GroupBoxCCSchnitteGFP = nullptr;
    QCheckBox *m_CheckBoxGFPProtocols[3] = {};
};
