#pragma once
#include <QMainWindow>

#include "framework/Menus.h"

class QLabel;

// The hints window: four fixed hints in the interface language of the moment
// the window is built.
class WindowFAQ : public QMainWindow, public framework::MenuClient
{
    Q_OBJECT
public:
    // The open hints window, or a new one (built and shown).
    static WindowFAQ *instance();
    // The open hints window, or nullptr; never creates one.
    static WindowFAQ *existing();

    ~WindowFAQ() override;

    // Shows the window, or brings it to the front.
    void Show();

    // The four hints, by name.
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLabel *StaticText3 = nullptr;
    QLabel *StaticText4 = nullptr;

    // --- the window's own events and menu items ---
    void Event_Resized();
    void Event_EnableMenuItems() override;
    void Event_Open();
    bool _FileMenuClose_Action();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WindowFAQ();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
};
