#pragma once

#include "data/FileFailure.h"
#include "data/Pace.h"

#include <QByteArray>
#include <QString>

// A backup sealed with a passphrase: our own file format around libsodium, which does every
// piece of the cryptography. The key comes from the passphrase by Argon2id (crypto_pwhash, with
// a random salt); the backup's bytes are encrypted and authenticated by
// crypto_secretstream_xchacha20poly1305 in chunks, so that a file of any size goes through a
// chunk of memory at a time, and a chunk changed, moved, dropped or cut off is found.
//
// The file: the magic (8 bytes), the format version (2 bytes, big-endian), then the header of
// that version. Version 1: the key derivation's id (1 byte: Argon2id), the cipher's id (1 byte:
// secretstream), the chunk size (4 bytes), the operations and memory limits (8 bytes each), the
// salt and the secretstream header; then the chunks. The first chunk is empty and carries the
// whole header as authenticated data: it tells a wrong passphrase (or a changed header) from a
// changed byte further on. The last chunk carries the final tag; nothing may follow it.
namespace SealedBackup {

inline constexpr quint16 FormatVersion = 1;

// How hard the key derivation works (Argon2id's operations and memory, in bytes).
struct Work
{
    quint64 operations = 0;
    quint64 memory = 0;
};
// libsodium's moderate limits; a test may ask for less (the file records what it used).
Work work();
void setWork(const Work& work);

// The passphrase as its key is derived from: composed (NFC), with the Arabic Yeh and Kaf written
// as the Persian letters (the two keyboards type one passphrase alike), in UTF-8.
QByteArray passphraseBytes(const QString& passphrase);

// Whether the file at path begins with the magic of a sealed backup. Only a regular file is read
// (never waiting on a pipe).
bool isSealed(const QString& path);

// Seals the file at plain into target: written beside target, flushed and renamed into place,
// owner-only, so that target is either the whole sealed backup or left as it was. Progress
// goes into pace (bytes of plain); pace.stop gives up. Steps that fail: "seal-read",
// "seal-key", "seal-write", "place"; or stopped.
FileFailure seal(const QString& plain, const QString& target, const QString& passphrase,
                 Pace& pace);

// The store's snapshot (StoreSnapshot::fill), built in a staging file of the program folder that
// no one else reads and that the next start removes if a kill leaves it, sealed into target
// through pacer; the staging file goes as soon as the seal is done or failed. Steps that fail:
// "target-folder", "temporary", those of StoreSnapshot::fill and of seal; or stopped.
FileFailure write(const QString& target, const QString& passphrase, const Pacer& pacer = {});

// Opens the sealed backup at sealed into the new owner-only file plain. On any failure nothing
// is left at plain. Steps that fail: "unseal-read" (the file cannot be read), "unseal-version"
// (detail: the version found; a version this program does not read), "unseal-header" (not a
// sealed backup's header, or limits beyond what this program allows), "unseal-key" (no memory
// for the key), "unseal-passphrase" (wrong passphrase, or the header changed), "unseal-damaged"
// (a byte changed, or something after the end), "unseal-short" (cut short), "unseal-write"; or
// stopped.
FileFailure unseal(const QString& sealed, const QString& plain, const QString& passphrase,
                   Pace& pace);

} // namespace SealedBackup
