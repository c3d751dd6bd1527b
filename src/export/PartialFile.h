#pragma once

#include <QString>

// The file an export fills before it goes under the target's name. It is reached only through
// the descriptor it was created with: its bytes are written, flushed and its mode set there,
// never by opening a name again, so that nobody else who can write in the folder can turn the
// writing to another file by putting a link where a name was.
//
// Where the file system allows it, the file has no name while it is filled (an unnamed
// temporary file): a kill leaves nothing behind. Once complete it is linked from its descriptor
// under a hidden name beside the target and renamed over the target. Elsewhere (FAT on a USB
// stick) it is a hidden owner-only file beside the target from the start. Either name is
// ".NAME.XXXXXX.partial" (NAME the target's file name); every export first removes those that a
// killed export of this user left in its folder (never one that a running export holds).
class PartialFile
{
  public:
    PartialFile() = default;
    ~PartialFile(); // discards a file not put in place
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Removes what killed exports left in the target's folder and creates the empty owner-only
    // file; false with the platform's reason.
    bool create(const QString& target, QString* reason);
    // Open for reading and writing while the file is being filled; -1 before and after.
    int descriptor() const { return descriptor_; }
    // Makes the file owner-only, pushes it to the disk and puts it in place under the target's
    // name (a reader finds the old file or the complete new one there). False with the reason,
    // also when the target's name does not hold this very file afterwards (another user
    // swapped a name in the meantime).
    bool place(QString* reason);
    // Drops the file.
    void discard();

    // Removes the partial files of this naming in folder that belong to this user and that no
    // running export holds. Anything else is left alone.
    static void removeStale(const QString& folder);

  private:
    bool giveName(QString* reason);

    QString target_;
    QString name_; // the file's name in the folder, while it has one
    int descriptor_ = -1;
};
