#include "KestrowTest.h"

#include "framework/Dialogs.h"
#include "framework/Pictures.h"
#include "framework/Ticks.h"
#include "shell/App.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace kestrowtest {

namespace {
int g_beeps = 0;
QStringList g_boxes;
} // namespace

void startProgram(int language)
{
    if (!App::instance()) {
        framework::SetResourceFolder(QStringLiteral(KESTROW_TEST_RESOURCES));
        framework::uiHooks().beep = [] { ++g_beeps; };
        framework::uiHooks().messageBox = [](const QString &text) { g_boxes << text; };
        // Tests close and reopen the main window; that must not end the run.
        QApplication::setQuitOnLastWindowClosed(false);
        App::_Startup();
    }
    App::instance()->gLanguage = language;
}

int beeps() { return g_beeps; }
QStringList messageBoxes() { return g_boxes; }
void resetRecords()
{
    g_beeps = 0;
    g_boxes.clear();
}

void answerNextQuestion(const QString &buttonName, QString *questionOut)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, buttonName, questionOut] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (questionOut) {
            if (auto *text = modal->findChild<QLabel *>(QStringLiteral("StaticTextMessage")))
                *questionOut = text->text();
        }
        if (auto *button = modal->findChild<QAbstractButton *>(buttonName)) {
            timer->stop();
            timer->deleteLater();
            button->click();
        }
    });
    timer->start();
}

QList<int> waitsBetweenBytes(const engine::Sequence &steps)
{
    QList<int> waits;
    int pending = 0;
    bool first = true;
    for (const engine::Step &s : steps) {
        if (s.kind == engine::Step::Kind::Byte) {
            if (!first)
                waits << pending;
            first = false;
            pending = 0;
        } else if (s.kind == engine::Step::Kind::Wait) {
            pending += s.value;
        }
    }
    return waits;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        framework::IdlePass();
    }
    return true;
}

} // namespace kestrowtest
