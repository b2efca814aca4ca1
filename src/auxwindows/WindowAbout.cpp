/*
 * Builds the single about window: centred static labels for the product name, version, author and
 * two web addresses, plus an icon canvas. instance() creates the window on demand and existing()
 * never does. Both read g_window, which the destructor and closeEvent clear so that a closing
 * window is not handed out again. The constructor sets up the window first, then the controls,
 * whose version line is filled from App at build time, and last the close handler that refers back
 * to this window.
 */
#include "auxwindows/WindowAbout.h"

#include "auxwindows/AuxForm.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "shell/Pictures.h"
#include "texts/AuxWindowTexts.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>

namespace {
// A QPointer turns null by itself once the window is destroyed. closeEvent clears it earlier, at
// close time.
QPointer<WindowAbout> g_window;

// A line across the whole window, centred.
QLabel *centredLine(QWidget *parent, const char *name, int top, int height, int size, const QString &text,
                    bool multiline)
{
    // Left edge 0 and width 219 span the full window width that Layout sets, so centring the text
    // horizontally centres it in the window.
    return auxwindows::staticText(parent, name, QPoint(), 0, top, 219, height, size, text, multiline,
                                  Qt::AlignHCenter | Qt::AlignTop);
}

// The maker's web address: a plain green label that reacts to no click.
QLabel *webAddress(QWidget *parent, const char *name, int top, const QString &text)
{
    QLabel *label = centredLine(parent, name, top, 14, 0, text, false);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(10);
    // This font replaces whatever staticText set, so both address lines share one 10-pixel face.
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x2F, 0x8B, 0x20));
    label->setPalette(palette);
    // The text cannot be selected or clicked.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}
} // namespace

WindowAbout *WindowAbout::instance()
{
    // A window that was closed has already cleared g_window, so a fresh one is built even if the
    // old object still exists.
    if (!g_window)
        g_window = new WindowAbout;
    return g_window;
}

WindowAbout *WindowAbout::existing()
{
    return g_window;
}

WindowAbout::WindowAbout()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

WindowAbout::~WindowAbout()
{
    if (g_window == this)
        g_window = nullptr;
}

void WindowAbout::Layout()
{
    auxwindows::setUpWindow(this, "WindowAbout", 219, 180, false, false);
    // The same title in every language.
    setWindowTitle(QStringLiteral("About..."));
}

void WindowAbout::CreateControls()
{
    _CreateControls0();
}

void WindowAbout::_CreateControls0()
{
    QWidget *w = centralWidget();
    StaticTextAuthor = centredLine(w, "StaticTextAuthor", 136, 17, 10, texts::AboutAuthorLine(), true);
    // Created empty; StaticTextVersionID_Open fills it on the next line.
    StaticTextVersionID = centredLine(w, "StaticTextVersionID", 114, 18, 10, QString(), true);
    StaticTextVersionID_Open();
    StaticTextHomepage1 = webAddress(w, "StaticTextHomepage1", 153, texts::AboutHomepage1());
    StaticTextMyName = centredLine(w, "StaticTextMyName", 94, 20, 13, QStringLiteral("Kestrow"), false);
    QFont bold = StaticTextMyName->font();
    bold.setBold(true);
    StaticTextMyName->setFont(bold);
    // Left 67 and width 85 centre the canvas: 67 + 85 + 67 = 219, the window width.
    CanvasIcon = auxwindows::place(new QLabel(w), "CanvasIcon", QPoint(), 67, 5, 85, 85, 0);
    CanvasIcon->setFocusPolicy(Qt::NoFocus);
    // Without the icon the canvas stays empty; the window opens all the same.
    if (const QPixmap *icon = kestrowicon85())
        CanvasIcon->setPixmap(*icon);
    StaticTextHomepage2 = webAddress(w, "StaticTextHomepage2", 165, texts::AboutHomepage2());
}

void WindowAbout::StaticTextVersionID_Open()
{
    // The version is read only here, once, when the window is built.
    StaticTextVersionID->setText(texts::AboutVersionLine(App::instance()->gMyVersion));
}

void WindowAbout::AddMenuHandlers()
{
    framework::MenuHandlers::instance().addWindowHandler(this, QStringLiteral("FileMenuClose"),
                                                         [this] { return _FileMenuClose_Action(); });
}

void WindowAbout::Show()
{
    // Raising and activating after show() also brings an already open window to the front.
    show();
    raise();
    activateWindow();
}

void WindowAbout::Event_EnableMenuItems()
{
    HelpMenuTipps()->setEnabled(true);
    FileMenuMFX()->setEnabled(true);
    FileMenuClose()->setEnabled(true);
}

bool WindowAbout::_FileMenuClose_Action()
{
    close();
    return false;
}

void WindowAbout::closeEvent(QCloseEvent *event)
{
    // The accessor must not hand out a window that is closing.
    if (g_window == this)
        g_window = nullptr;
    QMainWindow::closeEvent(event);
}
