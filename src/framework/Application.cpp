/*
 * Wraps each event delivery in a try block, so an exception escaping a handler becomes a message
 * box (with its text when it is a std::exception) instead of ending the program.
 */
#include "framework/Application.h"

#include "framework/Dialogs.h"

#include <exception>

namespace framework {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        MessageBox(QStringLiteral("An unexpected error stopped the last command: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        MessageBox(QStringLiteral("An unexpected error stopped the last command."));
    }
    // Reached only after a catch: false tells Qt the event went unhandled.
    return false;
}

} // namespace framework
