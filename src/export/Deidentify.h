#pragma once

#include "data/Pseudonyms.h"
#include "export/ExportTable.h"

#include <QList>
#include <QString>

// The rows of an export made fit to leave the clinic for research. Names and free text go (the
// first and last name and the education columns are left out; a coded, group, age, date or time
// column keeps only what it should hold); each code is the subject's pseudonym; every date of a
// subject — the enrolment day, each administration's moment and its Solar Hijri day — moves by
// the subject's own number of days, so that the intervals between them stay true; an age of 90
// or over is written as 90. The pseudonyms and shifts are the registry's (Pseudonyms::Keys), so
// the same in every export of it. Columns are known by name, so any table of the store's
// columns (one row per administration or per answer) is handled alike.
class Deidentify
{
  public:
    Deidentify(const QList<ExportTable::Column>& identified, Pseudonyms::Keys keys);

    // The columns written, in order.
    const QList<ExportTable::Column>& columns() const { return columns_; }
    // The widths (UTF-8 bytes) of columns(), from those of the identified columns.
    QList<int> widths(const QList<int>& identified) const;
    // The de-identified row of an identified one.
    void apply(const ExportTable::Row& identified, ExportTable::Row& row);

    static constexpr int OldestAge = 90;
    // The codebook's name beside an export's file: NAME.codebook.csv for NAME.EXT.
    static QString codebookPath(const QString& target);
    // The codebook: one line per column (Variable, Label, Type, Values) into a fresh file's
    // descriptor, as CSV. False with the reason.
    static bool writeCodebook(const QList<ExportTable::Column>& columns, int descriptor,
                              QString* reason);

  private:
    enum class Treatment
    {
        Keep,
        Code,
        Age,
        Day,       // a Solar Hijri day text, shifted
        Moment,    // an ISO 8601 moment, shifted
        MomentDay, // the Solar Hijri day of the shifted moment
        Choice,    // one of the column's labelled values, else the label of 0
        Group,     // one of the groups offered, else empty
        ClockTime, // a time of day, else empty
    };
    struct Source
    {
        int column;
        Treatment treatment;
    };

    void follow(const QString& code);
    QString shiftedMoment(const QString& moment) const;

    Pseudonyms::Keys keys_;
    QList<ExportTable::Column> columns_;
    QList<Source> sources_;
    int codeColumn_ = -1;
    int momentColumn_ = -1;
    // The subject of the last row (rows come by code): its pseudonym and shift.
    QString code_;
    QString pseudonym_;
    int shift_ = 0;
};
