#include "links/SerialPorts.h"
#include "framework/Application.h"
#include "framework/Version.h"
#include "shell/App.h"

#include <QCommandLineParser>

namespace {

// --version and --help answer on standard output and end the program before
// the application object is made, so they need no display. Anything else on
// the command line is left to QApplication (-platform, -style, ...), which
// is why a word the parser does not know is not an error here.
void AnswerVersionOrHelp(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Qt's own options take one dash (-reverse, -stylesheet): read as words,
    // not as bundles of one-letter options such as -v and -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Writes configuration registers into model-railway decoders."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // The help names the program as it was started, which the parser
        // takes from a core application (one that needs no display).
        QCoreApplication core(argc, argv);
        parser.showHelp();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QCoreApplication::setApplicationVersion(framework::ProgramVersion());
    AnswerVersionOrHelp(argc, argv);
    framework::Application application(argc, argv);
    // The installed desktop entry's name, by which a desktop (Wayland's
    // app id among others) ties the windows to its icon and menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTROW_APP_ID));
    // The port list is filled from this when the main window is built.
    engine::StartSerialPortEnumeration();
    App::_Startup();
    return QApplication::exec();
}
