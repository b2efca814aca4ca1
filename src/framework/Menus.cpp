/*
 * Routes named menu items to handlers bound for the whole program or for one window, and keeps
 * each item's enabled state current. One router serves the process. Under a QApplication it
 * refreshes enabling on every focus change, and each new binding refreshes it too. An item is
 * dispatched and enabled only once watch has been called for it. A window's bindings go when that
 * window is destroyed.
 */
#include "framework/Menus.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

namespace framework {

MenuHandlers &MenuHandlers::instance()
{
    // Allocated on first use and never deleted.
    static MenuHandlers *router = new MenuHandlers;
    return *router;
}

MenuHandlers::MenuHandlers()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this] { updateEnabling(); });
    }
}

void MenuHandlers::addAppHandler(const QString &itemName, Handler handler, Predicate enabled)
{
    // A second binding for the same name replaces the first.
    m_app.insert(itemName, AppBinding{std::move(handler), std::move(enabled)});
    updateEnabling();
}

void MenuHandlers::addWindowHandler(QWidget *window, const QString &itemName, Handler handler)
{
    // The destroyed connection is made once per window, with its first binding, and takes the
    // window's whole table with it.
    if (!m_windows.contains(window)) {
        connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    }
    m_windows[window].insert(itemName, std::move(handler));
    updateEnabling();
}

void MenuHandlers::watch(QAction *item)
{
    m_items.append(item);
    // The name is read when the item fires, so renaming an item changes which binding it runs.
    connect(item, &QAction::triggered, this, [this, item] { dispatch(item->objectName()); });
}

void MenuHandlers::setAlwaysEnabled(QAction *item)
{
    m_alwaysEnabled.append(item);
}

QWidget *MenuHandlers::frontWindow() const
{
    QWidget *active = QApplication::activeWindow();
    // A menu that is the active window is passed over, so a command chosen from it acts on the
    // window behind.
    if (active && !active->inherits("QMenu"))
        return active;
    // m_lastFront changes only in updateEnabling, so this is the front window as of the last focus
    // change or new binding.
    return m_lastFront;
}

bool MenuHandlers::dispatch(const QString &itemName)
{
    QWidget *front = frontWindow();
    if (front) {
        auto it = m_windows.constFind(front);
        // A window binding wins over a program binding of the same name and has no enabled check;
        // the handler's return value is not used.
        if (it != m_windows.constEnd() && it->contains(itemName)) {
            Handler h = it->value(itemName);
            h();
            return true;
        }
    }
    auto app = m_app.constFind(itemName);
    if (app != m_app.constEnd()) {
        // A program command whose predicate says no is not run and reports false, as if nothing
        // were bound.
        if (app->enabled && !app->enabled())
            return false;
        Handler h = app->handler;
        h();
        return true;
    }
    return false;
}

bool MenuHandlers::hasHandler(const QString &itemName) const
{
    // Predicates are not asked here: a program command that is disabled now still counts as
    // handled.
    if (m_app.contains(itemName))
        return true;
    QWidget *front = frontWindow();
    return front && m_windows.value(front).contains(itemName);
}

void MenuHandlers::updateEnabling()
{
    QWidget *active = QApplication::activeWindow();
    if (active && !active->inherits("QMenu"))
        m_lastFront = active;
    QWidget *front = frontWindow();

    // Each item is enabled when something answers it now.
    for (const auto &item : std::as_const(m_items)) {
        if (!item)
            continue;
        const QString name = item->objectName();
        bool enabled = false;
        auto app = m_app.constFind(name);
        if (app != m_app.constEnd())
            enabled = !app->enabled || app->enabled();
        if (front && m_windows.value(front).contains(name))
            enabled = true;
        item->setEnabled(enabled);
    }
    // The front window may enable the items it serves.
    if (auto *client = dynamic_cast<MenuClient *>(front))
        client->Event_EnableMenuItems();
    // An item nothing answers stays disabled, whoever enabled it.
    for (const auto &item : std::as_const(m_items)) {
        // Runs after the client's hook, so an item it enabled with no binding is turned off again.
        // Always-enabled items are set last and override both passes.
        if (item && item->isEnabled() && !hasHandler(item->objectName()))
            item->setEnabled(false);
    }
    for (const auto &item : std::as_const(m_alwaysEnabled)) {
        if (item)
            item->setEnabled(true);
    }
}

QAction *FindMenuItem(const QList<QMenu *> &menus, const QString &itemName)
{
    for (QMenu *menu : menus) {
        if (!menu)
            continue;
        if (menu->menuAction()->objectName() == itemName)
            return menu->menuAction();
        const auto actions = menu->actions();
        for (QAction *a : actions) {
            if (a->objectName() == itemName)
                return a;
            if (a->menu()) {
                if (QAction *found = FindMenuItem({a->menu()}, itemName))
                    return found;
            }
        }
    }
    return nullptr;
}

void InstallStandardEditHandlers()
{
    // Each edit command acts only when the focused widget is a QLineEdit; with focus elsewhere the
    // predicates say no and the handlers do nothing.
    auto field = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
    auto &r = MenuHandlers::instance();
    r.addAppHandler(QStringLiteral("EditUndo"), [field] { if (auto *f = field()) f->undo(); return false; },
                    [field] { auto *f = field(); return f && f->isUndoAvailable(); });
    r.addAppHandler(QStringLiteral("EditCut"), [field] { if (auto *f = field()) f->cut(); return false; },
                    [field] { auto *f = field(); return f && f->hasSelectedText(); });
    r.addAppHandler(QStringLiteral("EditCopy"), [field] { if (auto *f = field()) f->copy(); return false; },
                    [field] { auto *f = field(); return f && f->hasSelectedText(); });
    r.addAppHandler(QStringLiteral("EditPaste"), [field] { if (auto *f = field()) f->paste(); return false; },
                    [field] { return field() != nullptr; });
    r.addAppHandler(QStringLiteral("EditClear"), [field] { if (auto *f = field()) f->del(); return false; },
                    [field] { auto *f = field(); return f && f->hasSelectedText(); });
    r.addAppHandler(QStringLiteral("EditSelectAll"), [field] { if (auto *f = field()) f->selectAll(); return false; },
                    [field] { return field() != nullptr; });
}

} // namespace framework
