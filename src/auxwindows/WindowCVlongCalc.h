#pragma once
#include <QMainWindow>

#include "framework/Menus.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The long-address calculator: turns a DCC long loco address into the values
// of CV17 and CV18, and a pair of CV17 and CV18 values back into the address.
class WindowCVlongCalc : public QMainWindow, public framework::MenuClient
{
    Q_OBJECT
public:
    // The open calculator, or a new one (built, not yet shown).
    static WindowCVlongCalc *instance();
    // The open calculator, or nullptr; never creates one.
    static WindowCVlongCalc *existing();

    ~WindowCVlongCalc() override;

    // Shows the window, or brings it to the front.
    void Show();

    // The controls, by name.
    QLabel *StaticText1 = nullptr;  // label of the address field
    QLabel *StaticText2 = nullptr;  // "CV #17:"
    QLabel *StaticText3 = nullptr;  // "CV #18:"
    QLineEdit *EditField1 = nullptr;  // the long address
    QLineEdit *EditField2 = nullptr;  // CV17
    QLineEdit *EditField3 = nullptr;  // CV18
    QPushButton *PushButton1 = nullptr;  // address to CVs
    QPushButton *PushButton2 = nullptr;  // CVs to address
    QLabel *StaticText4 = nullptr;  // the hint on CV17's two top bits

    // --- control events ---
    void PushButton1_Action();
    void PushButton2_Action();

    // --- the window's own events and menu items ---
    void Event_Activate();
    void Event_EnableMenuItems() override;
    bool _FileClose_Action();
    // Writes the texts that follow the interface language, the title included.
    void AdjustToLanguage();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WindowCVlongCalc();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
};
