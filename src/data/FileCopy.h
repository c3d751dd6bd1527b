#pragma once

#include "data/FileFailure.h"
#include "data/Pace.h"

#include <QFile>
#include <QString>
#include <QTemporaryFile>

// The whole of a file copied to another durably: written to a temporary file beside the
// destination in chunks of whole 4048-byte blocks (inside the kernel where the file systems
// allow it), flushed, and renamed into place, owner-only. The destination is then either the
// complete copy or left as it was, and no temporary file stays behind.
class FileCopy
{
  public:
    static constexpr qint64 BlockSize = 4048;

    // The whole copy: the files opened and the copy put in place on the calling thread, the
    // bytes copied and flushed through pacer (on the spot when it is empty). A source whose
    // length changes meanwhile fails the copy. Steps that fail: "target-folder", "copy-open",
    // "temporary", "copy-read", "copy-write", "place"; or stopped (nothing is then placed).
    static FileFailure copy(const QString& source, const QString& destination,
                            const Pacer& pacer = {});

  private:
    FileCopy(const QString& source, const QString& destination);
    bool openFiles();
    bool copyAndFlush(Pace& pace);
    void startWriting(qint64 position, qint64 length);
    bool copyChunk(qint64 position, qint64 length);
    bool sourceKeptItsLength();
    bool putInPlace();
    bool fail(const QString& step, const QString& file, const QString& detail);
    bool failedRead();
    bool failedWrite();

    QFile source_;
    QString destinationPath_;
    QTemporaryFile temporary_; // removed with its partial contents unless renamed into place
    FileFailure failure_;
    qint64 total_ = 0;
    // The worker's own.
    bool kernelCopies_ = true; // false once the kernel's copy failed: read and write from then on
    QByteArray chunk_;         // the bytes of a chunk read and written
};
