/*
 * Application-wide state lives on a single App object, reached through the file-static g_app.
 * _Startup creates the App, registers a menu handler for each named menu item, runs Event_Open to
 * set up language, drivers and globals, and then makes the main window. A language change writes
 * gLanguage, relabels the menu items through their named accessors, and emits languageChanged so
 * that open windows relabel themselves.
 */
#include "shell/App.h"

#include "auxwindows/WindowAbout.h"
#include "auxwindows/WindowCV29.h"
#include "auxwindows/WindowCVlongCalc.h"
#include "auxwindows/WindowFAQ.h"
#include "devices/CANMaster13.h"
#include "devices/FTDId2xx.h"
#include "framework/Dialogs.h"
#include "framework/Menus.h"
#include "framework/System.h"
#include "links/BaudTable.h"
#include "mainwindow/WindowMFX.h"
#include "shell/MenuBar1.h"
#include "texts/Sonderzeichen.h"
#include "shell/SystemCountryDetect.h"
#include "shell/WindowCancelOkay.h"
#include "texts/Language.h"
#include "texts/ShellTexts.h"

#include <QAction>
#include <QCoreApplication>

namespace {
// Set only by _NewAppInstance; cleared by the destructor of that same object.
App *g_app = nullptr;
}

App::App() = default;

App::~App()
{
    if (g_app == this)
        g_app = nullptr;
}

App *App::instance()
{
    return g_app;
}

void App::_NewAppInstance()
{
    // A repeated call does nothing, so at most one App is created.
    if (g_app)
        return;
    g_app = new App;
    // With the core application as its parent, the App is deleted when the core application is.
    g_app->setParent(QCoreApplication::instance());
    // The menu bar is built here, so the named items exist before handlers are registered for
    // them.
    MenuBar1::instance();
}

void App::_ApplicationAddMenuHandlers()
{
    auto &r = framework::MenuHandlers::instance();
    App *app = instance();
    // Each lambda captures the App pointer at registration, so _NewAppInstance must already have
    // run.
    r.addAppHandler(QStringLiteral("LanguageItemEnglish"), [app] { return app->_LanguageItemEnglish_Action(); });
    r.addAppHandler(QStringLiteral("LanguageItemFrench"), [app] { return app->_LanguageItemFrench_Action(); });
    r.addAppHandler(QStringLiteral("LanguageItemGerman"), [app] { return app->_LanguageItemGerman_Action(); });
    r.addAppHandler(QStringLiteral("FileMenuMFX"), [app] { return app->_FileMenuMFX_Action(); });
    r.addAppHandler(QStringLiteral("AboutMenuItem"), [app] { return app->_AboutMenuItem_Action(); });
    r.addAppHandler(QStringLiteral("HelpMenuTipps"), [app] { return app->_HelpMenuTipps_Action(); });
    r.addAppHandler(QStringLiteral("LanguageItemNederland"), [app] { return app->_LanguageItemNederland_Action(); });
    r.addAppHandler(QStringLiteral("HelpMenuDCCCV29"), [app] { return app->_HelpMenuDCCCV29_Action(); });
    r.addAppHandler(QStringLiteral("HelpMenuDCCLongAdr"), [app] { return app->_HelpMenuDCCLongAdr_Action(); });
}

void App::_MakeDefaultView()
{
    WindowMFX::instance();
}

int App::_Startup()
{
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    instance()->Event_Open();
    _MakeDefaultView();
    return 0;
}

void App::Event_Open()
{
    gLanguage = SystemCountryDetect::GetSystemLanguage();
    // Only French (1) and German (2) are taken from the system; every other code, Dutch (4)
    // included, becomes English (0). Dutch is reachable only from the menu.
    if (gLanguage != 1 && gLanguage != 2)
        gLanguage = 0;
    gMyVersion = QCoreApplication::applicationVersion();
    gUserCancel = false;
    m_canMaster = std::make_unique<CANMaster13>();
    // The unique_ptr owns the object; gCANMaster13 only borrows it for the App's lifetime.
    gCANMaster13 = m_canMaster.get();
    gCANMaster13->Init();
    // The D2XX library is looked up only when it is used: without it the
    // driver object lists no device and opens none.
    m_d2xx = std::make_unique<FTDId2xx>(d2xxLibraryPath());
    gFTDId2xxDriver = m_d2xx.get();
    if (!gFTDId2xxDriver)
        framework::MessageBox(QStringLiteral("Error when enabling D2XX-driver."));
    pMyD2xxSerialNumber = QString();
    // -1 means no port is selected.
    pMyD2xxPortIndexNumber = -1;
    Sonderzeichen::InitSonderzeichen();
    AdjustMenusToLanguage();
}

bool App::_LanguageItemEnglish_Action()
{
    gLanguage = 0;
    AdjustMenusToLanguage();
    return false;
}

bool App::_LanguageItemFrench_Action()
{
    gLanguage = 1;
    AdjustMenusToLanguage();
    return false;
}

bool App::_LanguageItemGerman_Action()
{
    gLanguage = 2;
    AdjustMenusToLanguage();
    return false;
}

bool App::_LanguageItemNederland_Action()
{
    // Dutch is code 4; no language uses 3.
    gLanguage = 4;
    AdjustMenusToLanguage();
    return false;
}

bool App::_FileMenuMFX_Action()
{
    WindowMFX *w = WindowMFX::instance();
    w->Show();
    return false;
}

bool App::_AboutMenuItem_Action()
{
    WindowAbout::instance()->Show();
    return false;
}

bool App::_HelpMenuTipps_Action()
{
    WindowFAQ::instance()->Show();
    return false;
}

bool App::_HelpMenuDCCCV29_Action()
{
    WindowCV29::instance()->Show();
    return false;
}

bool App::_HelpMenuDCCLongAdr_Action()
{
    WindowCVlongCalc::instance()->Show();
    return false;
}

bool App::MessageWithCancel(const QString &question)
{
    // The flag is cleared first, then read after the modal dialog returns. The dialog is what sets
    // it when the user cancels.
    gUserCancel = false;
    WindowCancelOkay::instance()->SetMyQuestion(question);
    WindowCancelOkay::instance()->ShowModal();
    return !gUserCancel;
}

void App::AdjustMenusToLanguage()
{
    // The main window is opened when it is not, and relabels itself with
    // every other open window when told below.
    WindowMFX::instance();
    const texts::MenuTexts t = texts::MenuTextsFor(gLanguage);
    FileMenu()->setText(t.fileMenu);
    FileMenuClose()->setText(t.fileMenuClose);
    FileMenuMFX()->setText(t.fileMenuMFX);
    AboutMenuItem()->setText(t.aboutMenuItem);
    MenuItemLanguageSet()->setText(t.menuItemLanguageSet);
    HelpMenu()->setText(t.helpMenu);
    HelpMenuTipps()->setText(t.helpMenuTipps);
    HelpMenuDCCLongAdr()->setText(t.helpMenuDCCLongAdr);
    HelpMenuDCCCV29()->setText(t.helpMenuDCCCV29);
    // The open windows relabel themselves.
    emit languageChanged();
}

qint32 App::gmTranslateBaudrate(qint32 index) const
{
    return engine::TranslateBaudrate(index);
}

qint32 MacOSXSubVersionOf(bool queryOk, qint32 answer)
{
    if (!queryOk)
        return 0;
    // For example, 0x1048 becomes "1048", which starts with "10", so its third character, '4',
    // gives 4. 0x904 becomes "904", is padded to " 904", and gives -1.
    QString text = QString::number(answer, 16).toUpper();
    if (text.size() < 4)
        text.prepend(QLatin1Char(' '));
    if (text.startsWith(QLatin1String("10")) && text.size() >= 3)
        return text.at(2).unicode() - u'0';
    return -1;
}

qint32 App::GetMacOSXSubVersion() const
{
    qint32 answer = 0;
    const bool ok = framework::Gestalt("sysv", &answer);
    return MacOSXSubVersionOf(ok, answer);
}

QString App::gmGetRootFoldersName() const
{
    // Linux paths have no volume name in front.
    return QString();
}

QString App::GetD2xxPortName(qint32 i) const
{
    // An index outside 0 to count-1, or a missing driver, gives the placeholder text instead of a
    // name.
    if (gFTDId2xxDriver && i >= 0 && i < gFTDId2xxDriver->D2xxPortCount())
        return gFTDId2xxDriver->D2xxPortName(i);
    return QStringLiteral("Port not selected");
}

qint32 App::GetD2xxPortCount() const
{
    return gFTDId2xxDriver ? gFTDId2xxDriver->D2xxPortCount() : 0;
}

namespace {
// A function-local static holds the path, created on first use. Event_Open reads it once, so a new
// path must be set before start-up to take effect.
QString &d2xxPath()
{
    static QString path = QStringLiteral("/usr/local/lib/libftd2xx.so");
    return path;
}
} // namespace

QString App::d2xxLibraryPath()
{
    return d2xxPath();
}

void App::setD2xxLibraryPath(const QString &path)
{
    d2xxPath() = path;
}
