/*
 * Builds the single hints window showing four stacked labels in the language current at build
 * time. instance() builds it, fills the texts through Event_Open and shows it at once. An event
 * filter on the area below the menu bar calls Event_Resized so the labels follow its width.
 * g_window is cleared by the destructor and by closeEvent.
 */
#include "auxwindows/WindowFAQ.h"

#include "auxwindows/AuxForm.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "texts/AuxWindowTexts.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>

namespace {
QPointer<WindowFAQ> g_window;
} // namespace

WindowFAQ *WindowFAQ::instance()
{
    if (!g_window) {
        g_window = new WindowFAQ;
        // The texts are set only here, so a later language change does not reach an open window.
        g_window->Event_Open();
        // The hints window shows the moment it is built.
        g_window->show();
    }
    return g_window;
}

WindowFAQ *WindowFAQ::existing()
{
    return g_window;
}

WindowFAQ::WindowFAQ()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

WindowFAQ::~WindowFAQ()
{
    if (g_window == this)
        g_window = nullptr;
}

void WindowFAQ::Layout()
{
    QWidget *content = auxwindows::setUpWindow(this, "WindowFAQ", 500, 360, true, true);
    // The same title in every language.
    setWindowTitle(QStringLiteral("Kestrow - FAQ"));
    // The labels follow the width of the area below the menu bar.
    content->installEventFilter(this);
}

void WindowFAQ::CreateControls()
{
    _CreateControls0();
}

void WindowFAQ::_CreateControls0()
{
    using auxwindows::staticText;
    QWidget *w = centralWidget();
    const QPoint window;
    // A 20-pixel margin on each side of a 460-wide label fills the 500-pixel form width.
    StaticText1 = staticText(w, "StaticText1", window, 20, 15, 460, 75, 10, QString(), true);
    StaticText2 = staticText(w, "StaticText2", window, 20, 97, 460, 75, 10, QString(), true);
    StaticText3 = staticText(w, "StaticText3", window, 20, 189, 460, 40, 10, QString(), true);
    StaticText4 = staticText(w, "StaticText4", window, 20, 241, 460, 110, 10, QString(), true);
}

void WindowFAQ::AddMenuHandlers()
{
    framework::MenuHandlers::instance().addWindowHandler(this, QStringLiteral("FileMenuClose"),
                                                         [this] { return _FileMenuClose_Action(); });
}

void WindowFAQ::Show()
{
    show();
    raise();
    activateWindow();
}

void WindowFAQ::Event_Open()
{
    const texts::HintTexts hints = texts::HintTextsFor(App::instance()->gLanguage);
    StaticText1->setText(hints[0]);
    StaticText2->setText(hints[1]);
    StaticText3->setText(hints[2]);
    StaticText4->setText(hints[3]);
}

void WindowFAQ::Event_Resized()
{
    // The labels grow and shrink to the right only; their places and heights
    // stay as in the form.
    StaticText1->resize(centralWidget()->width() - 2 * StaticText1->x(), StaticText1->height());
    for (QLabel *label : {StaticText2, StaticText3, StaticText4})
        label->resize(StaticText1->width(), label->height());
}

void WindowFAQ::Event_EnableMenuItems()
{
    AboutMenuItem()->setEnabled(true);
    FileMenuMFX()->setEnabled(true);
    FileMenuClose()->setEnabled(true);
}

bool WindowFAQ::_FileMenuClose_Action()
{
    close();
    return false;
}

bool WindowFAQ::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only to resizes of the central widget, and only once StaticText1 exists.
    if (watched == centralWidget() && event->type() == QEvent::Resize && StaticText1)
        Event_Resized();
    // The event is always passed on, never consumed.
    return QMainWindow::eventFilter(watched, event);
}

void WindowFAQ::closeEvent(QCloseEvent *event)
{
    // The accessor must not hand out a window that is closing.
    if (g_window == this)
        g_window = nullptr;
    QMainWindow::closeEvent(event);
}
