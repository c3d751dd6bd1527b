/*
 * Runs an export in stages. start checks the permission and extension, opens the cursor, creates
 * the partial file and builds the writer; writeSome turns cursor records into table rows,
 * de-identified when asked, and writes them; finish ends the writer and places the codebook, then
 * the data file. Every writing failure goes through failWriting, which cancels, so after an
 * Unwritten failure nothing is left open. The static checks and scale lookups read the registry
 * and store without needing an Export of their own.
 */
#include "actions/Export.h"

#include "actions/Permissions.h"
#include "data/Columns.h"
#include "data/OutgoingTrail.h"
#include "data/Pseudonyms.h"
#include "data/ScaleStore.h"
#include "export/Deidentify.h"
#include "export/ExportWriter.h"
#include "export/FhirBundle.h"
#include "export/PartialFile.h"
#include "questionnaire/Questionnaires.h"

#include <QDir>
#include <QFileInfo>

Export::Export(const Questionnaire& scale) : Export(ExportTable::administrationsOf(scale)) {}

Export::Export(const ExportTable::Layout& layout)
    : layout_(layout), partial_(std::make_unique<PartialFile>())
{}

Export::~Export()
{
    cancel();
}

Failure Export::checkExtension(const QString& target)
{
    if (ExportWriter::formatOf(target))
        return Failure::none();
    // The detail is the suffix after the last dot, for example "txt" for report.txt.
    return Failure::of(Failure::Kind::Refused, ExtensionStep, QFileInfo(target).suffix());
}

Failure Export::checkDays(const ExportTable::Filter& filter)
{
    // An open end on either side passes; only two valid days in the wrong order are refused.
    if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to)
        return Failure::of(Failure::Kind::Refused, DaysStep);
    return Failure::none();
}

Failure Export::checkGroup(const QString& group)
{
    // A null group means no group filter and always passes; offered groups are checked before the
    // store is asked.
    if (group.isNull() || subjectGroups().contains(group))
        return Failure::none();
    if (ExportCursor::enrolledGroups().contains(group))
        return Failure::none();
    return Failure::of(Failure::Kind::NotFound, GroupStep, group);
}

const Questionnaire* Export::scaleOf(const QString& id)
{
    if (const Questionnaire* offered = Questionnaires::byId(id))
        return offered;
    QList<ScaleStore::Row> rows;
    // A failed listing reads as no scale.
    if (ScaleStore::list(&rows))
        return nullptr;
    // Scanning from the end makes the last row with the id win. If that version cannot be loaded,
    // the answer is null, with no fallback to an earlier row.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (row->id == id)
            return Questionnaires::byVersion(id, row->version);
    }
    return nullptr;
}

QList<const Questionnaire*> Export::versionsOf(const QString& id)
{
    QList<const Questionnaire*> versions;
    QList<ScaleStore::Row> rows;
    if (ScaleStore::list(&rows))
        return versions;
    for (const ScaleStore::Row& row : std::as_const(rows)) {
        const Questionnaire* version =
            row.id == id ? Questionnaires::byVersion(id, row.version) : nullptr;
        if (version)
            versions << version;
    }
    return versions;
}

Failure Export::checkScale(const QString& id)
{
    if (scaleOf(id))
        return Failure::none();
    return Failure::of(Failure::Kind::NotFound, ScaleStep, id);
}

QList<const Questionnaire*> Export::administeredScales()
{
    const QStringList administered = ExportCursor::administeredScales();
    QList<const Questionnaire*> scales;
    // Offered scales come first in the registry's order, then the others in the order the store
    // lists them, each only once.
    for (const Questionnaire* offered : Questionnaires::all()) {
        if (administered.contains(offered->id))
            scales << offered;
    }
    for (const QString& id : administered) {
        const Questionnaire* scale = scaleOf(id);
        if (scale && !scales.contains(scale))
            scales << scale;
    }
    return scales;
}

Failure Export::failWriting(const QString& reason)
{
    cancel();
    return Failure::of(Failure::Kind::Unwritten, WriteStep, reason);
}

// The new, empty, owner-only file the rows go into (PartialFile).
Failure Export::createPartial()
{
    const QFileInfo target(target_);
    // These are checked before creation, so a folder or a missing folder gets a plain reason.
    if (target.isDir())
        return failWriting(QStringLiteral("is a folder"));
    if (!target.absoluteDir().exists())
        return failWriting(QStringLiteral("the folder does not exist"));
    QString reason;
    if (!partial_->create(target_, &reason))
        return failWriting(reason);
    return Failure::none();
}

Failure Export::start(const QString& target, const ExportTable::Filter& filter)
{
    // The path is made absolute first, so target() holds the full path even when a check below
    // refuses.
    target_ = QFileInfo(target).absoluteFilePath();
    if (Failure refused = Permissions::check(deidentified_ ? Permissions::Action::Statistics
                                                           : Permissions::Action::Export))
        return refused;
    if (Failure refused = checkExtension(target_))
        return refused;
    cursor_ = std::make_unique<ExportCursor>(
        layout_.scale,
        layout_.perAnswer ? ExportCursor::Rows::Answers : ExportCursor::Rows::Administrations);
    if (Failure unread = cursor_->open(filter))
        return unread;
    if (Failure unwritten = createPartial())
        return unwritten;
    return makeWriter();
}

// The writer of the target's format, de-identifying the rows when asked, begun in the partial
// file; a table's codebook written beside it.
Failure Export::makeWriter()
{
    QList<ExportTable::Column> columns =
        ExportTable::columns(layout_, cursor_->widths().valuesWhole);
    QList<int> widths = ExportTable::widths(layout_, cursor_->widths(),
                                            layout_.scale ? versionsOf(layout_.scale->id)
                                                          : QList<const Questionnaire*>());
    if (deidentified_) {
        Pseudonyms::Keys keys;
        if (Failure unread = Pseudonyms::load(&keys)) {
            cancel();
            return unread;
        }
        deidentify_ = std::make_unique<Deidentify>(columns, keys);
        columns = deidentify_->columns();
        widths = deidentify_->widths(widths);
    }
    // Dereferenced without a test, because start has already refused every target whose extension
    // names no format.
    const ExportWriter::Format format = *ExportWriter::formatOf(target_);
    if (format == ExportWriter::Format::Fhir)
        writer_ = std::make_unique<FhirBundle>(
            columns, layout_.scale ? *layout_.scale : Questionnaires::standard(), deidentified_);
    else
        writer_ = ExportWriter::make(format, columns);
    if (!writer_->begin(partial_->descriptor(), cursor_->rowCount(), widths))
        return failWriting(writer_->error());
    // FHIR output gets no codebook; for the other formats the codebook is a second partial file,
    // placed along with the data.
    if (deidentified_ && format != ExportWriter::Format::Fhir)
        return writeCodebook();
    return Failure::none();
}

Failure Export::writeCodebook()
{
    codebook_ = std::make_unique<PartialFile>();
    QString reason;
    if (!codebook_->create(Deidentify::codebookPath(target_), &reason) ||
        !Deidentify::writeCodebook(deidentify_->columns(), codebook_->descriptor(), &reason))
        return failWriting(reason);
    return Failure::none();
}

Failure Export::writeSome(int count)
{
    for (int i = 0; i < count; ++i) {
        // Reaching the end partway through a slice is not a failure: it marks the export done and
        // skips the rest of the slice.
        if (!cursor_->next(record_)) {
            atEnd_ = true;
            return Failure::none();
        }
        // row_ and deidentifiedRow_ are reused for every record, so they hold only the latest row.
        ExportTable::fill(row_, layout_, record_);
        if (deidentify_)
            deidentify_->apply(row_, deidentifiedRow_);
        if (!writer_->write(deidentify_ ? deidentifiedRow_ : row_))
            return failWriting(writer_->error());
        ++written_;
    }
    return Failure::none();
}

Failure Export::finish()
{
    if (!writer_->end())
        return failWriting(writer_->error());
    writer_.reset();
    cursor_.reset();
    QString reason;
    // The codebook first: a data file never stands without its codebook.
    if ((codebook_ && !codebook_->place(&reason)) || !partial_->place(&reason))
        return failWriting(reason);
    // A failed trail is kept in untrailed_; the export still returns no failure.
    trail();
    return Failure::none();
}

// The trail row of the rows taken out: by whom (the trail's user and computer), where to, and
// whether they were de-identified.
void Export::trail()
{
    untrailed_ = OutgoingTrail::record(
        OutgoingTrail::Action::Export, QDir::toNativeSeparators(target_),
        deidentified_ ? OutgoingTrail::Deidentified : OutgoingTrail::Identified);
}

void Export::cancel()
{
    // The writer first: it may still write into the file as it closes.
    writer_.reset();
    cursor_.reset();
    partial_->discard();
    if (codebook_)
        codebook_->discard();
}

int Export::rowCount() const
{
    // While the cursor is open this is its total; after finish or cancel it falls back to the rows
    // written.
    return cursor_ ? cursor_->rowCount() : written_;
}

Failure Export::run(const QString& target, const ExportTable::Filter& filter,
                    const Progress& progress, int slice)
{
    // With 2000 rows and a slice of 1000, progress sees 0, 1000, 2000 and 2000 of 2000, because
    // the third writeSome finds the end at once. A false from progress cancels, sets cancelled_
    // and returns no failure.
    const auto goOn = [&] {
        if (!progress || progress(written_, rowCount()))
            return true;
        cancel();
        cancelled_ = true;
        return false;
    };
    if (Failure failed = start(target, filter))
        return failed;
    if (!goOn())
        return Failure::none();
    while (!atEnd()) {
        if (Failure failed = writeSome(slice))
            return failed;
        if (!goOn())
            return Failure::none();
    }
    return finish();
}
