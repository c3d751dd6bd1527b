/*
 * Carries out one export in stages. start reads the count and widths from the source, creates the
 * partial file and begins the writer. writeSome moves rows from the source to the writer in
 * slices. finish ends the writer and puts the partial file in place under the target's name. Every
 * write failure goes through failWriting, which records the problem and calls abandon, and the
 * destructor abandons too, so a job that never reaches finish drops its partial file.
 */
#include "export/ExportJob.h"

#include "export/ExportSource.h"
#include "export/PartialFile.h"

#include <QDir>
#include <QFileInfo>

ExportJob::ExportJob() : partial_(std::make_unique<PartialFile>()) {}

std::optional<ExportJob::Problem> ExportJob::extensionProblem(const QString& target)
{
    if (ExportWriter::formatOf(target))
        return std::nullopt;
    // The suffix is the text after the last dot, e.g. "out.txt" gives "txt".
    const QString suffix = QFileInfo(target).suffix();
    return Problem{QStringLiteral("پسوند «%1» شناخته نیست؛ پرونده باید .csv یا .xlsx یا .sav "
                                  "باشد.")
                       .arg(suffix),
                   QStringLiteral("unknown extension \"%1\": use .csv, .xlsx or .sav").arg(suffix)};
}

ExportJob::~ExportJob()
{
    abandon();
}

bool ExportJob::failWriting(const QString& reason)
{
    const QString name = QDir::toNativeSeparators(target_);
    problem_ = {QStringLiteral("پرونده‌ی «%1» نوشته نشد: %2").arg(name, reason),
                QStringLiteral("could not write %1: %2").arg(name, reason)};
    abandon();
    return false;
}

// The new, empty, owner-only file the rows go into (PartialFile).
bool ExportJob::createPartial()
{
    const QFileInfo target(target_);
    if (target.isDir())
        return failWriting(QStringLiteral("is a folder"));
    if (!target.absoluteDir().exists())
        return failWriting(QStringLiteral("the folder does not exist"));
    QString reason;
    if (!partial_->create(target_, &reason))
        return failWriting(reason);
    return true;
}

bool ExportJob::start(const QString& target, const ExportTable::Filter& filter)
{
    // Made absolute once, so messages and the placed file name the same full path.
    target_ = QFileInfo(target).absoluteFilePath();
    if (const auto refused = extensionProblem(target_)) {
        problem_ = *refused;
        return false;
    }
    source_ = std::make_unique<ExportSource>();
    if (!source_->open(filter, &problem_.persian, &problem_.english))
        return false;
    if (!createPartial())
        return false;
    // The dereference is sound because extensionProblem has just found a format.
    writer_ = ExportWriter::make(*ExportWriter::formatOf(target_));
    if (!writer_->begin(partial_->descriptor(), source_->rowCount(), source_->widths()))
        return failWriting(writer_->error());
    return true;
}

bool ExportJob::writeSome(int count)
{
    for (int i = 0; i < count; ++i) {
        // Running out of rows is not a failure: atEnd_ is set and true is returned, even if fewer
        // than count rows were written.
        if (!source_->next(row_)) {
            atEnd_ = true;
            return true;
        }
        if (!writer_->write(row_))
            return failWriting(writer_->error());
        ++written_;
    }
    return true;
}

bool ExportJob::finish()
{
    if (!writer_->end())
        return failWriting(writer_->error());
    // The writer is released before placing, since it may still write into the file as it closes.
    writer_.reset();
    source_.reset();
    QString reason;
    if (!partial_->place(&reason))
        return failWriting(reason);
    return true;
}

void ExportJob::abandon()
{
    // The writer first: it may still write into the file as it closes.
    writer_.reset();
    source_.reset();
    partial_->discard();
}

int ExportJob::rowCount() const
{
    // While the source is open this is its count; after finish or abandon it is the number of rows
    // written.
    return source_ ? source_->rowCount() : written_;
}

bool ExportJob::run(const QString& target, const ExportTable::Filter& filter)
{
    if (!start(target, filter))
        return false;
    while (!atEnd()) {
        if (!writeSome(1000))
            return false;
    }
    return finish();
}
