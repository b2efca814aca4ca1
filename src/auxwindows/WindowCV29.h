#pragma once
#include <QMainWindow>

#include "framework/Menus.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The CV29 calculator: puts the value of the DCC configuration register CV29
// together from its bits 0 to 5 (a pair of radio buttons each, clear and set)
// or takes a value typed into its field apart into those bits.
class WindowCV29 : public QMainWindow, public framework::MenuClient
{
    Q_OBJECT
public:
    // The open calculator, or a new one (built, not yet shown).
    static WindowCV29 *instance();
    // The open calculator, or nullptr; never creates one.
    static WindowCV29 *existing();

    ~WindowCV29() override;

    // Shows the window, or brings it to the front.
    void Show();

    // The controls, by name. Member 2n of RadioButtonCV29 stands for bit n
    // clear, member 2n+1 for bit n set; the pair lies in GroupBox(n+1).
    QLabel *LabelCV29 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QRadioButton *RadioButtonCV29[12] = {};
    QLabel *HinweisText1 = nullptr;
    QLineEdit *EditFieldCV29 = nullptr;
    QCheckBox *CheckBoxLive = nullptr;
    QPushButton *PushButtonCalc = nullptr;

    // --- control events ---
    void RadioButtonCV29_Action();
    void EditFieldCV29_TextChange();
    void PushButtonCalc_Action();

    // --- the window's own events and menu items ---
    void Event_Activate();
    void Event_EnableMenuItems() override;
    bool _FileClose_Action();

    // Shows bits 0 to 5 of value on the radio buttons; runs no handler.
    void SetCV29RadioButtons(qint32 value);
    // The value, 0 to 63, that the set members show.
    qint32 GetCV29RadioButtons() const;
    // Writes the texts that follow the interface language.
    void AdjustToLanguage();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WindowCV29();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();

    QButtonGroup *m_pairs[6] = {};
    // True while the buttons are being set from a value, so their changes
    // run no handler.
    bool m_settingButtons = false;
};
