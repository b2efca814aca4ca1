// The bare Qt Widgets windows that bench_startup starts beside Kestrow, with
// the same end condition (shown, painted, the event loop idle) and the same
// report line:
//
//   bench_bare_window --child     the least a Qt Widgets program does to put
//                                 a window on the screen: one empty QWidget,
//                                 which draws no text and so never loads a font
//   bench_bare_window --menubar   the same for a main window like Kestrow's: a
//                                 QMainWindow with a menu bar of three titled
//                                 menus (so it loads the fonts and draws text,
//                                 as any window with a menu bar does) and an
//                                 empty centre, at Qt's own size

#include "BenchCommon.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char ReportPrefix[] = "kestrow-startup maxrss_kib=";

void reportWhenIdle(bench::FirstPaint *spy, QWidget *window)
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
    const bool withMenuBar = argc == 2 && std::strcmp(argv[1], "--menubar") == 0;
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    if (withMenuBar) {
        auto *main = new QMainWindow;
        window.reset(main);
        auto *bar = new QMenuBar(main);
        bar->setNativeMenuBar(false);
        bar->addMenu(QStringLiteral("Decoders"))->addAction(QStringLiteral("Close"));
        bar->addMenu(QStringLiteral("&Edit"))->addAction(QStringLiteral("&Copy"));
        bar->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About..."));
        main->setMenuBar(bar);
        main->setCentralWidget(new QWidget(main));
    } else {
        window = std::make_unique<QWidget>();
    }
    bench::FirstPaint spy;
    window->installEventFilter(&spy);
    window->show();
    reportWhenIdle(&spy, window.get());
    return QApplication::exec();
}
