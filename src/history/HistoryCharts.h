#pragma once

#include "data/SubjectHistory.h"

#include <QImage>
#include <QList>

struct Questionnaire;

class QChart;

// The charts of the history screens, drawn right to left with Persian labels.
namespace HistoryCharts {

// The definition an administration of the scale is scored by: the version it was given under,
// when that version is known and puts the same items in the same order; else the scale itself.
const Questionnaire& definitionOf(const Questionnaire& scale,
                                  const SubjectHistory::Administration& administration);
// The administration's score by that definition.
int scoreOf(const Questionnaire& scale, const SubjectHistory::Administration& administration);

// The scores of the administrations over time: one point per administration, in their order a
// step apart, labelled with its Solar Hijri date and number; and a dashed line at each boundary
// between two bands of the scale. The score axis runs from the lowest score the scale allows to
// its highest.
QChart* scoreOverTime(const Questionnaire& scale,
                      const QList<SubjectHistory::Administration>& administrations);

// How many subjects have each score from 0 to the scale's highest (counts[score]); the count
// axis is marked at whole counts only.
QChart* scoreHistogram(const QList<int>& counts);

// The chart drawn on a white image of the given size (for the printed page); takes the chart.
QImage image(QChart* chart, const QSize& size);

} // namespace HistoryCharts
