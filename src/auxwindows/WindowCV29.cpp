#include "auxwindows/WindowCV29.h"

#include "auxwindows/AuxForm.h"
#include "catalogues/DccCalculations.h"
#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "texts/Sonderzeichen.h"
#include "texts/AuxWindowTexts.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace {
QPointer<WindowCV29> g_window;

// The frame of a bit: its title on top and the frame's line just below the
// title, so that the pair of buttons, placed 15 pixels below the box's top,
// stands inside the frame (the style would draw the line at the height of
// a radio button below the top, through the buttons).
class BitFrame : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

    // The row of the frame's top line.
    int frameTop() const { return fontMetrics().height() + 2; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        painter.drawItemText(QRect(label.left(), 0, width() - label.left(), frameTop()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, palette(), isEnabled(), title(),
                             QPalette::WindowText);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = QRect(0, frameTop(), width(), height() - frameTop());
        frame.lineWidth = 1;
        frame.frameShape = QFrame::StyledPanel;
        painter.drawPrimitive(QStyle::PE_Frame, frame);
    }
};
} // namespace

WindowCV29 *WindowCV29::instance()
{
    if (!g_window)
        g_window = new WindowCV29;
    return g_window;
}

WindowCV29 *WindowCV29::existing()
{
    return g_window;
}

WindowCV29::WindowCV29()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
    // An open calculator follows at once: on Linux the language may well be
    // chosen from its own menu bar, while it is in front.
    connect(App::instance(), &App::languageChanged, this, [this] { AdjustToLanguage(); });
}

WindowCV29::~WindowCV29()
{
    if (g_window == this)
        g_window = nullptr;
}

void WindowCV29::Layout()
{
    auxwindows::setUpWindow(this, "WindowCV29", 586, 225, false, true);
    // The same title in every language.
    setWindowTitle(QStringLiteral("DCC: CV #29"));
}

void WindowCV29::CreateControls()
{
    _CreateControls0();
}

void WindowCV29::_CreateControls0()
{
    using auxwindows::place;
    QWidget *w = centralWidget();
    const QPoint window;

    LabelCV29 = auxwindows::staticText(w, "LabelCV29", window, 30, 179, 59, 20, 12, QStringLiteral("CV #29:"), false);

    // Each bit: a group box holding its clear and its set member, which form
    // a radio group of their own. No member is selected at first.
    struct Pair {
        const char *name;
        int left, top;
        QString caption;
        int clearLeft, setLeft;
        QString clearCaption, setCaption;
    };
    const Pair pairs[6] = {
        {"GroupBox1", 20, 18, QStringLiteral("Bit 0: Richtungsverhalten"), 30, 160, "Vorw" + ckae + "rts",
         "R" + ckue + "ckw" + ckae + "rts"},
        {"GroupBox2", 294, 18, QStringLiteral("Bit 1: Fahrstufensystem"), 304, 434, QStringLiteral("14 Fahrstufen"),
         QStringLiteral("28 / 128 Fahrstufen")},
        {"GroupBox3", 20, 59, QStringLiteral("Bit 2: Analogbetrieb"), 30, 160, QStringLiteral("ausschalten"),
         QStringLiteral("erlauben")},
        {"GroupBox4", 294, 59, QStringLiteral("Bit 3: Bi-Direktionale Kommunikation"), 304, 436,
         QStringLiteral("ausschalten"), QStringLiteral("einschalten")},
        {"GroupBox5", 20, 100, QStringLiteral("Bit 4: Auswahl der Motorkennlinie"), 30, 162,
         QStringLiteral("aus CV #2, #5, #6"), QStringLiteral("aus CV #67 - #96")},
        {"GroupBox6", 294, 100, QStringLiteral("Bit 5: Form der Lokadresse"), 304, 436,
         QStringLiteral("8-bit: CV  #1"), QStringLiteral("14-bit: CV #17 + #18")},
    };
    QGroupBox **boxes[6] = {&GroupBox1, &GroupBox2, &GroupBox3, &GroupBox4, &GroupBox5, &GroupBox6};
    for (int n = 0; n < 6; ++n) {
        const Pair &p = pairs[n];
        auto *box = place(new BitFrame(p.caption, w), p.name, window, p.left, p.top, 270, 36, 9);
        *boxes[n] = box;
        const QPoint origin(p.left, p.top);
        m_pairs[n] = new QButtonGroup(this);
        m_pairs[n]->setExclusive(true);
        const int top = p.top + 15;
        // Each caption may run on to the next member or to the box's frame,
        // so that the longer translations are not cut.
        const int clearWidth = p.setLeft - p.clearLeft;
        const int setWidth = p.left + 270 - 2 - p.setLeft;
        for (int member : {2 * n, 2 * n + 1}) {
            const bool set = member % 2 == 1;
            auto *b = place(new QRadioButton(set ? p.setCaption : p.clearCaption, box), "RadioButtonCV29", origin,
                            set ? p.setLeft : p.clearLeft, top, set ? setWidth : clearWidth, 16, 9);
            b->setProperty("index", member);
            m_pairs[n]->addButton(b, member);
            RadioButtonCV29[member] = b;
        }
    }

    HinweisText1 = auxwindows::staticText(w, "HinweisText1", window, 33, 136, 500, 16, 9,
                                          "Bit 6 reserviert; Bit 7 muss 0 sein f" + ckue + "r Lok-Decoder.", false);
    EditFieldCV29 = place(new QLineEdit(w), "EditFieldCV29", window, 101, 179, 80, 22, 0);
    framework::centreOnLineOf(LabelCV29, EditFieldCV29);
    // Wide enough for "de phase", up to the button beside it.
    CheckBoxLive = place(new QCheckBox(QStringLiteral("live"), w), "CheckBoxLive", window, 187, 180, 72, 20, 10);
    CheckBoxLive->setChecked(true);
    PushButtonCalc = place(new QPushButton(QStringLiteral("Calculate"), w), "PushButtonCalc", window, 260, 179, 120,
                           20, 0);
    PushButtonCalc->setAutoDefault(false);
    PushButtonCalc->setDefault(false);

    // The handlers, wired once the start values are in place. A member acts
    // when the user selects it, not when the selected one is clicked again,
    // and not when the buttons are set from a value.
    for (QButtonGroup *pair : m_pairs) {
        connect(pair, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked && !m_settingButtons)
                RadioButtonCV29_Action();
        });
    }
    connect(EditFieldCV29, &QLineEdit::textChanged, this, [this] { EditFieldCV29_TextChange(); });
    connect(PushButtonCalc, &QPushButton::clicked, this, [this] { PushButtonCalc_Action(); });
}

void WindowCV29::AddMenuHandlers()
{
    framework::MenuHandlers::instance().addWindowHandler(this, QStringLiteral("FileMenuClose"),
                                                         [this] { return _FileClose_Action(); });
}

void WindowCV29::Show()
{
    show();
    raise();
    activateWindow();
}

void WindowCV29::RadioButtonCV29_Action()
{
    EditFieldCV29->setText(QString::number(GetCV29RadioButtons()));
}

void WindowCV29::EditFieldCV29_TextChange()
{
    if (CheckBoxLive->isChecked())
        SetCV29RadioButtons(catalogues::Cv29FieldValue(EditFieldCV29->text()));
}

void WindowCV29::PushButtonCalc_Action()
{
    SetCV29RadioButtons(catalogues::Cv29FieldValue(EditFieldCV29->text()));
}

void WindowCV29::SetCV29RadioButtons(qint32 value)
{
    const QScopedValueRollback<bool> quiet(m_settingButtons, true);
    const auto bits = catalogues::Cv29BitsOf(value);
    for (int n = 0; n < catalogues::kCv29ShownBits; ++n) {
        // In an exclusive pair, selecting one member clears the other.
        RadioButtonCV29[bits[n] ? 2 * n + 1 : 2 * n]->setChecked(true);
    }
}

qint32 WindowCV29::GetCV29RadioButtons() const
{
    std::array<bool, catalogues::kCv29ShownBits> set{};
    for (int n = 0; n < catalogues::kCv29ShownBits; ++n)
        set[n] = RadioButtonCV29[2 * n + 1]->isChecked();
    return catalogues::Cv29ValueOf(set);
}

void WindowCV29::AdjustToLanguage()
{
    const texts::Cv29Texts t = texts::Cv29TextsFor(App::instance()->gLanguage);
    QGroupBox *boxes[6] = {GroupBox1, GroupBox2, GroupBox3, GroupBox4, GroupBox5, GroupBox6};
    for (int n = 0; n < 6; ++n)
        boxes[n]->setTitle(t.groupBoxes[n]);
    for (int i = 0; i < 10; ++i)
        RadioButtonCV29[i]->setText(t.radioButtons[i]);
    CheckBoxLive->setText(t.live);
    PushButtonCalc->setText(t.calculate);
    HinweisText1->setText(t.note);
}

void WindowCV29::Event_Activate()
{
    AdjustToLanguage();
}

void WindowCV29::Event_EnableMenuItems()
{
    FileMenuClose()->setEnabled(true);
}

bool WindowCV29::_FileClose_Action()
{
    close();
    return false;
}

bool WindowCV29::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QMainWindow::event(event);
}

void WindowCV29::showEvent(QShowEvent *event)
{
    // Not every window manager activates a window that is shown: the texts
    // follow the language from the first showing on all the same.
    AdjustToLanguage();
    QMainWindow::showEvent(event);
}

void WindowCV29::closeEvent(QCloseEvent *event)
{
    // The accessor must not hand out a window that is closing.
    if (g_window == this)
        g_window = nullptr;
    QMainWindow::closeEvent(event);
}
