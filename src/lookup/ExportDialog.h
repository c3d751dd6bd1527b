#pragma once

#include "export/ExportTable.h"
#include "export/ExportWriter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
struct Questionnaire;

// What to export: the file type (CSV, Excel, SPSS or FHIR), the group (or every group) and,
// when ticked, the first and last day of the administrations, picked on the Solar Hijri
// calendar; whether to write one row per answer; when more than one scale has administrations,
// the scale (or, with a row per answer, every scale); and whether it is de-identified (ticked
// and fixed for a role that may take only that).
class ExportDialog : public QDialog
{
    Q_OBJECT

  public:
    // group: the group to offer first; any text that names no group offers every group. scale:
    // the scale offered first (the built-in one when null).
    explicit ExportDialog(const QString& group, QWidget* parent = nullptr,
                          const Questionnaire* scale = nullptr);

    ExportWriter::Format format() const;
    ExportTable::Filter filter() const;
    // Whether the export is de-identified (always, for a role that may take no other).
    bool deidentified() const;
    ExportTable::Layout layout() const;

  private:
    void describeControls();
    QDateEdit* dayPicker(const QString& name);
    void addDayRow(QFormLayout* form, const QString& caption, const QString& name, QCheckBox** tick,
                   QDateEdit** picker);

    void addScaleRows(QFormLayout* form);
    void offerEveryScale(bool perAnswer);

    const Questionnaire* preferred_;
    QComboBox* format_ = nullptr;
    QComboBox* scale_ = nullptr; // null when only one scale has administrations
    QCheckBox* perAnswer_ = nullptr;
    QComboBox* group_ = nullptr;
    QCheckBox* fromTick_ = nullptr;
    QCheckBox* toTick_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* deidentify_ = nullptr;
};

// The export of the scale's administrations from the code finder: the choices above, a save
// dialog, the export action writing the rows in slices under a progress bar the user can cancel,
// and a notice with the row count and the path (or the reason it failed).
namespace ExportFlow {
void run(QWidget* owner, const QString& group, const Questionnaire& scale);
}
