#pragma once
#include <QList>
#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

// The program's one menu bar: the file menu "Decoders", the edit menu and the
// help menu with its language submenu. Linux has no global menu bar, so each
// window shows a bar of its own made of these same menus and items.
class MenuBar1 : public QObject
{
    Q_OBJECT
public:
    // The single menu bar, built on first use.
    static MenuBar1 *instance();

    void Constructor();
    void Untitled0();  // file menu
    void Untitled1();  // edit menu
    void Untitled2();  // help menu

    QList<QMenu *> menus() const { return m_menus; }
    // Gives a window a bar that shows these menus.
    void attachTo(QMainWindow *window) const;
    // The item of that name anywhere in the bar, or nullptr.
    QAction *item(const QString &name) const;

private:
    MenuBar1() = default;
    QMenu *addMenu(const QString &name, const QString &text);
    QAction *addItem(QMenu *parent, const QString &name, const QString &text, const QString &shortcut);
    QList<QMenu *> m_menus;
};

// The menu items the program relabels or enables, looked up by name in the
// application's menu bar.
QAction *FileMenu();
QAction *FileMenuClose();
QAction *FileMenuMFX();
QAction *AboutMenuItem();
QAction *HelpMenu();
QAction *HelpMenuTipps();
QAction *MenuItemLanguageSet();
QAction *HelpMenuDCCLongAdr();
QAction *HelpMenuDCCCV29();
