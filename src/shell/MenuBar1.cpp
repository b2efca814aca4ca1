/*
 * Builds one menu bar model, once and lazily: the file, edit and help menus as parentless QMenu
 * objects kept in m_menus. attachTo puts those same menus into a fresh QMenuBar for each window,
 * so every window shares one set of QAction objects. Items carry object names, which both
 * MenuHandlers and the free accessors at the end use to find them. Instance must run before any
 * accessor or handler lookup; each accessor calls it, so the bar is created on first use.
 */
#include "shell/MenuBar1.h"

#include "framework/Menus.h"
#include "shell/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

MenuBar1 *MenuBar1::instance()
{
    // The bar is created on the first call and never deleted; Constructor runs only that once.
    static MenuBar1 *bar = nullptr;
    if (!bar) {
        bar = new MenuBar1;
        bar->Constructor();
    }
    return bar;
}

void MenuBar1::Constructor()
{
    // The build order sets the order in m_menus, and so the order of the menus in every attached
    // bar.
    Untitled0();
    Untitled1();
    Untitled2();
}

QMenu *MenuBar1::addMenu(const QString &name, const QString &text)
{
    // Without a parent, the menu can be shared by several bars; QMenuBar::addMenu does not take
    // ownership of it.
    auto *menu = new QMenu(text);
    menu->menuAction()->setObjectName(name);
    framework::MenuHandlers::instance().setAlwaysEnabled(menu->menuAction());
    // Enabling is recomputed each time a menu opens, so items reflect the current window just
    // before they are seen.
    connect(menu, &QMenu::aboutToShow, this, [] { framework::MenuHandlers::instance().updateEnabling(); });
    return menu;
}

QAction *MenuBar1::addItem(QMenu *parent, const QString &name, const QString &text, const QString &shortcut)
{
    // A "-" caption makes a separator; it is still named, so a name lookup finds it.
    if (text == QLatin1String("-")) {
        QAction *sep = parent->addSeparator();
        sep->setObjectName(name);
        return sep;
    }
    auto *item = new QAction(text, parent);
    item->setObjectName(name);
    // Ctrl stands in for the command key; the shortcut works in every window.
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    // With an application-wide context, the shortcut fires whichever window is active.
    item->setShortcutContext(Qt::ApplicationShortcut);
    parent->addAction(item);
    framework::MenuHandlers::instance().watch(item);
    return item;
}

void MenuBar1::Untitled0()
{
    QMenu *file = addMenu(QStringLiteral("FileMenu"), QStringLiteral("Decoders"));
    m_menus.append(file);
    addItem(file, QStringLiteral("FileMenuMFX"), QStringLiteral("Programming..."), {});
    addItem(file, QStringLiteral("FileMenuClose"), QStringLiteral("Close"), QStringLiteral("Ctrl+W"));
    addItem(file, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"), {});
    QAction *quit = addItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"));
    // QuitRole lets Qt move the item into the application menu on macOS; it has no effect
    // elsewhere.
    quit->setMenuRole(QAction::QuitRole);
    // The quit item carries its own action: close every window (a window may
    // refuse, for example while a write runs), then end the program.
    framework::MenuHandlers::instance().addAppHandler(QStringLiteral("FileQuit"), [] {
        QApplication::closeAllWindows();
        // A top-level widget other than a menu that is still visible after closeAllWindows refused
        // to close, so quitting is abandoned.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->isVisible() && !w->inherits("QMenu"))
                return false;
        }
        QCoreApplication::quit();
        return false;
    });
}

void MenuBar1::Untitled1()
{
    QMenu *edit = addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    m_menus.append(edit);
    addItem(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    addItem(edit, QStringLiteral("UntitledMenu1"), QStringLiteral("-"), {});
    addItem(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
    addItem(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    addItem(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    addItem(edit, QStringLiteral("EditClear"), QStringLiteral("&Delete"), {});
    addItem(edit, QStringLiteral("UntitledMenu0"), QStringLiteral("-"), {});
    addItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Ctrl+A"));
    framework::InstallStandardEditHandlers();
}

void MenuBar1::Untitled2()
{
    QMenu *help = addMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    m_menus.append(help);
    QAction *about = addItem(help, QStringLiteral("AboutMenuItem"), QStringLiteral("About..."), {});
    about->setMenuRole(QAction::AboutRole);
    addItem(help, QStringLiteral("HelpMenuTipps"), QStringLiteral("Hints..."), {});
    addItem(help, QStringLiteral("UntitledSeparator1"), QStringLiteral("-"), {});
    // The submenu's own action carries this name, so the App can relabel it through
    // MenuItemLanguageSet().
    QMenu *language = addMenu(QStringLiteral("MenuItemLanguageSet"), QStringLiteral("Set language"));
    help->addMenu(language);
    struct Flag {
        const char *name;
        const char *text;
        const QPixmap *(*icon)();
    };
    const Flag flags[] = {
        {"LanguageItemGerman", "Deutsch", FRGFlag},
        {"LanguageItemEnglish", "English", BritishFlag},
        {"LanguageItemFrench", "Fran\u00e7ais", FrenchFlag},
        {"LanguageItemNederland", "Nederland", DutchFlag},
    };
    for (const Flag &f : flags) {
        QAction *item = addItem(language, QString::fromLatin1(f.name), QString::fromUtf8(f.text), {});
        // An icon is set only when the flag function returns a pixmap.
        if (const QPixmap *icon = f.icon())
            item->setIcon(QIcon(*icon));
    }
    addItem(help, QStringLiteral("HelpMenuDCCLongAdr"), QStringLiteral("DCC: long addr..."), {});
    addItem(help, QStringLiteral("HelpMenuDCCCV29"), QStringLiteral("DCC: CV #29..."), {});
}

void MenuBar1::attachTo(QMainWindow *window) const
{
    auto *bar = new QMenuBar(window);
    // Turning off the native menu bar keeps the bar inside each window rather than in the
    // platform's global menu bar.
    bar->setNativeMenuBar(false);
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
    window->setMenuBar(bar);
}

QAction *MenuBar1::item(const QString &name) const
{
    return framework::FindMenuItem(m_menus, name);
}

// Each accessor looks its item up by name on every call.
QAction *FileMenu() { return MenuBar1::instance()->item(QStringLiteral("FileMenu")); }
QAction *FileMenuClose() { return MenuBar1::instance()->item(QStringLiteral("FileMenuClose")); }
QAction *FileMenuMFX() { return MenuBar1::instance()->item(QStringLiteral("FileMenuMFX")); }
QAction *AboutMenuItem() { return MenuBar1::instance()->item(QStringLiteral("AboutMenuItem")); }
QAction *HelpMenu() { return MenuBar1::instance()->item(QStringLiteral("HelpMenu")); }
QAction *HelpMenuTipps() { return MenuBar1::instance()->item(QStringLiteral("HelpMenuTipps")); }
QAction *MenuItemLanguageSet() { return MenuBar1::instance()->item(QStringLiteral("MenuItemLanguageSet")); }
QAction *HelpMenuDCCLongAdr() { return MenuBar1::instance()->item(QStringLiteral("HelpMenuDCCLongAdr")); }
QAction *HelpMenuDCCCV29() { return MenuBar1::instance()->item(QStringLiteral("HelpMenuDCCCV29")); }
