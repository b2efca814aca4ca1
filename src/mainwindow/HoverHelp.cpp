/*
 * Routes the Enter and Leave events of the main window's controls to the window's own hover
 * handlers. install creates one filter as a child of the window and registers each control with
 * its pair of member functions. The watch overloads turn those member pointers, with an array
 * index where there is one, into stored callbacks keyed by the control. The event filter then
 * looks up the control an event came from and calls the matching callback on the window, without
 * consuming the event.
 */
#include "mainwindow/HoverHelp.h"

#include "mainwindow/WindowMFX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Parenting to the window makes Qt delete the filter with the window, and eventFilter relies on
// parent() to reach the window.
HoverHelp::HoverHelp(WindowMFX *window)
    : QObject(window)
{
}

HoverHelp *HoverHelp::install(WindowMFX *window)
{
    auto *help = new HoverHelp(window);
    WindowMFXForm &ui = window->ui;
    using W = WindowMFX;
    help->watch(ui.StaticTextDevice, &W::StaticTextDevice_MouseEnter, &W::StaticTextDevice_MouseExit);
    help->watch(ui.PopupMenuDevice, &W::PopupMenuDevice_MouseEnter, &W::PopupMenuDevice_MouseExit);
    help->watch(ui.StaticTextPort, &W::StaticTextPort_MouseEnter, &W::StaticTextPort_MouseExit);
    help->watch(ui.PopupMenuPort, &W::PopupMenuPort_MouseEnter, &W::PopupMenuPort_MouseExit);
    help->watch(ui.PushButtonResetPort, &W::PushButtonResetPort_MouseEnter, &W::PushButtonResetPort_MouseExit);
    help->watch(ui.StaticTextBaud, &W::StaticTextBaud_MouseEnter, &W::StaticTextBaud_MouseExit);
    help->watch(ui.PopupMenuBaud, &W::PopupMenuBaud_MouseEnter, &W::PopupMenuBaud_MouseExit);
    help->watch(ui.StaticTextData, &W::StaticTextData_MouseEnter, &W::StaticTextData_MouseExit);
    help->watch(ui.PopupMenuData, &W::PopupMenuData_MouseEnter, &W::PopupMenuData_MouseExit);
    help->watch(ui.StaticTextParity, &W::StaticTextParity_MouseEnter, &W::StaticTextParity_MouseExit);
    help->watch(ui.PopupMenuParity, &W::PopupMenuParity_MouseEnter, &W::PopupMenuParity_MouseExit);
    help->watch(ui.StaticTextStopp, &W::StaticTextStopp_MouseEnter, &W::StaticTextStopp_MouseExit);
    help->watch(ui.PopupMenuStopp, &W::PopupMenuStopp_MouseEnter, &W::PopupMenuStopp_MouseExit);
    help->watch(ui.CheckBoxCTSon, &W::CheckBoxCTSon_MouseEnter, &W::CheckBoxCTSon_MouseExit);
    help->watch(ui.CheckBoxDoBreak, &W::CheckBoxDoBreak_MouseEnter, &W::CheckBoxDoBreak_MouseExit);
    // The four radio buttons share one handler pair; the captured index tells the window which one
    // the pointer is over.
    for (int i = 0; i < 4; ++i)
        help->watch(ui.RadioButtonFXorMFX[i], i, &W::RadioButtonFXorMFX_MouseEnter, &W::RadioButtonFXorMFX_MouseExit);
    help->watch(ui.StaticTextRegV, &W::StaticTextRegV_MouseEnter, &W::StaticTextRegV_MouseExit);
    help->watch(ui.EditFieldRegV, &W::EditFieldRegV_MouseEnter, &W::EditFieldRegV_MouseExit);
    help->watch(ui.ComboBoxRegV, &W::ComboBoxRegV_MouseEnter, &W::ComboBoxRegV_MouseExit);
    help->watch(ui.StaticTextValue, &W::StaticTextValue_MouseEnter, &W::StaticTextValue_MouseExit);
    help->watch(ui.EditFieldValue, &W::EditFieldValue_MouseEnter, &W::EditFieldValue_MouseExit);
    help->watch(ui.ComboBoxValue, &W::ComboBoxValue_MouseEnter, &W::ComboBoxValue_MouseExit);
    help->watch(ui.StaticTextMM2Addr, &W::StaticTextMM2Addr_MouseEnter, &W::StaticTextMM2Addr_MouseExit);
    help->watch(ui.EditFieldMM2Addr, &W::EditFieldMM2Addr_MouseEnter, &W::EditFieldMM2Addr_MouseExit);
    help->watch(ui.ComboBoxMM2Addr, &W::ComboBoxMM2Addr_MouseEnter, &W::ComboBoxMM2Addr_MouseExit);
    help->watch(ui.CheckBoxIBprecheckSO, &W::CheckBoxIBprecheckSO_MouseEnter, &W::CheckBoxIBprecheckSO_MouseExit);
    help->watch(ui.CheckBoxIBoverrideSO, &W::CheckBoxIBoverrideSO_MouseEnter, &W::CheckBoxIBoverrideSO_MouseExit);
    help->watch(ui.PushButtonApply, &W::PushButtonApply_MouseEnter, &W::PushButtonApply_MouseExit);
    // Likewise the three stop-go buttons, indexed 0 to 2.
    for (int i = 0; i < 3; ++i)
        help->watch(ui.BevelButtonStopGo[i], i, &W::BevelButtonStopGo_MouseEnter, &W::BevelButtonStopGo_MouseExit);
    help->watch(ui.GroupBoxCCSchnitteGFP, &W::GroupBoxCCSchnitteGFP_MouseEnter, &W::GroupBoxCCSchnitteGFP_MouseExit);
    return help;
}

void HoverHelp::watch(QWidget *control, void (WindowMFX::*enter)(), void (WindowMFX::*exit)())
{
    // The member pointers are captured by value, so the stored callbacks need nothing of this call
    // once it returns.
    watch(control, Handlers{[enter](WindowMFX &w) { (w.*enter)(); }, [exit](WindowMFX &w) { (w.*exit)(); }});
}

void HoverHelp::watch(QWidget *control, int index, void (WindowMFX::*enter)(int), void (WindowMFX::*exit)(int))
{
    // The index is copied into each lambda, so button 2 always calls enter(2) and exit(2).
    watch(control, Handlers{[enter, index](WindowMFX &w) { (w.*enter)(index); },
                            [exit, index](WindowMFX &w) { (w.*exit)(index); }});
}

void HoverHelp::watch(QWidget *control, Handlers handlers)
{
    // QHash::insert replaces the handlers of a control watched before, so only the last pair
    // registered for it is called.
    m_handlers.insert(control, std::move(handlers));
    control->installEventFilter(this);
}

bool HoverHelp::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only Enter and Leave are handled; every other event passes untouched.
    if (type != QEvent::Enter && type != QEvent::Leave)
        return false;
    // An event that comes while the window is being destroyed (it is then no
    // WindowMFX any more) calls nothing.
    auto *window = qobject_cast<WindowMFX *>(parent());
    // Events of objects with no registered handlers are let through as well.
    const auto found = m_handlers.constFind(watched);
    if (!window || found == m_handlers.constEnd())
        return false;
    if (type == QEvent::Enter)
        found->enter(*window);
    else
        found->exit(*window);
    // Returning false even after calling a handler lets the control still receive the event.
    return false;
}
