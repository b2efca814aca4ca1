#pragma once
#include <QApplication>

namespace framework {

// The program's application: an event handler that throws does not take the
// program down; the user is told instead.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace framework
