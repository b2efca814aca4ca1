#include "auxwindows/WindowCVlongCalc.h"

#include "auxwindows/AuxForm.h"
#include "catalogues/DccCalculations.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "texts/AuxWindowTexts.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<WindowCVlongCalc> g_window;

// Writes a field only when its text changes, so a field that keeps its text
// keeps its cursor and its undo step too.
void setFieldText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}
} // namespace

WindowCVlongCalc *WindowCVlongCalc::instance()
{
    if (!g_window)
        g_window = new WindowCVlongCalc;
    return g_window;
}

WindowCVlongCalc *WindowCVlongCalc::existing()
{
    return g_window;
}

WindowCVlongCalc::WindowCVlongCalc()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
    // An open calculator follows at once: on Linux the language may well be
    // chosen from its own menu bar, while it is in front.
    connect(App::instance(), &App::languageChanged, this, [this] { AdjustToLanguage(); });
}

WindowCVlongCalc::~WindowCVlongCalc()
{
    if (g_window == this)
        g_window = nullptr;
}

void WindowCVlongCalc::Layout()
{
    auxwindows::setUpWindow(this, "WindowCVlongCalc", 400, 114, false, true);
}

void WindowCVlongCalc::CreateControls()
{
    _CreateControls0();
}

void WindowCVlongCalc::_CreateControls0()
{
    using auxwindows::place;
    using auxwindows::staticText;
    QWidget *w = centralWidget();
    const QPoint window;

    StaticText1 = staticText(w, "StaticText1", window, 9, 12, 118, 20, 12, QString(), false);
    StaticText2 = staticText(w, "StaticText2", window, 9, 52, 118, 20, 12, QStringLiteral("CV #17:"), false);
    StaticText3 = staticText(w, "StaticText3", window, 9, 80, 118, 20, 12, QStringLiteral("CV #18:"), false);
    EditField1 = place(new QLineEdit(w), "EditField1", window, 131, 12, 80, 22, 12);
    EditField2 = place(new QLineEdit(w), "EditField2", window, 131, 50, 80, 22, 12);
    EditField3 = place(new QLineEdit(w), "EditField3", window, 131, 80, 80, 22, 12);
    // Each label reads on the line of the field beside it.
    framework::centreOnLineOf(StaticText1, EditField1);
    framework::centreOnLineOf(StaticText2, EditField2);
    framework::centreOnLineOf(StaticText3, EditField3);
    PushButton1 = place(new QPushButton(w), "PushButton1", window, 225, 12, 148, 20, 12);
    PushButton2 = place(new QPushButton(w), "PushButton2", window, 225, 79, 148, 20, 12);
    // Neither Return nor Escape presses a button.
    PushButton1->setAutoDefault(false);
    PushButton2->setAutoDefault(false);
    StaticText4 = staticText(w, "StaticText4", window, 223, 49, 157, 29, 9, QString(), true);

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

void WindowCVlongCalc::AddMenuHandlers()
{
    framework::MenuHandlers::instance().addWindowHandler(this, QStringLiteral("FileMenuClose"),
                                                         [this] { return _FileClose_Action(); });
}

void WindowCVlongCalc::Show()
{
    show();
    raise();
    activateWindow();
}

void WindowCVlongCalc::PushButton1_Action()
{
    const catalogues::LongAddressFields out =
        catalogues::CalculateCvs({EditField1->text(), EditField2->text(), EditField3->text()});
    setFieldText(EditField1, out.address);
    setFieldText(EditField2, out.cv17);
    setFieldText(EditField3, out.cv18);
}

void WindowCVlongCalc::PushButton2_Action()
{
    const catalogues::LongAddressFields out =
        catalogues::CalculateAddress({EditField1->text(), EditField2->text(), EditField3->text()});
    setFieldText(EditField1, out.address);
    setFieldText(EditField2, out.cv17);
    setFieldText(EditField3, out.cv18);
}

void WindowCVlongCalc::AdjustToLanguage()
{
    const texts::LongAddressTexts t = texts::LongAddressTextsFor(App::instance()->gLanguage);
    setWindowTitle(t.title);
    StaticText1->setText(t.addressLabel);
    PushButton1->setText(t.calculateCvs);
    PushButton2->setText(t.calculateAddress);
    StaticText4->setText(t.hint);
}

void WindowCVlongCalc::Event_Activate()
{
    AdjustToLanguage();
}

void WindowCVlongCalc::Event_EnableMenuItems()
{
    FileMenuClose()->setEnabled(true);
}

bool WindowCVlongCalc::_FileClose_Action()
{
    close();
    return false;
}

bool WindowCVlongCalc::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QMainWindow::event(event);
}

void WindowCVlongCalc::showEvent(QShowEvent *event)
{
    // Not every window manager activates a window that is shown: the texts
    // follow the language from the first showing on all the same.
    AdjustToLanguage();
    QMainWindow::showEvent(event);
}

void WindowCVlongCalc::closeEvent(QCloseEvent *event)
{
    // The accessor must not hand out a window that is closing.
    if (g_window == this)
        g_window = nullptr;
    QMainWindow::closeEvent(event);
}
