#include "shell/WindowCancelOkay.h"

#include "framework/Dialogs.h"

#include "shell/App.h"
#include "shell/Pictures.h"
#include "texts/ShellTexts.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace {
QPointer<WindowCancelOkay> g_dialog;
}

WindowCancelOkay *WindowCancelOkay::instance()
{
    if (!g_dialog) {
        // It opens centred over the window it belongs to, also when the
        // question before it has just closed and left no window active. (The
        // dialog of a question just answered can still be the active window;
        // it is deleted soon, and must not take the next one with it.)
        g_dialog = new WindowCancelOkay(framework::DialogOwner());
    }
    return g_dialog;
}

WindowCancelOkay::WindowCancelOkay(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WindowCancelOkay"));
    setWindowTitle(QStringLiteral("Kestrow"));
    setFixedSize(404, 132);
    setModal(true);
    CreateControls();
    Event_Open();
}

void WindowCancelOkay::CreateControls()
{
    m_canvasIcon = new QLabel(this);
    m_canvasIcon->setObjectName(QStringLiteral("CanvasIcon"));
    m_canvasIcon->setGeometry(10, 10, 85, 85);
    m_canvasIcon->setFocusPolicy(Qt::NoFocus);
    if (const QPixmap *icon = kestrowicon85())
        m_canvasIcon->setPixmap(*icon);

    m_staticTextMessage = new QLabel(this);
    m_staticTextMessage->setObjectName(QStringLiteral("StaticTextMessage"));
    m_staticTextMessage->setGeometry(102, 11, 282, 84);
    m_staticTextMessage->setTextFormat(Qt::PlainText);
    m_staticTextMessage->setWordWrap(true);
    m_staticTextMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = m_staticTextMessage->font();
    font.setPixelSize(12);
    m_staticTextMessage->setFont(font);

    m_pushButtonOkay = new QPushButton(QStringLiteral("Okay"), this);
    m_pushButtonOkay->setObjectName(QStringLiteral("PushButtonOkay"));
    m_pushButtonOkay->setGeometry(283, 100, 80, 20);
    m_pushButtonOkay->setDefault(true);

    m_pushButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pushButtonCancel->setObjectName(QStringLiteral("PushButtonCancel"));
    m_pushButtonCancel->setGeometry(118, 100, 80, 20);
    m_pushButtonCancel->setAutoDefault(false);

    // The tab order follows the form; Cancel stands left of Continue.
    setTabOrder(m_pushButtonOkay, m_pushButtonCancel);

    connect(m_pushButtonOkay, &QPushButton::clicked, this, &WindowCancelOkay::PushButtonOkay_Action);
    connect(m_pushButtonCancel, &QPushButton::clicked, this, &WindowCancelOkay::PushButtonCancel_Action);
}

void WindowCancelOkay::Event_Open()
{
    const texts::QuestionCaptions captions = texts::QuestionCaptionsFor(App::instance()->gLanguage);
    m_pushButtonCancel->setText(captions.cancel);
    m_pushButtonOkay->setText(captions.okay);

    // The program icon with a caution badge.
    QPixmap picture(85, 85);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (painter.isActive()) {
        if (const QPixmap *icon = kestrowicon85())
            painter.drawPixmap(0, 0, *icon);
        const QIcon caution = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        painter.drawPixmap(40, 40, caution.pixmap(32, 32));
        painter.end();
        m_canvasIcon->setPixmap(picture);
    }
}

void WindowCancelOkay::SetMyQuestion(const QString &question)
{
    m_staticTextMessage->setText(question);
}

void WindowCancelOkay::ShowModal()
{
    exec();
    // The dialog lives for one question.
    if (g_dialog == this)
        g_dialog = nullptr;
    deleteLater();
}

void WindowCancelOkay::PushButtonOkay_Action()
{
    App::instance()->gUserCancel = false;
    accept();
}

void WindowCancelOkay::PushButtonCancel_Action()
{
    App::instance()->gUserCancel = true;
    QDialog::reject();
}

void WindowCancelOkay::reject()
{
    // The close box and Escape answer Cancel: dismissing a safety question
    // must never let a write go on.
    App::instance()->gUserCancel = true;
    QDialog::reject();
}
