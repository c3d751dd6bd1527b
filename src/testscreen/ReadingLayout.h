#pragma once

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QAbstractButton;
class QWidget;

// The test screen laid out for its text size: at the designed size every control keeps its
// designed place and font; larger, the question, the answer box, the item number and the
// buttons take larger fonts and grow to fit them, flowing down the window (which grows taller
// when they need it). The places depend only on the size and the items, never on the item
// shown, so nothing moves while the subject answers.
class ReadingLayout
{
  public:
    // "screen": the test screen with its controls built in their designed places and fonts;
    // "items": every question the screen can show.
    ReadingLayout(QWidget* screen, const QStringList& items);

    void apply(int percent);
    // Another scale's questions: the places are worked out for them from the next apply() on.
    void setItems(const QStringList& items) { items_ = items; }
    int percent() const { return percent_; }
    // The answer box and its options placed for another scale: their places at the designed
    // size, by name. The text size in use is applied again.
    void placeAnswers(const QHash<QString, QRect>& places);
    // Every label each answer button shows, by the button's name: the answer box grows wide
    // enough for the longest.
    void setOptionLabels(const QHash<QString, QStringList>& labels) { optionLabels_ = labels; }

  private:
    struct Designed
    {
        QPointer<QWidget> widget;
        QRect place;
        QFont font;
        bool ownFont; // set on the widget itself, not taken from its parent
    };
    // The controls a row of buttons is made of, left to right; controls that share one place
    // (Start and Save and exit) make one slot.
    using Row = QList<QStringList>;

    QWidget* restore(const QString& name);
    void enlargeFont(QWidget* widget, double factor);
    int questionHeight(QWidget* question) const;
    int placeAnswerBox(double factor, int top);
    int widestAnswer(QAbstractButton* button) const;
    double answerWidening(double factor) const;
    int placeRow(const Row& row, int top, double factor);
    QSize slotSize(const QStringList& slot, double factor) const;
    QRect designedPlace(const QString& name) const { return designed_.value(name).place; }

    QWidget* screen_;
    QStringList items_;
    QHash<QString, QStringList> optionLabels_;
    QSize designedSize_;
    QHash<QString, Designed> designed_;
    int percent_ = 100;
};
