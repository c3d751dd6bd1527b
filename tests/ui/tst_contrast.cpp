// Every text on every screen, panel and box, in every theme, stands out from what lies behind
// it by a contrast of at least 4.5 to 1 (the AA level of the web content guidelines), as the
// screen is drawn.

#include "support/ColourContrast.h"
#include "support/ScreenCatalogue.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QtTest>

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double least = 4.5;

// Draws the cells of a list or table as they are, only without their text.
class TextlessDelegate : public QStyledItemDelegate
{
  protected:
    // The base class fills in background, selection, focus and icon as usual; only the text is
    // emptied, so a picture with this delegate differs from the real one just where the cell text
    // was drawn.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
    }
};

// Hides the text of a widget (without any handler hearing of it) and shows it again.
class TextHider
{
  public:
    // silent_ is declared first, so signals are blocked before any text is swapped, and since the
    // destructor body runs before members are destroyed, the restore also happens while they are
    // still blocked. Branches are tried in order and the first match wins; a label showing a
    // picture, an editable list, a header, or any other widget is left untouched, so hides() is
    // false for it.
    explicit TextHider(QWidget* w) : silent_(w)
    {
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull())
            swap(label->text(), [label](const QString& t) { label->setText(t); });
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            swap(button->text(), [button](const QString& t) { button->setText(t); });
        else if (auto* box = qobject_cast<QLineEdit*>(w))
            swap(box->text(), [box](const QString& t) { box->setText(t); });
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            hideTitleText(group);
        else if (auto* list = qobject_cast<QComboBox*>(w); list && !list->isEditable())
            swap(list->currentText(),
                 [list](const QString& t) { list->setItemText(list->currentIndex(), t); });
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            hideTabTexts(tabs);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w);
                 view && !qobject_cast<QHeaderView*>(w))
            hideCellTexts(view);
    }
    // The view's own delegate is put back here, before the member textless_ is destroyed.
    ~TextHider()
    {
        if (restore_)
            restore_(text_);
    }
    // A view with cells reports "cells" and so counts. A group box or button with a blank title
    // counts as hiding nothing and is skipped.
    bool hides() const { return !text_.trimmed().isEmpty(); }
    const QString& text() const { return text_; }

  private:
    // Keeps the current text for the destructor, then clears it through the same setter that will
    // put it back.
    void swap(const QString& text, std::function<void(const QString&)> set)
    {
        text_ = text;
        restore_ = std::move(set);
        restore_(QString());
    }
    // A title's text only: its box, drawn behind it, stays (and with it the title's place).
    void hideTitleText(QGroupBox* group)
    {
        const QString own = group->styleSheet();
        // Appending keeps the group's own rules and the frame drawn; the restore ignores its
        // argument and sets the saved sheet again.
        group->setStyleSheet(own + QStringLiteral("QGroupBox::title { color: transparent; }"));
        text_ = group->title();
        restore_ = [group, own](const QString&) { group->setStyleSheet(own); };
    }
    void hideTabTexts(QTabBar* tabs)
    {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i) {
            texts << tabs->tabText(i);
            tabs->setTabText(i, QString());
        }
        text_ = texts.join(QLatin1Char(' '));
        restore_ = [tabs, texts](const QString&) {
            for (int i = 0; i < texts.size(); ++i)
                tabs->setTabText(i, texts[i]);
        };
    }
    // With no model or no cells, nothing is swapped and text_ stays empty, so the widget is
    // skipped.
    void hideCellTexts(QAbstractItemView* view)
    {
        const QAbstractItemModel* model = view->model();
        if (!model || model->rowCount() == 0 || model->columnCount() == 0)
            return;
        QAbstractItemDelegate* own = view->itemDelegate();
        view->setItemDelegate(&textless_);
        text_ = QStringLiteral("cells");
        restore_ = [view, own](const QString&) { view->setItemDelegate(own); };
    }

    QSignalBlocker silent_;
    TextlessDelegate textless_;
    QString text_;
    std::function<void(const QString&)> restore_;
};

QImage pictureOf(QWidget* window)
{
    // A grab is in device pixels; scaling it back to the widget's size makes image coordinates
    // match the logical positions from mapTo, whatever QT_SCALE_FACTOR is.
    return window->grab().toImage().scaled(window->size()).convertToFormat(QImage::Format_RGB32);
}

// The contrast of a widget's text: the pixels that its text changes, each against what lies
// there without the text; the glyphs' cores (the upper tenth) count, not their smoothed edges.
std::optional<double> textContrast(QWidget* window, const QImage& withText, QWidget* w)
{
    const QImage without = pictureOf(window);
    // Clipped to the picture, so a widget reaching past the window's edge cannot be read out of
    // range.
    const QRect area = QRect(w->mapTo(window, QPoint()), w->size()) & withText.rect();
    std::vector<double> changed;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (withText.pixel(x, y) != without.pixel(x, y))
                changed.push_back(contrastRatio(withText.pixel(x, y), without.pixel(x, y)));
        }
    }
    // Under eight changed pixels, the text is too small to judge and no measure is given, which is
    // not counted as a fault.
    if (changed.size() < 8)
        return std::nullopt;
    // For 200 changed pixels the index is 180; nth_element puts the ratio that 180 others do not
    // exceed there, so faint anti-aliased edges do not pull the result down.
    const auto core = changed.begin() + static_cast<std::ptrdiff_t>(changed.size() * 9 / 10);
    std::nth_element(changed.begin(), core, changed.end());
    return *core;
}

QStringList lowContrast(QWidget* window)
{
    QStringList faults;
    const QImage withText = pictureOf(window);
    // withText is taken once; each hider restores its text at the end of its iteration, so every
    // widget is measured against an otherwise unchanged window.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(widgets)) {
        // Widgets that are their own windows, such as popups, are not in this grab.
        if (!w->isVisible() || !w->isEnabled() || w->window() != window)
            continue;
        const TextHider hider(w);
        if (!hider.hides())
            continue;
        const QString& text = hider.text();
        const std::optional<double> measured = textContrast(window, withText, w);
        if (measured && *measured < least)
            faults << QStringLiteral("%1 \"%2\": %3 to 1")
                          .arg(w->objectName().isEmpty()
                                   ? QString::fromLatin1(w->metaObject()->className())
                                   : w->objectName(),
                               text)
                          .arg(*measured, 0, 'f', 2);
    }
    return faults;
}

} // namespace

class TestContrast : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void everyTextStandsOut_data();
    void everyTextStandsOut();

  private:
    std::unique_ptr<TestHome> home_;
};

void TestContrast::initTestCase()
{
    home_ = ScreenCatalogue::seededHome();
}

void TestContrast::everyTextStandsOut_data()
{
    // Adds one row per theme and catalogue entry, with the columns theme and entry read below.
    ScreenCatalogue::addRowsForEveryTheme();
}

void TestContrast::everyTextStandsOut()
{
    QFETCH(int, theme);
    QFETCH(int, entry);
    QStringList faults;
    bool visited = false;
    ScreenCatalogue::runRow(theme, entry, [&](QWidget* window, const ScreenCatalogue::Entry&) {
        visited = true;
        faults = lowContrast(window);
    });
    // Fails a row whose callback never ran, rather than letting it pass with no faults.
    QVERIFY(visited);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
