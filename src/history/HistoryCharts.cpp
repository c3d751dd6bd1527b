/*
 * Builds the Qt charts of the history screens and draws any chart onto an image for the printed
 * page. scoreOverTime and scoreHistogram each build a new chart through newChart and attach their
 * own axes, and image() draws a finished chart. Scores always pass through definitionOf, so an
 * administration given under an older definition is scored by that definition only when its items
 * match the current one. Band boundaries, score range and count ticks are all worked out here from
 * the scale and the counts.
 */
#include "history/HistoryCharts.h"

#include "calendar/SolarHijriDate.h"
#include "questionnaire/Questionnaires.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

namespace HistoryCharts {

namespace {

QValueAxis* scoreAxis(const Questionnaire& scale, const QString& title)
{
    auto* axis = new QValueAxis;
    const int lowest = scale.lowestScore();
    // Keeps the range at least one point wide even when a scale's lowest and highest scores are
    // equal.
    const int highest = qMax(scale.highestScore(), lowest + 1);
    axis->setRange(lowest, highest);
    // A tick every three points on a short scale (the built-in one: 0, 3, … 15); at most eleven.
    axis->setTickCount(qMin((highest - lowest) / 3, 10) + 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(title);
    return axis;
}

// The distance between two ticks of a count axis that reaches "highest": a whole number (1, 2,
// 5, 10, 20, 50, ...), so every tick is a whole count, with at most five steps.
qint64 countStep(qint64 highest)
{
    // Tries 1, 2, 5, 10, 20, 50, … and returns the first step with highest ≤ 5 × step. For highest
    // 7: step 1 allows 5 and fails, so step 2 (up to 10) is returned. For highest 37: 10, 25 and
    // 25 fail, so step 10 is returned. For highest 0: step 1.
    for (qint64 scale = 1;; scale *= 10) {
        for (const qint64 step : {scale, 2 * scale, 5 * scale}) {
            if (highest <= 5 * step)
                return step;
        }
    }
}

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setLocalizeNumbers(true);
    // Without animation the chart is in its final state at once, so a grab taken right after
    // layout shows it finished.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

} // namespace

const Questionnaire& definitionOf(const Questionnaire& scale,
                                  const SubjectHistory::Administration& administration)
{
    if (administration.version == scale.version)
        return scale;
    // Falls back to the scale when the older version is unknown or has a different number of
    // items, so answers are never scored against items they were not given for.
    const Questionnaire* given = Questionnaires::byVersion(scale.id, administration.version);
    if (!given || given->itemCount() != scale.itemCount())
        return scale;
    // Items are compared by link id from 1 to itemCount, so a reordered definition also falls back
    // to the scale.
    for (int item = 1; item <= scale.itemCount(); ++item) {
        if (given->linkId(item) != scale.linkId(item))
            return scale;
    }
    return *given;
}

int scoreOf(const Questionnaire& scale, const SubjectHistory::Administration& administration)
{
    return definitionOf(scale, administration).score(administration.answers);
}

// Each administration has its own place on the time axis, in the order given, a step apart:
// two on the same day stand side by side, each with its own label (its date and its number).
QChart* scoreOverTime(const Questionnaire& scale,
                      const QList<SubjectHistory::Administration>& administrations)
{
    QChart* chart = newChart(QStringLiteral("نمره در گذر زمان"));
    auto* scores = new QLineSeries;
    scores->setName(QStringLiteral("نمره"));
    scores->setPointsVisible(true);
    auto* time = new QCategoryAxis;
    time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    time->setTitleText(QStringLiteral("تاریخ"));
    qreal place = 0;
    for (const SubjectHistory::Administration& one : administrations) {
        // The first administration sits at 1, the next at 2, and so on, so equal dates never share
        // a place.
        place += 1;
        const QDateTime moment = SubjectHistory::momentOf(one.administeredAt);
        scores->append(place, scoreOf(scale, one));
        // A category label must be unique: the administration's number tells two days apart.
        time->append(QStringLiteral("%1 (%2)").arg(SolarHijriDate(moment, 0)).arg(one.number),
                     place);
    }
    const qreal from = 0.5;
    // Half a step of margin on each side centres every point in its category. With no
    // administrations the axis still spans 0.5 to 1.5.
    const qreal to = qMax<qreal>(place, 1) + 0.5;
    time->setRange(from, to);
    // Sets the start value so the first category begins at the axis start, not at 0.
    time->setStartValue(from);
    chart->addSeries(scores);
    chart->addAxis(time, Qt::AlignBottom);
    QValueAxis* axis = scoreAxis(scale, QStringLiteral("نمره"));
    chart->addAxis(axis, Qt::AlignLeft);
    // Axes can only be attached after both the series and the axis are on the chart, so this order
    // is needed.
    scores->attachAxis(time);
    scores->attachAxis(axis);
    // Band 0 has no band below it, so lines start from index 1. A band starting at 5 gets a line
    // at 4.5, between scores 4 and 5.
    for (qsizetype i = 1; i < scale.bands.size(); ++i) {
        const qreal boundary = scale.bands[i].lowest - 0.5;
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("آغاز «%1»").arg(scale.bands[i].text));
        line->append(from, boundary);
        line->append(to, boundary);
        QPen pen(Qt::gray);
        pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        chart->addSeries(line);
        line->attachAxis(time);
        line->attachAxis(axis);
    }
    return chart;
}

QChart* scoreHistogram(const QList<int>& counts)
{
    QChart* chart = newChart(QStringLiteral("شمار آزمودنی‌ها در هر نمره"));
    auto* set = new QBarSet(QStringLiteral("آزمودنی‌ها"));
    QStringList labels;
    int highest = 0;
    for (qsizetype score = 0; score < counts.size(); ++score) {
        *set << counts[score];
        labels << QString::number(score);
        highest = qMax(highest, counts[score]);
    }
    auto* bars = new QBarSeries;
    bars->append(set);
    chart->addSeries(bars);
    auto* scores = new QBarCategoryAxis;
    scores->append(labels);
    scores->setTitleText(QStringLiteral("نمره"));
    auto* number = new QValueAxis;
    const qint64 step = countStep(highest);
    // The number of steps is rounded up. With highest 37 and step 10 there are 4 steps, so the
    // axis runs 0 to 40 with 5 ticks. With highest 0 there is one step, 0 to 1.
    const qint64 steps = qMax<qint64>(1, (highest + step - 1) / step);
    number->setRange(0, static_cast<qreal>(steps * step));
    number->setTickCount(static_cast<int>(steps) + 1);
    number->setLabelFormat(QStringLiteral("%.0f"));
    number->setTitleText(QStringLiteral("شمار"));
    chart->addAxis(scores, Qt::AlignBottom);
    chart->addAxis(number, Qt::AlignLeft);
    bars->attachAxis(scores);
    bars->attachAxis(number);
    return chart;
}

QImage image(QChart* chart, const QSize& size)
{
    // The view takes the chart and is destroyed on return, so the chart goes with it.
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(size);
    // Processes the pending resize and layout events so the grab shows the chart laid out at the
    // requested size.
    QCoreApplication::sendPostedEvents();
    return view.grab().toImage();
}

} // namespace HistoryCharts
