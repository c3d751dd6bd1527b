#include "testscreen/ReadingLayout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace {

const QString question = QStringLiteral("SkinLbl5");
const QString instruction = QStringLiteral("SkinLabel4");
const QString answerBox = QStringLiteral("Frame2");
// The answer buttons (Option1 … Option7; a scale's item offers two to seven) and the hidden
// answer buffer.
const QStringList& answerBoxParts()
{
    static const QStringList parts = [] {
        QStringList names;
        for (int option = 1; option <= 7; ++option)
            names << QStringLiteral("Option%1").arg(option);
        names << QStringLiteral("Text12");
        return names;
    }();
    return parts;
}

// The rows under the answer box, top to bottom.
const QList<QList<QStringList>>& buttonRows()
{
    static const QList<QList<QStringList>> rows{
        {{QStringLiteral("CmdNext")}, {QStringLiteral("Text6")}, {QStringLiteral("CmdBack")}},
        {{QStringLiteral("CmdReadAloud")},
         {QStringLiteral("Command1"), QStringLiteral("Command5")},
         {QStringLiteral("CmdRetest")}},
    };
    return rows;
}

QStringList managedNames()
{
    QStringList names{question, instruction, answerBox};
    names += answerBoxParts();
    for (const auto& row : buttonRows()) {
        for (const QStringList& slot : row)
            names += slot;
    }
    return names;
}

// The room between neighbours in a row, and the window's margin at its sides.
constexpr int rowGap = 31;
constexpr int sideMargin = 12;
// The pixels a button's caption keeps clear inside its padding on each side, beyond the
// button's own measure of it.
constexpr int captionClearance = 1;

// across: the factor of widths, down: of heights.
QRect scaledAbout(const QRect& place, double across, double down, int centreX)
{
    const int width = qRound(place.width() * across);
    return {centreX - width / 2, place.top(), width, qRound(place.height() * down)};
}

QRect scaled(const QRect& place, double across, double down)
{
    return {qRound(place.left() * across), qRound(place.top() * down),
            qRound(place.width() * across), qRound(place.height() * down)};
}

} // namespace

ReadingLayout::ReadingLayout(QWidget* screen, const QStringList& items)
    : screen_(screen), items_(items), designedSize_(screen->size())
{
    for (const QString& name : managedNames()) {
        if (auto* widget = screen->findChild<QWidget*>(name))
            designed_.insert(name, {widget, widget->geometry(), widget->font(),
                                    widget->testAttribute(Qt::WA_SetFont)});
    }
}

QWidget* ReadingLayout::restore(const QString& name)
{
    const Designed designed = designed_.value(name);
    if (!designed.widget)
        return nullptr;
    designed.widget->setFont(designed.ownFont ? designed.font : QFont());
    designed.widget->setGeometry(designed.place);
    return designed.widget;
}

void ReadingLayout::placeAnswers(const QHash<QString, QRect>& places)
{
    for (auto place = places.cbegin(); place != places.cend(); ++place) {
        if (designed_.contains(place.key()))
            designed_[place.key()].place = place.value();
    }
    apply(percent_);
}

void ReadingLayout::enlargeFont(QWidget* widget, double factor)
{
    QFont font = designed_.value(widget->objectName()).font;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    widget->setFont(font);
}

void ReadingLayout::apply(int percent)
{
    percent_ = percent;
    for (const QString& name : designed_.keys())
        restore(name);
    screen_->setFixedSize(designedSize_);
    if (percent <= 100)
        return;
    const double factor = percent / 100.0;
    for (const Designed& designed : std::as_const(designed_)) {
        if (designed.widget) {
            enlargeFont(designed.widget, factor);
            designed.widget->ensurePolished();
        }
    }
    int bottom = designedPlace(question).bottom();
    if (QWidget* shown = designed_.value(question).widget) {
        QRect place = designedPlace(question);
        place.setHeight(std::max(place.height(), questionHeight(shown)));
        shown->setGeometry(place);
        bottom = place.bottom();
    }
    const int answerGap = designedPlace(answerBox).top() - designedPlace(question).bottom();
    bottom = placeAnswerBox(factor, bottom + answerGap);
    const QList<QStringList>& navigation = buttonRows().first();
    const QList<QStringList>& lowest = buttonRows().last();
    const int navigationGap =
        designedPlace(navigation.first().first()).top() - designedPlace(answerBox).bottom();
    bottom = placeRow(navigation, bottom + navigationGap, factor);
    const int lowestGap = designedPlace(lowest.at(1).first()).top() -
                          designedPlace(navigation.first().first()).bottom();
    bottom = placeRow(lowest, bottom + lowestGap, factor);
    const int bottomMargin = designedSize_.height() - designedPlace(lowest.at(1).first()).bottom();
    screen_->setFixedHeight(std::max(designedSize_.height(), bottom + bottomMargin));
}

// The height the longest question takes at the question's width.
int ReadingLayout::questionHeight(QWidget* widget) const
{
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label)
        return widget->height();
    const QString shown = label->text();
    int height = 0;
    for (const QString& item : items_) {
        label->setText(item);
        height = std::max(height, label->heightForWidth(label->width()));
    }
    label->setText(shown);
    return height;
}

// The widest an answer button is with any label it shows.
int ReadingLayout::widestAnswer(QAbstractButton* button) const
{
    const QString shown = button->text();
    int widest = button->sizeHint().width();
    for (const QString& label : optionLabels_.value(button->objectName())) {
        button->setText(label);
        widest = std::max(widest, button->sizeHint().width());
    }
    button->setText(shown);
    return widest;
}

// How much wider than designed the answer box grows: as its font, or more when an answer's
// longest label needs it (the answers keep their places relative to one another).
double ReadingLayout::answerWidening(double factor) const
{
    double across = factor;
    for (const QString& name : answerBoxParts()) {
        auto* button = qobject_cast<QAbstractButton*>(designed_.value(name).widget.data());
        const int designedWidth = designedPlace(name).width();
        if (button && designedWidth > 0)
            across =
                std::max(across, (widestAnswer(button) + 2.0 * captionClearance) / designedWidth);
    }
    return across;
}

// The answer box grows about its middle, its answers with it. Returns its bottom.
int ReadingLayout::placeAnswerBox(double factor, int top)
{
    QWidget* box = designed_.value(answerBox).widget;
    if (!box)
        return top;
    const double across = answerWidening(factor);
    const QRect designed = designedPlace(answerBox);
    QRect place = scaledAbout(designed, across, factor, designed.center().x());
    place.moveTop(top);
    // A box as wide as the window (the options of a scale other than yes and no) widens it, and
    // stands in its middle.
    if (place.left() < sideMargin) {
        screen_->setFixedWidth(std::max(screen_->width(), place.width() + 2 * sideMargin));
        place.moveLeft((screen_->width() - place.width()) / 2);
    }
    box->setGeometry(place);
    for (const QString& name : answerBoxParts()) {
        if (QWidget* part = designed_.value(name).widget) {
            QRect partPlace = scaled(designedPlace(name), across, factor);
            partPlace.setWidth(std::max(partPlace.width(), part->sizeHint().width()));
            part->setGeometry(partPlace);
        }
    }
    return place.bottom();
}

// A control's size: a button as large as its text needs (never smaller than designed), a box
// grown with its font.
QSize ReadingLayout::slotSize(const QStringList& slot, double factor) const
{
    QSize size;
    for (const QString& name : slot) {
        QWidget* widget = designed_.value(name).widget;
        if (!widget)
            continue;
        const QSize designed = designedPlace(name).size();
        QSize need = designed.expandedTo(widget->sizeHint() + QSize(2 * captionClearance, 0));
        if (qobject_cast<QLineEdit*>(widget))
            need =
                (QSizeF(designed) * factor).toSize().expandedTo({0, widget->sizeHint().height()});
        size = size.expandedTo(need);
    }
    return size;
}

// A row of controls centred in the window, each slot as large as it needs. Returns its bottom.
int ReadingLayout::placeRow(const Row& row, int top, double factor)
{
    QList<QSize> sizes;
    int width = rowGap * static_cast<int>(row.size() - 1);
    int height = 0;
    for (const QStringList& slot : row) {
        sizes << slotSize(slot, factor);
        width += sizes.last().width();
        height = std::max(height, sizes.last().height());
    }
    if (width + 2 * sideMargin > screen_->width())
        screen_->setFixedWidth(width + 2 * sideMargin);
    int left = (screen_->width() - width) / 2;
    for (qsizetype i = 0; i < row.size(); ++i) {
        for (const QString& name : row.at(i)) {
            if (QWidget* widget = designed_.value(name).widget)
                widget->setGeometry(
                    QRect(QPoint(left, top + (height - sizes.at(i).height()) / 2), sizes.at(i)));
        }
        left += sizes.at(i).width() + rowGap;
    }
    return top + height - 1;
}
