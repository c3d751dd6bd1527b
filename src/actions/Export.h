#pragma once

#include "data/ExportCursor.h"
#include "data/Failure.h"
#include "export/ExportTable.h"

#include <functional>
#include <memory>

class Deidentify;
class ExportWriter;
class PartialFile;
struct Questionnaire;

// One export of a scale's administrations into a file the user named, in the format its
// extension names: what the export screen and `senvora --export` both run. The rows are read
// from the store's export cursor and written one slice at a time, so that a caller can show
// progress and offer to cancel between slices. They go into a new owner-only file written
// through its descriptor only (PartialFile); only a complete file is put in place under the
// target's name, so a failure, a cancel or a kill leaves no file under that name and an earlier
// file there untouched. Failures come back as values; ui/ExportText words them.
class Export
{
  public:
    // The steps a failure names (beside the cursor's ConnectStep and ReadStep).
    static inline const QString ExtensionStep = QStringLiteral("export-extension"); // Refused
    static inline const QString DaysStep = QStringLiteral("export-days");           // Refused
    static inline const QString GroupStep = QStringLiteral("export-group");         // NotFound
    static inline const QString ScaleStep = QStringLiteral("export-scale");         // NotFound
    static inline const QString WriteStep = QStringLiteral("export-write"); // Unwritten: why

    // One row per administration of the scale.
    explicit Export(const Questionnaire& scale);
    explicit Export(const ExportTable::Layout& layout);
    ~Export(); // abandons an unfinished export
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;

    // Refused when the target's extension names no format (.csv, .xlsx, .sav, .json for FHIR,
    // in any case).
    static Failure checkExtension(const QString& target);
    // Refused when the first day comes after the last.
    static Failure checkDays(const ExportTable::Filter& filter);
    // NotFound when the group is neither one offered nor one a subject is enrolled in.
    static Failure checkGroup(const QString& group);
    // The scale with the id as an export reads it: the version offered, else the latest version
    // installed (a scale switched off keeps its administrations); null when there is none.
    static const Questionnaire* scaleOf(const QString& id);
    // Every installed version of the scale with the id the registry holds.
    static QList<const Questionnaire*> versionsOf(const QString& id);
    // NotFound (detail: the id) when no scale has the id.
    static Failure checkScale(const QString& id);
    // The scales that have administrations, in the registry's order (the built-in one first).
    static QList<const Questionnaire*> administeredScales();

    // Writes the export de-identified (export/Deidentify: pseudonyms, shifted dates, no names or
    // free text), with its codebook beside a table's file (Deidentify::codebookPath). The only
    // export a role without Permissions::Action::Export may take. Before start().
    void setDeidentified(bool deidentified) { deidentified_ = deidentified; }
    bool deidentified() const { return deidentified_; }

    // Reads the filter's administrations from the store and starts the file at target.
    Failure start(const QString& target, const ExportTable::Filter& filter);
    // Writes up to count more rows.
    Failure writeSome(int count);
    bool atEnd() const { return atEnd_; }
    // Completes the file and puts it in place.
    Failure finish();
    // Drops the unfinished file.
    void cancel();

    // The absolute path of the target, once started.
    const QString& target() const { return target_; }
    int rowCount() const;
    int rowsWritten() const { return written_; }

    // After the start and after every slice of rows: how many are written of how many; false
    // cancels the export.
    using Progress = std::function<bool(int written, int total)>;
    // Runs the whole export; a cancel returns no failure, and cancelled() then says so.
    Failure run(const QString& target, const ExportTable::Filter& filter,
                const Progress& progress = {}, int slice = 1000);
    bool cancelled() const { return cancelled_; }
    // After a finished export: the failure of its trail row (who took the rows and where to), if
    // that row could not be written; the file stays in place.
    const Failure& untrailed() const { return untrailed_; }

  private:
    Failure failWriting(const QString& reason);
    Failure createPartial();
    Failure makeWriter();
    Failure writeCodebook();
    void trail();

    const ExportTable::Layout layout_;
    QString target_;
    std::unique_ptr<PartialFile> partial_;
    std::unique_ptr<ExportCursor> cursor_;
    std::unique_ptr<ExportWriter> writer_;
    std::unique_ptr<Deidentify> deidentify_;
    std::unique_ptr<PartialFile> codebook_;
    bool deidentified_ = false;
    ExportCursor::Record record_;
    ExportTable::Row row_;
    ExportTable::Row deidentifiedRow_;
    int written_ = 0;
    bool atEnd_ = false;
    bool cancelled_ = false;
    Failure untrailed_;
};
