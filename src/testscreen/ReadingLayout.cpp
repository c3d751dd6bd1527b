#include "testscreen/ReadingLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace {

const QString question = QStringLiteral("SkinLbl5");
const QString instruction = QStringLiteral("SkinLabel4");
const QString answerBox = QStringLiteral("Frame2");
const QStringList answerBoxParts{QStringLiteral("Option1"), QStringLiteral("Option2"),
                                 QStringLiteral("Text12")};

// The rows under the yes/no box, top to bottom.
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
    names += answerBoxParts;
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

QRect scaledAbout(const QRect& place, double factor, int centreX)
{
    const int width = qRound(place.width() * factor);
    return {centreX - width / 2, place.top(), width, qRound(place.height() * factor)};
}

QRect scaled(const QRect& place, double factor)
{
    return {qRound(place.left() * factor), qRound(place.top() * factor),
            qRound(place.width() * factor), qRound(place.height() * factor)};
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

// The yes/no box grows about its middle, its answers with it. Returns its bottom.
int ReadingLayout::placeAnswerBox(double factor, int top)
{
    QWidget* box = designed_.value(answerBox).widget;
    if (!box)
        return top;
    const QRect designed = designedPlace(answerBox);
    QRect place = scaledAbout(designed, factor, designed.center().x());
    place.moveTop(top);
    box->setGeometry(place);
    for (const QString& name : answerBoxParts) {
        if (QWidget* part = designed_.value(name).widget) {
            QRect partPlace = scaled(designedPlace(name), factor);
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
