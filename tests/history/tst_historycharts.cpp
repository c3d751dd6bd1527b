// The history charts as they are drawn: every administration at a place and with a label of its
// own, none over another; the group histogram's count axis marked at whole counts only.

#include "history/HistoryCharts.h"
#include "questionnaire/Questionnaires.h"

#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>
#include <QtTest>

#include <functional>

namespace {

// The texts the chart shows outside its legend, with their places in the scene, that satisfy
// "where" (given the text's place and the plot area).
QList<std::pair<QString, QRectF>>
shownTexts(QChart* chart, const std::function<bool(const QRectF&, const QRectF&)>& where)
{
    QList<std::pair<QString, QRectF>> texts;
    // walk is held in a std::function so the lambda can call itself; it descends through every
    // child at every depth, so texts nested inside axis items are reached too.
    std::function<void(QGraphicsItem*)> walk = [&](QGraphicsItem* item) {
        for (QGraphicsItem* child : item->childItems()) {
            // Because continue comes before the recursive call, a hidden item is skipped together
            // with everything under it, and the legend and all its children are skipped the same
            // way.
            if (!child->isVisible() || child == chart->legend())
                continue;
            // Only text items are collected, but any other item is still descended into by the
            // walk below.
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(child)) {
                const QString plain = text->toPlainText();
                // Empty texts are dropped before the filter is asked; the filter gets the text's
                // scene rectangle and the chart's plot area, and the same rectangle is kept for
                // the overlap checks.
                if (!plain.isEmpty() && where(text->sceneBoundingRect(), chart->plotArea()))
                    texts.append({plain, text->sceneBoundingRect()});
            }
            walk(child);
        }
    };
    walk(chart);
    return texts;
}

// Lays the chart out in a view of the given size, as the screens (about 930 x 310 and 780 x 330)
// and the printed page (900 x 450) show it.
void layOut(QChartView& view, QChart* chart, const QSize& size)
{
    view.setChart(chart);
    // The direction is set before the view is shown, so the chart's first real layout is already
    // the right-to-left one.
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(size);
    view.show();
    // Waiting for the window to be exposed gives the chart its real size; positions read before
    // this would come from an unsized view.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Posted events are delivered here so that layout requests queued by show and resize are
    // processed before any test reads positions.
    QCoreApplication::sendPostedEvents();
}

// Builds an administration with fifteen answers: the first yesAnswers are "1", the rest "0". For
// example, 2 gives 1,1 and then thirteen 0s; zero or less gives all "0", and more than fifteen
// gives all "1".
SubjectHistory::Administration administration(int number, const QString& at, int yesAnswers)
{
    QStringList answers;
    for (int item = 1; item <= 15; ++item)
        answers << (item <= yesAnswers ? QStringLiteral("1") : QStringLiteral("0"));
    return {number, at, answers};
}

} // namespace

// A Qt Test fixture: each private slot runs as a test, and each _data slot supplies the rows for
// the slot of the same name.
class TestHistoryCharts : public QObject
{
    Q_OBJECT

  private slots:
    void everyAdministrationHasItsOwnPlaceAndLabel_data();
    void everyAdministrationHasItsOwnPlaceAndLabel();
    void countAxisShowsWholeCounts_data();
    void countAxisShowsWholeCounts();
};

// Each row puts administrations minutes or hours apart, some followed by a long gap, so that
// placing them in proportion to time would crowd them together; the size is one of the layouts
// named in layOut.
void TestHistoryCharts::everyAdministrationHasItsOwnPlaceAndLabel_data()
{
    QTest::addColumn<QStringList>("moments");
    QTest::addColumn<QSize>("size");
    QTest::addRow("two on one day, the screen")
        << QStringList{"2026-12-13T09:00:00+03:30", "2026-12-13T11:30:00+03:30"} << QSize(930, 310);
    QTest::addRow("two on one day and one a year later, the page")
        << QStringList{"2025-12-13T09:00:00+03:30", "2025-12-13T09:20:00+03:30",
                       "2026-12-13T10:00:00+03:30"}
        << QSize(900, 450);
    QTest::addRow("four in one morning")
        << QStringList{"2026-12-13T09:00:00+03:30", "2026-12-13T09:10:00+03:30",
                       "2026-12-13T09:20:00+03:30", "2026-12-13T09:30:00+03:30"}
        << QSize(930, 310);
}

void TestHistoryCharts::everyAdministrationHasItsOwnPlaceAndLabel()
{
    QFETCH(QStringList, moments);
    QFETCH(QSize, size);
    QList<SubjectHistory::Administration> administrations;
    // Administration i+1 gets i yes answers, so neighbouring administrations carry different
    // scores: 0, 1, 2, and so on.
    for (qsizetype i = 0; i < moments.size(); ++i)
        administrations << administration(static_cast<int>(i + 1), moments[i], static_cast<int>(i));
    QChartView view;
    // layOut passes the chart to the view's setChart, which gives the view ownership, so the chart
    // is freed with the view at the end of the test.
    QChart* chart = HistoryCharts::scoreOverTime(Questionnaires::standard(), administrations);
    layOut(view, chart, size);

    // The chart's first series is taken to be the score line, with one point per administration.
    auto* scores = qobject_cast<QLineSeries*>(chart->series().first());
    QCOMPARE(scores->count(), moments.size());
    // Each pair of neighbouring points must be more than 20 px apart across; std::abs makes the
    // check hold whichever way the x axis runs.
    for (qsizetype i = 1; i < moments.size(); ++i) {
        const QPointF before = chart->mapToPosition(scores->at(i - 1), scores);
        const QPointF after = chart->mapToPosition(scores->at(i), scores);
        QVERIFY2(std::abs(after.x() - before.x()) > 20,
                 qPrintable(QStringLiteral("administrations %1 and %2 are drawn %3 px apart")
                                .arg(i)
                                .arg(i + 1)
                                .arg(std::abs(after.x() - before.x()))));
    }

    // The labels under the plot: one per administration, each whole, none over another.
    const auto labels = shownTexts(chart, [](const QRectF& text, const QRectF& plot) {
        // A text counts as under the plot when its top is at or below the plot's bottom, with one
        // pixel of slack for rounding.
        return text.top() >= plot.bottom() - 1;
    });
    QStringList texts;
    for (const auto& [text, place] : labels) {
        // One text under the plot is left out of the count by its exact wording; every other text
        // there must be an administration's label.
        if (text != QStringLiteral("تاریخ"))
            texts << text;
    }
    // The count must be exact: a missing label or an extra one fails, and the message lists every
    // label found.
    QVERIFY2(texts.size() == moments.size(), qPrintable(texts.join(QStringLiteral(" | "))));
    for (qsizetype i = 0; i < moments.size(); ++i) {
        // The number n must end some label as "(n)", for example "(3)" for the third, and that
        // label must not hold three dots, so no label counted for it is cut short.
        const QString number = QStringLiteral("(%1)").arg(i + 1);
        QVERIFY2(std::any_of(texts.begin(), texts.end(),
                             [&](const QString& text) {
                                 return text.endsWith(number) &&
                                        !text.contains(QStringLiteral("..."));
                             }),
                 qPrintable(texts.join(QStringLiteral(" | "))));
    }
    // Every pair of labels under the plot is checked once, including the one left out of the count
    // above.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        for (qsizetype j = i + 1; j < labels.size(); ++j) {
            QVERIFY2(!labels[i].second.intersects(labels[j].second),
                     qPrintable(QStringLiteral("\"%1\" lies over \"%2\"")
                                    .arg(labels[i].first, labels[j].first)));
        }
    }
}

// Each row is sixteen counts, one per bar. The rows run from none at all, through one subject, up
// to a count in the hundreds, so both small and large axis ranges are tested.
void TestHistoryCharts::countAxisShowsWholeCounts_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addRow("one subject") << QList<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // QList<int>(16, 0) is sixteen zeros: with nothing to count, the axis must still show at least
    // two whole labels, starting at 0.
    QTest::addRow("nobody") << QList<int>(16, 0);
    QTest::addRow("three at one score")
        << QList<int>{3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    QTest::addRow("seven") << QList<int>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::addRow("a large clinic")
        << QList<int>{233, 120, 87, 40, 12, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TestHistoryCharts::countAxisShowsWholeCounts()
{
    QFETCH(QList<int>, counts);
    QChartView view;
    QChart* chart = HistoryCharts::scoreHistogram(counts);
    layOut(view, chart, QSize(780, 330));
    // Every row holds sixteen values, so max_element never gets an empty list here.
    const int highest = *std::max_element(counts.begin(), counts.end());

    // The labels left of the plot, read back as numbers: whole, distinct, rising, reaching the
    // highest count.
    const auto shown = shownTexts(chart, [](const QRectF& text, const QRectF& plot) {
        // A text counts as left of the plot when its right edge is at or left of the plot's left
        // edge, with one pixel of slack.
        return text.right() <= plot.left() + 1;
    });
    QList<std::pair<qreal, QString>> labels;
    for (const auto& [text, place] : shown) {
        // The axis title is left out by its exact wording, and each remaining label is keyed by
        // its vertical centre.
        if (text != QStringLiteral("شمار"))
            labels.append({place.center().y(), text});
    }
    // Sorting by descending y orders the labels from the bottom of the plot upward, the order in
    // which their values must rise.
    std::sort(labels.begin(), labels.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    QVERIFY2(labels.size() >= 2, qPrintable(QString::number(labels.size())));
    // The labels are read with the Persian (Iran) locale, so Persian digits parse; toInt sets
    // whole to false for any text it cannot read as an integer, such as one with a fractional
    // part.
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QList<int> values;
    QStringList read;
    for (const auto& [y, text] : labels) {
        bool whole = false;
        values << persian.toInt(text, &whole);
        // read grows one label at a time, so a failure message shows the labels up to and
        // including the bad one.
        read << text;
        QVERIFY2(whole, qPrintable(read.join(QLatin1Char(' '))));
    }
    // Strictly rising values also proves that the labels are distinct.
    for (qsizetype i = 1; i < values.size(); ++i)
        QVERIFY2(values[i] > values[i - 1], qPrintable(read.join(QLatin1Char(' '))));
    QCOMPARE(values.first(), 0);
    // The axis may run past its top label, so its range is checked on its own: the maximum must
    // reach the highest count, for example at least 233 for the large clinic.
    auto* number = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    QVERIFY(number->max() >= highest);
}

QTEST_MAIN(TestHistoryCharts)
#include "tst_historycharts.moc"
