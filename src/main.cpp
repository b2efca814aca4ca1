#include "links/SerialPorts.h"
#include "framework/Application.h"
#include "shell/App.h"

int main(int argc, char *argv[])
{
    framework::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrow"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROW_VERSION));
    // The installed desktop entry's name, by which a desktop (Wayland's
    // app id among others) ties the windows to its icon and menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTROW_APP_ID));
    // The port list is filled from this when the main window is built.
    engine::StartSerialPortEnumeration();
    App::_Startup();
    return QApplication::exec();
}
