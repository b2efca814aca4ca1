/*
 * Every member is a plain pointer, so forward declarations are enough and no Qt header is pulled
 * in here. Each pointer, including every element of the three arrays, starts as nullptr, so code
 * that reads the struct before setupUi sees null rather than an indeterminate address.
 */
#pragma once

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class ProgressWheel;

// The main window's controls, by name; the three control arrays by member
// index. setupUi builds them all, at the form's places and in their start
// states, as a form class would.
struct WindowMFXForm
{
    QComboBox *PopupMenuPort = nullptr;
    QPushButton *PushButtonApply = nullptr;
    QLabel *StaticTextPort = nullptr;
    QLabel *StaticTextRegV = nullptr;
    // Four radio buttons, indexed 0 to 3. A QButtonGroup is exclusive by default, so once they are
    // added to RadioButtonFXorMFXGroup, checking one unchecks the other three.
    QRadioButton *RadioButtonFXorMFX[4] = {};
    QButtonGroup *RadioButtonFXorMFXGroup = nullptr;
    QLabel *StaticTextValue = nullptr;
    QGroupBox *GroupBoxMessage = nullptr;
    QLabel *StaticTextMessage = nullptr;
    ProgressWheel *ProgressWheelProgramming = nullptr;
    QLabel *StaticTextDevice = nullptr;
    QComboBox *PopupMenuDevice = nullptr;
    QGroupBox *GroupBoxReply = nullptr;
    QLabel *StaticTextReply = nullptr;
    QCheckBox *CheckBoxIBprecheckSO = nullptr;
    QComboBox *PopupMenuData = nullptr;
    QComboBox *PopupMenuParity = nullptr;
    QComboBox *PopupMenuStopp = nullptr;
    QLabel *StaticTextBaud = nullptr;
    QCheckBox *CheckBoxCTSon = nullptr;
    QLabel *StaticTextData = nullptr;
    QLabel *StaticTextParity = nullptr;
    QLabel *StaticTextStopp = nullptr;
    QComboBox *PopupMenuBaud = nullptr;
    QTreeWidget *ListBoxResults = nullptr;
    QLabel *StaticTextListHeading = nullptr;
    QLineEdit *EditFieldRegV = nullptr;
    QComboBox *ComboBoxRegV = nullptr;
    QLineEdit *EditFieldValue = nullptr;
    QComboBox *ComboBoxValue = nullptr;
    QCheckBox *CheckBoxIBoverrideSO = nullptr;
    QCheckBox *CheckBoxTranslateZero = nullptr;
    QPushButton *PushButtonResetPort = nullptr;
    QLabel *StaticTextMM2Addr = nullptr;
    QLineEdit *EditFieldMM2Addr = nullptr;
    QComboBox *ComboBoxMM2Addr = nullptr;
    QCheckBox *CheckBoxDoBreak = nullptr;
    // Three tool buttons, indexed 0 to 2; `= {}` value-initialises each element to nullptr.
    QToolButton *BevelButtonStopGo[3] = {};
    QGroupBox *GroupBoxCCSchnitteGFP = nullptr;
    // Three check boxes, indexed 0 to 2, shown inside GroupBoxCCSchnitteGFP.
    QCheckBox *CheckBoxGFPProtocols[3] = {};

    // Must run before any member is dereferenced, because until then every pointer here is null.
    void setupUi(QMainWindow *window);
};
