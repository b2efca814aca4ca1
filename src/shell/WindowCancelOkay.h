#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The modal Continue/Cancel question. A dialog lives for one question: the
// accessor makes it, the caller sets the text and shows it, a button closes
// it. Closing it any other way (close box, Escape) answers Cancel.
class WindowCancelOkay : public QDialog
{
    Q_OBJECT
public:
    // The open dialog, or a new one.
    static WindowCancelOkay *instance();

    void SetMyQuestion(const QString &question);
    // Shows the dialog modally and returns when it has closed.
    void ShowModal();

    void PushButtonOkay_Action();
    void PushButtonCancel_Action();

    QLabel *CanvasIcon() const { return m_canvasIcon; }
    QLabel *StaticTextMessage() const { return m_staticTextMessage; }
    QPushButton *PushButtonOkay() const { return m_pushButtonOkay; }
    QPushButton *PushButtonCancel() const { return m_pushButtonCancel; }

    void reject() override;

private:
    explicit WindowCancelOkay(QWidget *parent);
    void CreateControls();
    void Event_Open();

    QLabel *m_canvasIcon = nullptr;
    QLabel *m_staticTextMessage = nullptr;
    QPushButton *m_pushButtonOkay = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
};
