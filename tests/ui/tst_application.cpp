/*
 * Checks that an exception thrown from an event handler under framework::Application reaches the
 * user as one message box and does not end the program. The event loop must keep dispatching
 * afterwards. The test swaps the framework's message-box hook for a lambda that records each text,
 * then sets the hook back to nullptr. main builds the Application before the test object, so the
 * tested event delivery is the framework's own.
 */
#include "framework/Application.h"
#include "framework/Dialogs.h"

#include <QTest>
#include <stdexcept>
#include "TestMain.h"

namespace {
// Throws std::runtime_error for QEvent::User and passes every other event on to QObject.
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("disk full");
        return QObject::event(e);
    }
};
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    // An event handler that throws: the user is told, the program goes on.
    void exceptionInAHandlerIsReported()
    {
        QStringList boxes;
        // The hook captures boxes by reference, so it is reset to nullptr at the end of the test.
        framework::uiHooks().messageBox = [&](const QString &text) { boxes << text; };
        Thrower thrower;
        QEvent event(QEvent::User);
        // The handler threw, yet sendEvent returns false to the test instead of passing the
        // exception on.
        QVERIFY(!QCoreApplication::sendEvent(&thrower, &event));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().contains(QStringLiteral("disk full")));
        // Events keep flowing afterwards.
        bool ran = false;
        // A queued call runs only while the event loop still dispatches; QTRY spins the loop until
        // ran is set or kHangGuardMs passes.
        QMetaObject::invokeMethod(this, [&] { ran = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(ran, kestrowtest::kHangGuardMs);
        framework::uiHooks().messageBox = nullptr;
    }
};

int main(int argc, char *argv[])
{
    framework::Application app(argc, argv);
    TestApplication test;
    return kestrowtest::runTests(&test, argc, argv);
}
#include "tst_application.moc"
