#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// Menu items reached by name, and menu commands bound to item names.
//
// A menu item is a QAction whose objectName is the item's name; a menu is a
// QMenu whose menuAction() carries the menu's name. A command is bound to an
// item name either for the whole program or for one window; choosing the
// item runs the front window's handler first, else the program's.
namespace framework {

// A window that enables the menu items it serves while it is in front.
class MenuClient
{
public:
    virtual ~MenuClient() = default;
    virtual void Event_EnableMenuItems() = 0;
};

class MenuHandlers : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool()>;
    using Predicate = std::function<bool()>;

    static MenuHandlers &instance();

    // Binds a program-wide command; enabled (when given) tells whether the
    // item can be chosen now.
    void addAppHandler(const QString &itemName, Handler handler, Predicate enabled = {});
    // Binds a command of one window, answered while that window is in front.
    void addWindowHandler(QWidget *window, const QString &itemName, Handler handler);

    // Routes the item's triggered signal to the bound handlers.
    void watch(QAction *item);
    // Items the router never disables (menus, submenus, separators).
    void setAlwaysEnabled(QAction *item);

    // Runs the command of an item name as if it had been chosen; false when
    // nothing is bound to it.
    bool dispatch(const QString &itemName);
    bool hasHandler(const QString &itemName) const;

    // Sets every watched item's enabled state for the current front window.
    void updateEnabling();

    // The window the menu commands act on: the active window, or the most
    // recently active one when no window has the focus.
    QWidget *frontWindow() const;

private:
    MenuHandlers();
    struct AppBinding {
        Handler handler;
        Predicate enabled;
    };
    QHash<QString, AppBinding> m_app;
    QHash<QWidget *, QHash<QString, Handler>> m_windows;
    QList<QPointer<QAction>> m_items;
    QList<QPointer<QAction>> m_alwaysEnabled;
    QPointer<QWidget> m_lastFront;
};

// Looks an item up by name anywhere in the given menus (submenus included).
QAction *FindMenuItem(const QList<QMenu *> &menus, const QString &itemName);

// The standard editing commands on the focused text field.
void InstallStandardEditHandlers();

} // namespace framework
