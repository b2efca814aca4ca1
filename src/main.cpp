#include "framework/Application.h"
#include "shell/App.h"

int main(int argc, char *argv[])
{
    framework::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrow"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROW_VERSION));
    App::_Startup();
    return QApplication::exec();
}
