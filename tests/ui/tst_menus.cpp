/*
 * Checks the menu bar that MenuBar1 builds: its whole item tree in English, the text a language
 * command gives each item, that a language command reopens a closed main window, that the main
 * window's bar carries the same actions, and which items are enabled. treeOf flattens the menus
 * depth-first into name/text/shortcut rows, so the tree compares against one table. The language
 * commands change App's gLanguage and the main window's title; the tests share one App and one
 * window, and two of them end by choosing English again.
 */
#include "KestrowTest.h"

#include "framework/Menus.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include "TestMain.h"

namespace {
// name, text, shortcut ("" none), for every item in order; submenus nest.
struct Row {
    const char *name;
    const char *text;
    // Compared with the text of QKeySequence::toString(), so an empty string means the action has
    // no shortcut.
    const char *shortcut;
};

// The same three fields read back from the live actions.
struct Item {
    QString name, text, shortcut;
};

// Each top menu adds a row with its menu action's name and its title, then its actions in order;
// an action with a submenu is followed by the submenu's actions before its next sibling, so the
// four LanguageItem rows follow MenuItemLanguageSet. Separators appear as rows with empty text.
QList<Item> treeOf(const QList<QMenu *> &menus)
{
    QList<Item> rows;
    // A std::function is used because the lambda calls itself for submenus, and a plain auto
    // lambda cannot refer to itself by name.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            rows.append({a->objectName(), a->text(), a->shortcut().toString()});
            if (a->menu())
                walk(a->menu());
        }
    };
    for (QMenu *m : menus) {
        rows.append({m->menuAction()->objectName(), m->title(), QString()});
        walk(m);
    }
    return rows;
}
} // namespace

class TestMenus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void treeAtStart();
    void relabelling_data();
    void relabelling();
    void languageCommandReopensClosedWindow();
    void everyWindowShowsTheSameMenus();
    void enabling();
};

// Runs once before the first test; the menu bar and main window used below come from the program
// started here.
void TestMenus::initTestCase()
{
    kestrowtest::startProgram(0);
}

void TestMenus::treeAtStart()
{
    // Chooses English first, so the table's English texts apply whatever language the program is
    // in.
    App::instance()->_LanguageItemEnglish_Action();
    const QList<Row> expected = {
        {"FileMenu", "Decoders", ""},
        {"FileMenuMFX", "Programming...", ""},
        {"FileMenuClose", "Close", "Ctrl+W"},
        {"UntitledSeparator0", "", ""},
        {"FileQuit", "&Quit", "Ctrl+Q"},
        {"EditMenu", "&Edit", ""},
        {"EditUndo", "&Undo", "Ctrl+Z"},
        {"UntitledMenu1", "", ""},
        {"EditCut", "Cu&t", "Ctrl+X"},
        {"EditCopy", "&Copy", "Ctrl+C"},
        {"EditPaste", "&Paste", "Ctrl+V"},
        {"EditClear", "&Delete", ""},
        {"UntitledMenu0", "", ""},
        {"EditSelectAll", "Select &All", "Ctrl+A"},
        {"HelpMenu", "Help", ""},
        {"AboutMenuItem", "About...", ""},
        {"HelpMenuTipps", "Hints...", ""},
        {"UntitledSeparator1", "", ""},
        {"MenuItemLanguageSet", "Set language", ""},
        {"LanguageItemGerman", "Deutsch", ""},
        {"LanguageItemEnglish", "English", ""},
        {"LanguageItemFrench", "Fran\u00e7ais", ""},
        {"LanguageItemNederland", "Nederland", ""},
        {"HelpMenuDCCLongAdr", "DCC: long address...", ""},
        {"HelpMenuDCCCV29", "DCC: CV #29...", ""},
    };
    const QList<Item> got = treeOf(MenuBar1::instance()->menus());
    // Sizes are compared first, so a missing or extra item fails here and the loop never indexes
    // past the end of expected.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].name, QString::fromUtf8(expected[i].name));
        QCOMPARE(got[i].text, QString::fromUtf8(expected[i].text));
        QCOMPARE(got[i].shortcut, QString::fromUtf8(expected[i].shortcut));
    }
    // The flags are the language items' icons.
    for (const char *name : {"LanguageItemGerman", "LanguageItemEnglish", "LanguageItemFrench", "LanguageItemNederland"})
        QVERIFY2(!MenuBar1::instance()->item(QString::fromLatin1(name))->icon().isNull(), name);
}

// Each row triggers one language command and checks the text it gives one item; the last two rows
// check that EditCopy in French and the French language item in German are not translated.
void TestMenus::relabelling_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    const char *en = "LanguageItemEnglish", *fr = "LanguageItemFrench", *de = "LanguageItemGerman",
               *nl = "LanguageItemNederland";
    struct R {
        const char *item, *command;
        int language;
        const char *text;
    };
    const R rows[] = {
        {"FileMenu", fr, 1, "D\u00e9codeurs"},
        {"FileMenu", de, 2, "Decoder"},
        {"FileMenu", nl, 4, "Decoder"},
        {"FileMenuClose", de, 2, "Schlie\u00dfen"},
        {"FileMenuClose", nl, 4, "Sluit"},
        {"FileMenuMFX", fr, 1, "R\u00e9glage..."},
        {"AboutMenuItem", fr, 1, "\u00c0 propos..."},
        {"AboutMenuItem", de, 2, "\u00dcber..."},
        {"MenuItemLanguageSet", fr, 1, "Language"},
        {"MenuItemLanguageSet", nl, 4, "Selecteer taal"},
        {"HelpMenu", de, 2, "Hilfe"},
        {"HelpMenuTipps", fr, 1, "Indication..."},
        {"HelpMenuDCCLongAdr", en, 0, "DCC: long address..."},
        {"HelpMenuDCCLongAdr", nl, 4, "DCC: lange adres..."},
        {"HelpMenuDCCCV29", de, 2, "DCC: CV #29..."},
        {"EditCopy", fr, 1, "&Copy"},
        {"LanguageItemFrench", de, 2, "Fran\u00e7ais"},
    };
    // Row names join item and command, such as "FileMenu LanguageItemFrench".
    for (const R &r : rows)
        QTest::addRow("%s %s", r.item, r.command) << QString::fromLatin1(r.item) << QString::fromLatin1(r.command)
                                                  << r.language << QString::fromUtf8(r.text);
}

void TestMenus::relabelling()
{
    QFETCH(QString, item);
    QFETCH(QString, command);
    QFETCH(int, language);
    QFETCH(QString, text);
    // Checks the command exists before triggering it, so a wrong name fails cleanly rather than
    // dereferencing a null action.
    QVERIFY(MenuBar1::instance()->item(command));
    MenuBar1::instance()->item(command)->trigger();
    // Each language command sets App's gLanguage: English 0, French 1, German 2, Dutch 4.
    QCOMPARE(App::instance()->gLanguage, language);
    QCOMPARE(MenuBar1::instance()->item(item)->text(), text);
    // The main window follows at once.
    const QString expectedTitle = language == 1   ? QString::fromUtf8("Réglage des paramètres du FX- et +fx/M4-Décodeurs")
                                  : language == 2 ? QStringLiteral("Programmierung von FX- und +fx/M4-Decodern")
                                  : language == 4 ? QStringLiteral("Programmering van FX- en +fx/M4-Decoders")
                                                  : QStringLiteral("Programming of FX- and +fx/M4-Decoders");
    // The title of the already open window must change with the command, without reopening the
    // window.
    QCOMPARE(WindowMFX::instance()->windowTitle(), expectedTitle);
}

void TestMenus::languageCommandReopensClosedWindow()
{
    // A QPointer turns null when the closed window is destroyed; the test below then accepts a new
    // window even if it happens to reuse the old address, which a plain comparison could not tell
    // apart.
    QPointer<WindowMFX> first = WindowMFX::instance();
    QVERIFY(first->close());
    QVERIFY(!WindowMFX::existing());
    // With no window open, a language command builds and shows a new one, and its Apply button
    // already carries the German text.
    MenuBar1::instance()->item(QStringLiteral("LanguageItemGerman"))->trigger();
    WindowMFX *second = WindowMFX::existing();
    QVERIFY(second);
    QVERIFY(second != first.data() || first.isNull());
    QVERIFY(second->isVisible());
    QCOMPARE(second->ui.PushButtonApply->text(), QStringLiteral("Setzen"));
    // Two calls return the same window.
    QCOMPARE(WindowMFX::instance(), second);
    // File > Programming... brings the same window to the front.
    MenuBar1::instance()->item(QStringLiteral("FileMenuMFX"))->trigger();
    QCOMPARE(WindowMFX::existing(), second);
    // Chooses English again for the tests that follow.
    App::instance()->_LanguageItemEnglish_Action();
}

// The main window's own bar holds exactly three top actions, the first being the very action
// MenuBar1 hands out; the window's menu accessors return the same actions as the free functions.
void TestMenus::everyWindowShowsTheSameMenus()
{
    WindowMFX *w = WindowMFX::instance();
    QMenuBar *bar = w->menuBar();
    QCOMPARE(bar->actions().size(), 3);
    QCOMPARE(bar->actions().at(0), MenuBar1::instance()->item(QStringLiteral("FileMenu")));
    QCOMPARE(w->FileMenuClose(), FileMenuClose());
    QCOMPARE(w->HelpMenuTipps(), HelpMenuTipps());
}

// The window is shown and made active before updateEnabling runs, so the enabling is computed with
// it as the front window.
void TestMenus::enabling()
{
    WindowMFX *w = WindowMFX::instance();
    w->Show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    framework::MenuHandlers::instance().updateEnabling();
    QVERIFY(FileMenuMFX()->isEnabled());
    QVERIFY(FileMenuClose()->isEnabled());
    QVERIFY(MenuBar1::instance()->item(QStringLiteral("FileQuit"))->isEnabled());
    QVERIFY(MenuBar1::instance()->item(QStringLiteral("LanguageItemFrench"))->isEnabled());
    // The four auxiliary windows can be opened from the Help menu.
    QVERIFY(AboutMenuItem()->isEnabled());
    QVERIFY(HelpMenuTipps()->isEnabled());
    QVERIFY(HelpMenuDCCCV29()->isEnabled());
    QVERIFY(HelpMenuDCCLongAdr()->isEnabled());
    // File > Close closes the front window.
    FileMenuClose()->trigger();
    QVERIFY(!WindowMFX::existing());
    // Builds the window again after the close above.
    WindowMFX::instance();
}

KESTROW_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
