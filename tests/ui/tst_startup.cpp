// The program's start as main() runs it, without the test helper: the
// language taken from the locale, the program-wide objects and their start
// values; and the end of the run, when the last window is closed or the user
// chooses File > Quit, with quitting on last window closed left as the
// program has it.
#include "KestrowTest.h"
#include "fakeftd2xx/FakeFtd2xxControl.h"

#include "auxwindows/WindowAbout.h"
#include "links/SerialPorts.h"
#include "framework/Dialogs.h"
#include "framework/Pictures.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include "TestMain.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop as main() does, with steps done from inside it one
// after another, each once the loop has run for the given milliseconds after
// the step before (each is started by the one before, so whatever a step
// posts, a quit among them, is handled before the next runs, however late
// the machine runs the loop); returns exec()'s result, or 99 when the loop
// is still running a minute after the last step. That guard is against a
// loop that never ends, not a time limit: it starts only once the last step
// has run, after everything it posted, and a minute is far beyond what the
// most starved machine needs to hand the loop a posted quit.
int runEventLoop(const QList<std::pair<int, std::function<void()>>> &steps)
{
    QObject context;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &context, [] { QCoreApplication::exit(99); });
    std::function<void(qsizetype)> next = [&](qsizetype i) {
        if (i == steps.size()) {
            giveUp.start(60000);
            return;
        }
        QTimer::singleShot(steps[i].first, &context, [&, i] {
            steps[i].second();
            next(i + 1);
        });
    };
    next(0);
    return QApplication::exec();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpThroughEventOpen();
    void languageFromTheLocale_data();
    void languageFromTheLocale();
    void closingTheLastWindowEndsTheProgram();
    void fileQuitEndsTheProgram();
    void versionAndHelpNeedNoDisplay();

private:
    std::unique_ptr<FakeFtd2xx> m_fake;
};

void TestStartup::initTestCase()
{
    QVERIFY(!App::instance());
    framework::SetResourceFolder(QStringLiteral(KESTROW_TEST_RESOURCES));
    framework::uiHooks().messageBox = [](const QString &text) { qWarning("message box: %s", qPrintable(text)); };
    framework::uiHooks().beep = [] {};
    // One USB adapter attached, no serial port.
    m_fake = std::make_unique<FakeFtd2xx>(FAKE_FTD2XX_PATH);
    QVERIFY(m_fake->ok());
    m_fake->reset();
    QCOMPARE(m_fake->addDevice("FT1234AB", "USB <-> Serial", 0), 0);
    engine::SetSerialPortEnumerator([] { return QList<engine::SerialPortInfo>{}; });
    App::setD2xxLibraryPath(QStringLiteral(FAKE_FTD2XX_PATH));
}

// The whole start-up on a Swiss-German system.
void TestStartup::startUpThroughEventOpen()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    QCoreApplication::setApplicationVersion(u"9.8.7"_s);
    // main() leaves quitting on last window closed as Qt sets it.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());

    QCOMPARE(App::_Startup(), 0);

    App *app = App::instance();
    QVERIFY(app);
    QCOMPARE(app->gLanguage, 2);
    QCOMPARE(app->gMyVersion, u"9.8.7"_s);
    QCOMPARE(app->gUserCancel, false);
    QVERIFY(app->gCANMaster13);
    QVERIFY(app->gFTDId2xxDriver);
    // No USB adapter is chosen at start, although one is attached.
    QCOMPARE(app->pMyD2xxPortIndexNumber, -1);
    QCOMPARE(app->pMyD2xxSerialNumber, QString());
    QCOMPARE(app->GetD2xxPortCount(), 1);

    // The main window is the default window, shown, in German; its special
    // characters were ready before it was labelled.
    WindowMFX *w = WindowMFX::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), u"Programmierung von FX- und +fx/M4-Decodern"_s);
    QCOMPARE(w->ui.StaticTextParity->text(), u"Parität:"_s);
    QCOMPARE(MenuBar1::instance()->item(u"MenuItemLanguageSet"_s)->text(), u"Sprache einstellen"_s);
    QCOMPARE(MenuBar1::instance()->item(u"FileMenuClose"_s)->text(), u"Schließen"_s);
    // The port list opened after the driver was made: the adapter is listed.
    QVERIFY(w->ui.PopupMenuPort->findText(u"D2XX: FT1234AB  USB <-> Serial"_s) >= 0);
}

void TestStartup::languageFromTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("language");
    QTest::newRow("France") << QLocale(QLocale::French, QLocale::France) << 1;
    QTest::newRow("French Switzerland") << QLocale(QLocale::French, QLocale::Switzerland) << 1;
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << 2;
    // The other languages of the region table start in English, Dutch too,
    // although the menu offers it.
    QTest::newRow("Netherlands") << QLocale(QLocale::Dutch, QLocale::Netherlands) << 0;
    QTest::newRow("Italy") << QLocale(QLocale::Italian, QLocale::Italy) << 0;
    QTest::newRow("Japan") << QLocale(QLocale::Japanese, QLocale::Japan) << 0;
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << 0;
}

// App.Event_Open again for each system region; the main window it opens
// speaks the language.
void TestStartup::languageFromTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(int, language);
    // The window is made afresh for the new program-wide objects; closing it
    // here must not end anything.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QLocale::setDefault(locale);
    App::instance()->gLanguage = 3;
    App::instance()->Event_Open();
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QCOMPARE(App::instance()->gLanguage, language);
    const char *titles[] = {"Programming of FX- and +fx/M4-Decoders",
                            "Réglage des paramètres du FX- et +fx/M4-Décodeurs",
                            "Programmierung von FX- und +fx/M4-Decodern"};
    QVERIFY(WindowMFX::existing());
    QCOMPARE(WindowMFX::existing()->windowTitle(), QString::fromUtf8(titles[language]));
}

// Closing a help window leaves the program running; closing the main window,
// the last one, ends the event loop.
void TestStartup::closingTheLastWindowEndsTheProgram()
{
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QPointer<WindowMFX> main = WindowMFX::instance();
    main->Show();
    App::instance()->_AboutMenuItem_Action();
    QPointer<WindowAbout> about = WindowAbout::existing();
    QVERIFY(about && about->isVisible());

    bool runningAfterAbout = false;
    bool mainClosed = false;
    const int code = runEventLoop({{50, [&] { about->close(); }},
                                   {100,
                                    [&] {
                                        runningAfterAbout = true;
                                        QVERIFY(main);
                                        main->close();
                                        mainClosed = true;
                                    }}});
    QVERIFY(runningAfterAbout);
    QVERIFY(mainClosed);
    QCOMPARE(code, 0);
}

// File > Quit closes every window and ends the event loop.
void TestStartup::fileQuitEndsTheProgram()
{
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    App::instance()->_FileMenuMFX_Action();
    QPointer<WindowMFX> main = WindowMFX::existing();
    QVERIFY(main && main->isVisible());
    App::instance()->_AboutMenuItem_Action();
    QPointer<WindowAbout> about = WindowAbout::existing();
    QVERIFY(about && about->isVisible());

    bool quitChosen = false;
    const int code = runEventLoop({{50, [&] {
                                        quitChosen = true;
                                        MenuBar1::instance()->item(u"FileQuit"_s)->trigger();
                                    }}});
    QVERIFY(quitChosen);
    QCOMPARE(code, 0);
    QVERIFY(!main || !main->isVisible());
    QVERIFY(!about || !about->isVisible());
}

// `kestrow --version` prints the program's name and the version this tree
// builds (given by the build as KESTROW_TEST_VERSION), and --help its
// options, on standard output, with no display to open: both answer before
// the application needs one.
void TestStartup::versionAndHelpNeedNoDisplay()
{
    const QString version = qEnvironmentVariable("KESTROW_TEST_VERSION");
    QVERIFY2(QRegularExpression(u"^[0-9]+\\.[0-9]+\\.[0-9]+(\\+[0-9]+\\.g[0-9a-f]{7,40})?$"_s).match(version).hasMatch(),
             qPrintable(u"the build's version \"%1\""_s.arg(version)));
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(QString::fromLatin1(name));
    const auto run = [&](const QString &option, QByteArray *out, QByteArray *err) {
        QProcess program;
        program.setProcessEnvironment(noDisplay);
        program.start(qEnvironmentVariable("KESTROW_PROGRAM"), {option});
        if (!program.waitForFinished(60000))
            return -1;
        *out = program.readAllStandardOutput();
        *err = program.readAllStandardError();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    };
    QByteArray out, err;
    QCOMPARE(run(u"--version"_s, &out, &err), 0);
    QCOMPARE(QString::fromUtf8(out), u"Kestrow "_s + version + u"\n"_s);
    QCOMPARE(err, QByteArray());
    QCOMPARE(run(u"--help"_s, &out, &err), 0);
    QVERIFY2(out.startsWith("Usage: "), out.constData());
    QVERIFY2(out.contains("  -v, --version  "), out.constData());
    QCOMPARE(err, QByteArray());
}

KESTROW_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
