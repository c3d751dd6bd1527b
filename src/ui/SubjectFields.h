#pragma once

#include <QList>
#include <QString>

// A detail of the subject as the test and scoring screens show it: its caption, its column, and
// what a screen reader says for its box.
struct SubjectField
{
    QString caption;
    QString column;
    QString spokenName;
    QString description;
};

// The subject panel's details, in order.
const QList<SubjectField>& subjectFields();
