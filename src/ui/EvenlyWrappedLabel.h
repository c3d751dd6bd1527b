#pragma once

#include <QLabel>

// A label whose wrapped lines share its words evenly: a text too long for one line breaks near
// its middle, so that no word stands alone on the last line, and a comma written after a blank
// stays at the end of its line rather than starting the next. The text itself is untouched.
class EvenlyWrappedLabel : public QLabel
{
    Q_OBJECT

  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString shownText() const;
    int evenWidth() const;
};
