#pragma once
#include <QMainWindow>

#include "framework/Menus.h"

class QLabel;

// The about window: the program icon, the product name, the version line, the
// author line and the maker's two web addresses; the same in every language.
class WindowAbout : public QMainWindow, public framework::MenuClient
{
    Q_OBJECT
public:
    // The open about window, or a new one (built, not yet shown).
    static WindowAbout *instance();
    // The open about window, or nullptr; never creates one.
    static WindowAbout *existing();

    ~WindowAbout() override;

    // Shows the window, or brings it to the front.
    void Show();

    // The controls, by name.
    QLabel *StaticTextAuthor = nullptr;
    QLabel *StaticTextVersionID = nullptr;
    QLabel *StaticTextHomepage1 = nullptr;
    QLabel *StaticTextMyName = nullptr;
    QLabel *CanvasIcon = nullptr;
    QLabel *StaticTextHomepage2 = nullptr;

    void StaticTextVersionID_Open();

    // --- the window's own events and menu items ---
    void Event_EnableMenuItems() override;
    bool _FileMenuClose_Action();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WindowAbout();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
};
