#pragma once
#include <QHash>
#include <QObject>

#include <functional>

class QWidget;
class WindowMFX;

// Turns the pointer entering and leaving the main window's controls into
// calls of the window's hover handlers (StaticTextDevice_MouseEnter,
// StaticTextDevice_MouseExit and so on). It only watches: every event goes on
// to the control and to the window's own filter.
class HoverHelp : public QObject
{
    Q_OBJECT
public:
    // Watches the controls that explain themselves; the filter lives as long
    // as the window.
    static HoverHelp *install(WindowMFX *window);

    // Calls enter when the pointer enters the control and exit when it leaves.
    void watch(QWidget *control, void (WindowMFX::*enter)(), void (WindowMFX::*exit)());
    // The same for a member of a control array; the handlers get its index.
    void watch(QWidget *control, int index, void (WindowMFX::*enter)(int), void (WindowMFX::*exit)(int));

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HoverHelp(WindowMFX *window);

    struct Handlers {
        std::function<void(WindowMFX &)> enter;
        std::function<void(WindowMFX &)> exit;
    };
    void watch(QWidget *control, Handlers handlers);

    QHash<const QObject *, Handlers> m_handlers;
};
