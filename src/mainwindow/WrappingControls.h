#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

// Controls whose captions stay readable in every language within the
// fixed places of the main window's form.

// A check box whose caption wraps over several lines in the room right of its
// indicator. The caption stays the button's text(); a click anywhere on the
// box, the caption included, toggles it. A caption that fits the first
// `firstRow` pixels stands in their middle, as in a box of that height; a
// longer one is centred in the whole box.
class WrappingCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);
    void setFirstRow(int pixels) { m_firstRow = pixels; }
    // Where the caption is painted, in the box's coordinates.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;

private:
    int m_firstRow = 0;
};

// The same for a radio button.
class WrappingRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit WrappingRadioButton(const QString &text, QWidget *parent = nullptr);
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;
};

// A plain-text label that, when a word or the whole text does not fit its
// rectangle at its own size, paints it a little smaller (down to
// kSmallestPixelSize) rather than cut it. Told to, it first tries the same
// size in narrower letters (down to kNarrowestStretch percent of their width),
// so that it keeps the height of the labels around it.
class FittingLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kSmallestPixelSize = 9;
    static constexpr int kNarrowestStretch = 80;
    explicit FittingLabel(QWidget *parent = nullptr);
    void setNarrowsBeforeShrinking(bool narrows) { m_narrows = narrows; }
    // The font the text is painted in: the label's own, a narrower or a
    // smaller one.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_narrows = false;
};

// A pop-up list of the form. Its button shows a row too long for it cut at
// the end with "…" rather than mid-letter. It changes only when the user
// picks a row: a mouse wheel turned over it passes it by.
class FormPopup : public QComboBox
{
    Q_OBJECT
public:
    explicit FormPopup(QWidget *parent = nullptr);
    // The text the button shows for the current row.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *event) override;
};

// A narrow pick list beside an entry field. Its rows open below it, at least
// `minimumOpenWidth` pixels wide and wider where a row needs it, so that each
// row reads whole (within the width of the screen); the width is measured
// from the rows it holds at each opening.
class PickList : public FormPopup
{
    Q_OBJECT
public:
    explicit PickList(QWidget *parent = nullptr);
    void setMinimumOpenWidth(int pixels) { m_minimumOpenWidth = pixels; }
    void showPopup() override;

private:
    void fitOpenWidthToRows();
    int m_minimumOpenWidth = 0;
};
