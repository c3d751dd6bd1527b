#pragma once

#include "data/Failure.h"

#include <QList>
#include <QString>

struct Questionnaire;

// The picture of a group at its latest administrations (the rows of Answer for the built-in
// scale; for another, each enrolled subject's latest administration of it): how many
// subjects, the mean and standard deviation of their scores, and how many have each score
// and each band, scored by the scale's one rule. Only complete administrations are scored;
// incomplete ones, and subjects not yet answered, are counted apart.
struct GroupStatistics
{
    int count = 0;      // complete administrations: every item answered
    int incomplete = 0; // some items answered, not all
    int unanswered = 0; // no item answered yet
    double mean = 0;
    double standardDeviation = 0; // of the sample (n - 1); 0 for fewer than two subjects
    QList<int> perScore;          // perScore[s]: subjects with score s, 0 to the highest
    QList<int> perBand;           // in the order of the scale's bands

    // The subjects of the group (their group in IDE), or of all when group is empty, scored by
    // the scale. False with the store's words in error when the file cannot be read.
    static bool of(const Questionnaire& scale, const QString& group, GroupStatistics* statistics,
                   Failure* error);
};
