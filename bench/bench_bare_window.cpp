// The bare Qt Widgets window that bench_startup starts beside Kestrow: the
// least a Qt Widgets program does to put a window on the screen, with the
// same end condition (shown, painted, the event loop idle) and the same
// report line.
//
//   bench_bare_window --child   one start-up, reporting on stdout

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>

namespace {

const char ReportPrefix[] = "kestrow-startup maxrss_kib=";

class FirstPaint : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void reportWhenIdle(FirstPaint *spy, QWidget *window)
{
    QTimer::singleShot(0, spy, [spy, window] {
        if (!window->isVisible()) {
            std::fprintf(stderr, "bench_bare_window: window not shown\n");
            QCoreApplication::exit(1);
            return;
        }
        if (!spy->painted) {
            reportWhenIdle(spy, window);
            return;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s%ld\n", ReportPrefix, usage.ru_maxrss);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    FirstPaint spy;
    window.installEventFilter(&spy);
    window.show();
    reportWhenIdle(&spy, &window);
    return QApplication::exec();
}
