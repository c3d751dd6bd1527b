/*
 * Seals a plain file into a passphrase-protected file and opens one back, with libsodium: Argon2id
 * turns the passphrase and a random salt into a key, and the secretstream cipher seals the data
 * chunk by chunk. A sealed file starts with a fixed header, then an empty sealed chunk that
 * authenticates the header bytes, then the data chunks, the last one tagged final. Sealer writes
 * that layout through QSaveFile; Unsealer checks the header, derives the key, checks the empty
 * chunk before trusting the header's length, and opens chunks until the final tag. write() first
 * fills a temporary snapshot of the store beside the live file and then seals it to the target. A
 * shared Pace carries progress and a stop request between these steps and the caller, and the
 * Argon2id work level is process-wide state set through setWork().
 */
#include "data/SealedBackup.h"

#include "data/Database.h"
#include "data/DurableFile.h"
#include "data/HoldPoint.h"
#include "data/StoreSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <sodium.h>

namespace SealedBackup {

namespace {

// The file's eight leading bytes; MagicSize leaves out the array's terminating zero when they are
// written or compared.
constexpr char Magic[] = "\x89SNVSEAL";
constexpr qsizetype MagicSize = 8;
constexpr qsizetype VersionSize = 2;
constexpr quint8 KeyByArgon2id = 1;
constexpr quint8 SealBySecretstream = 1;
// Chunk size used when sealing; the header records it, so an unsealer follows whatever chunk size
// a file declares, provided it lies between SmallestChunk and LargestChunk.
constexpr quint32 ChunkSize = 256 * 1024;
// What a file may ask of this program: chunks of 1 KiB to 16 MiB, Argon2id within libsodium's
// bounds and at most 1 GiB of memory.
constexpr quint32 SmallestChunk = 1024;
constexpr quint32 LargestChunk = 16 * 1024 * 1024;
// 2^30 bytes, the 1 GiB memory cap; MostOperations caps the Argon2id passes a file may demand, so
// a crafted header cannot make unsealing run for an unbounded time.
constexpr quint64 MostMemory = quint64(1) << 30;
constexpr quint64 MostOperations = 64;

constexpr qsizetype SaltSize = crypto_pwhash_SALTBYTES;
constexpr qsizetype StreamHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr qsizetype KeySize = crypto_secretstream_xchacha20poly1305_KEYBYTES;
// Each sealed chunk is its plain bytes plus this many bytes of authentication, so a sealed chunk
// of a 256 KiB plain chunk reads back as 256 KiB plus ChunkOverhead.
constexpr qsizetype ChunkOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;
// The version 1 header: magic, version, key derivation, cipher, chunk size, operations, memory,
// the plain bytes sealed, salt and the secretstream header.
constexpr qsizetype HeaderSize =
    MagicSize + VersionSize + 1 + 1 + 4 + 8 + 8 + 8 + SaltSize + StreamHeaderSize;

using Stream = crypto_secretstream_xchacha20poly1305_state;

// A function-local static, so every seal in the process uses the level last given to setWork; it
// starts at libsodium's moderate limits. Unsealing ignores it and uses the limits stored in the
// file.
Work& currentWork()
{
    static Work work{crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
    return work;
}

bool sodiumReady()
{
    // sodium_init returns 0 on first success and 1 when already initialised, so both count as
    // ready; the result is computed once and reused.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

FileFailure failed(const QString& step, const QString& file, const QString& detail = {},
                   Failure::Kind kind = Failure::Kind::Unwritten)
{
    return FileFailure::of(kind, step, file, detail);
}

FileFailure refused(const QString& step, const QString& file, const QString& detail = {})
{
    return failed(step, file, detail, Failure::Kind::Refused);
}

// The defaults are what this program writes; decoded() overwrites every field but version from the
// file.
struct Header
{
    quint16 version = FormatVersion;
    quint8 keyBy = KeyByArgon2id;
    quint8 sealBy = SealBySecretstream;
    quint32 chunk = ChunkSize;
    quint64 operations = 0;
    quint64 memory = 0;
    quint64 plainSize = 0;
    QByteArray salt;
    QByteArray stream;

    // The bytes a sealed file of this header holds in all.
    quint64 sealedSize() const
    {
        // An empty file still ends with one final chunk, hence one chunk for plainSize 0. Example:
        // 600 KiB plain with 256 KiB chunks gives (614400 + 262143) / 262144 = 3 chunks, so the
        // file holds HeaderSize, then the empty header chunk's ChunkOverhead, then 614400 bytes
        // plus 3 × ChunkOverhead.
        const quint64 chunks = plainSize == 0 ? 1 : (plainSize + chunk - 1) / chunk;
        return HeaderSize + ChunkOverhead + plainSize + chunks * ChunkOverhead;
    }
};

// Writes the lowest bytes of value, most significant first: value 0x0102 with bytes 2 appends 01
// 02.
void putNumber(QByteArray& into, quint64 value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        into.append(char((value >> shift) & 0xff));
}

// Reads big-endian from *at and advances it; the caller must make sure enough bytes remain, as
// readHeader does before calling decoded.
quint64 takeNumber(const QByteArray& from, qsizetype* at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | quint8(from.at((*at)++));
    return value;
}

// Yields the layout HeaderSize counts; salt and stream must already hold SaltSize and
// StreamHeaderSize bytes.
QByteArray encoded(const Header& header)
{
    QByteArray bytes(Magic, MagicSize);
    putNumber(bytes, header.version, VersionSize);
    putNumber(bytes, header.keyBy, 1);
    putNumber(bytes, header.sealBy, 1);
    putNumber(bytes, header.chunk, 4);
    putNumber(bytes, header.operations, 8);
    putNumber(bytes, header.memory, 8);
    putNumber(bytes, header.plainSize, 8);
    return bytes + header.salt + header.stream;
}

// The header of version 1 after its magic and version; false when a value is not one this
// program reads.
bool decoded(const QByteArray& bytes, Header* header)
{
    // Skips magic and version, which readHeader has already checked.
    qsizetype at = MagicSize + VersionSize;
    header->keyBy = quint8(takeNumber(bytes, &at, 1));
    header->sealBy = quint8(takeNumber(bytes, &at, 1));
    header->chunk = quint32(takeNumber(bytes, &at, 4));
    header->operations = takeNumber(bytes, &at, 8);
    header->memory = takeNumber(bytes, &at, 8);
    header->plainSize = takeNumber(bytes, &at, 8);
    header->salt = bytes.mid(at, SaltSize);
    header->stream = bytes.mid(at + SaltSize, StreamHeaderSize);
    // Besides keeping the work within the program's limits, a plainSize below 2^50 keeps the
    // additions in sealedSize far from overflowing 64 bits.
    return header->keyBy == KeyByArgon2id && header->sealBy == SealBySecretstream &&
           header->chunk >= SmallestChunk && header->chunk <= LargestChunk &&
           header->operations >= crypto_pwhash_OPSLIMIT_MIN &&
           header->operations <= MostOperations && header->memory >= crypto_pwhash_MEMLIMIT_MIN &&
           header->memory <= MostMemory && header->plainSize < (quint64(1) << 50);
}

// The key derived from the passphrase, in memory libsodium guards and wipes.
class Key
{
  public:
    // sodium_malloc may return null; derive then reports failure instead of writing through it.
    Key() : bytes_(static_cast<unsigned char*>(sodium_malloc(KeySize))) {}
    ~Key() { sodium_free(bytes_); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    bool derive(const QString& passphrase, const Header& header)
    {
        if (!bytes_)
            return false;
        // The same normalisation as at sealing, so the same passphrase always yields the same
        // bytes; the copy is wiped as soon as the key is derived.
        QByteArray secret = passphraseBytes(passphrase);
        const bool derived =
            crypto_pwhash(
                bytes_, KeySize, secret.constData(), static_cast<unsigned long long>(secret.size()),
                reinterpret_cast<const unsigned char*>(header.salt.constData()), header.operations,
                static_cast<size_t>(header.memory), crypto_pwhash_ALG_ARGON2ID13) == 0;
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
        return derived;
    }
    const unsigned char* data() const { return bytes_; }

  private:
    unsigned char* bytes_;
};

const unsigned char* unsignedBytes(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// Seals one chunk into sealed (resized to fit).
void push(Stream& stream, const QByteArray& plain, const QByteArray& extra, unsigned char tag,
          QByteArray* sealed)
{
    // With an empty plain this yields exactly ChunkOverhead bytes: the header chunk that binds the
    // header as extra data.
    sealed->resize(plain.size() + ChunkOverhead);
    crypto_secretstream_xchacha20poly1305_push(
        &stream, reinterpret_cast<unsigned char*>(sealed->data()), nullptr, unsignedBytes(plain),
        static_cast<unsigned long long>(plain.size()), unsignedBytes(extra),
        static_cast<unsigned long long>(extra.size()), tag);
}

// Opens one chunk into plain (resized to fit); false when it is not authentic.
bool pull(Stream& stream, const QByteArray& sealed, const QByteArray& extra, QByteArray* plain,
          unsigned char* tag)
{
    // Anything shorter than the overhead cannot be a chunk, and the resize below would go
    // negative.
    if (sealed.size() < ChunkOverhead)
        return false;
    plain->resize(sealed.size() - ChunkOverhead);
    unsigned long long length = 0;
    // The length check also rejects a chunk whose opened size differs from what the resize
    // assumed.
    return crypto_secretstream_xchacha20poly1305_pull(
               &stream, reinterpret_cast<unsigned char*>(plain->data()), &length, tag,
               unsignedBytes(sealed), static_cast<unsigned long long>(sealed.size()),
               unsignedBytes(extra), static_cast<unsigned long long>(extra.size())) == 0 &&
           length == quint64(plain->size());
}

class Sealer
{
  public:
    // out_ is a QSaveFile: nothing replaces target until commit, so a failed or stopped seal
    // leaves an earlier file at target as it was.
    Sealer(const QString& plain, const QString& target, Pace& pace)
        : in_(plain), out_(target), target_(target), pace_(pace)
    {}

    FileFailure run(const QString& passphrase)
    {
        if (!in_.open(QIODevice::ReadOnly))
            return failed(QStringLiteral("seal-read"), in_.fileName(), in_.errorString(),
                          Failure::Kind::Unreadable);
        Header header;
        header.operations = currentWork().operations;
        header.memory = currentWork().memory;
        header.plainSize = quint64(in_.size());
        header.salt.resize(SaltSize);
        header.stream.resize(StreamHeaderSize);
        // A fresh salt for each file, so one passphrase gives a different key in every sealed
        // file.
        randombytes_buf(header.salt.data(), SaltSize);
        pace_.total = in_.size();
        pace_.done = 0;
        Key key;
        if (!key.derive(passphrase, header))
            return failed(QStringLiteral("seal-key"), target_);
        Stream stream;
        crypto_secretstream_xchacha20poly1305_init_push(
            &stream, reinterpret_cast<unsigned char*>(header.stream.data()), key.data());
        if (!out_.open(QIODevice::WriteOnly))
            return writeFailure();
        // Owner-only from the start, before any sealed byte is written.
        out_.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray head = encoded(header);
        QByteArray sealed;
        // Sealing nothing with the header as extra data ties the header to the key: on unsealing,
        // a wrong passphrase or an altered header byte makes this chunk fail.
        push(stream, {}, head, crypto_secretstream_xchacha20poly1305_TAG_MESSAGE, &sealed);
        if (!write(head) || !write(sealed))
            return writeFailure();
        if (const FileFailure failure = sealChunks(stream, header))
            return failure;
        if (!out_.commit())
            return writeFailure();
        DurableFile::flushFolder(QFileInfo(target_).absolutePath());
        return {};
    }

  private:
    FileFailure sealChunks(Stream& stream, const Header& header)
    {
        // Reads one chunk ahead so the last chunk can be tagged final. Example with 256 KiB
        // chunks: 600 KiB reads 256, 256, 88, and the 88 is final because it is short; exactly 512
        // KiB makes the second chunk final because the read after it is empty; an empty file seals
        // a single empty final chunk.
        QByteArray current = in_.read(header.chunk);
        QByteArray sealed;
        for (;;) {
            if (pace_.stop) {
                // Discards the partly written file; the target is left as it was.
                out_.cancelWriting();
                return FileFailure::stopped();
            }
            if (in_.error() != QFileDevice::NoError)
                return failed(QStringLiteral("seal-read"), in_.fileName(), in_.errorString(),
                              Failure::Kind::Unreadable);
            const QByteArray next =
                current.size() == qsizetype(header.chunk) ? in_.read(header.chunk) : QByteArray();
            const bool last = next.isEmpty() && in_.error() == QFileDevice::NoError;
            push(stream, current, {},
                 last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                      : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE,
                 &sealed);
            if (!write(sealed))
                return writeFailure();
            pace_.done += current.size();
            if (last)
                break;
            current = next;
        }
        // Compares with the size taken before sealing: a file that grew or shrank meanwhile would
        // not match its header.
        if (quint64(pace_.done) != header.plainSize)
            return failed(QStringLiteral("seal-read"), in_.fileName(),
                          QStringLiteral("the file changed while it was sealed"),
                          Failure::Kind::Unreadable);
        return {};
    }

    bool write(const QByteArray& bytes) { return out_.write(bytes) == bytes.size(); }

    FileFailure writeFailure()
    {
        const QString detail = out_.errorString();
        out_.cancelWriting();
        return failed(QStringLiteral("seal-write"), target_, detail);
    }

    QFile in_;
    QSaveFile out_;
    QString target_;
    Pace& pace_;
};

class Unsealer
{
  public:
    Unsealer(const QString& sealed, const QString& plain, Pace& pace)
        : in_(sealed), out_(plain), pace_(pace)
    {}

    FileFailure run(const QString& passphrase)
    {
        Header header;
        QByteArray head;
        if (const FileFailure failure = readHeader(&header, &head))
            return failure;
        Key key;
        if (!key.derive(passphrase, header))
            return failed(QStringLiteral("unseal-key"), in_.fileName());
        Stream stream;
        if (crypto_secretstream_xchacha20poly1305_init_pull(&stream, unsignedBytes(header.stream),
                                                            key.data()) != 0)
            return refused(QStringLiteral("unseal-header"), in_.fileName());
        QByteArray plain;
        unsigned char tag = 0;
        // The first ChunkOverhead bytes after the header are the empty header chunk; it must open
        // to nothing with a message tag, otherwise the passphrase is wrong or the header altered.
        if (!pull(stream, in_.read(ChunkOverhead), head, &plain, &tag) || !plain.isEmpty() ||
            tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE)
            return refused(QStringLiteral("unseal-passphrase"), in_.fileName());
        // The header is authentic now: its length tells a file cut short before a byte of it
        // is read.
        if (quint64(in_.size()) < header.sealedSize())
            return refused(QStringLiteral("unseal-short"), in_.fileName());
        // Longer than the authentic header allows: extra bytes were added.
        if (quint64(in_.size()) > header.sealedSize())
            return refused(QStringLiteral("unseal-damaged"), in_.fileName());
        // NewOnly refuses to overwrite an existing file at plain.
        if (!out_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return failed(QStringLiteral("unseal-write"), out_.fileName(), out_.errorString());
        out_.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        HoldPoint::reach("unseal");
        const FileFailure failure = openChunks(stream, header);
        out_.close();
        // A partly written plain file is removed whenever opening or closing fails.
        if (failure || !closedWhole()) {
            QFile::remove(out_.fileName());
            return failure ? failure
                           : failed(QStringLiteral("unseal-write"), out_.fileName(),
                                    out_.errorString());
        }
        return {};
    }

  private:
    FileFailure readHeader(Header* header, QByteArray* head)
    {
        // A regular file only: a pipe or a device would be waited on or read without end.
        if (!QFileInfo(in_.fileName()).isFile() || !in_.open(QIODevice::ReadOnly))
            return failed(QStringLiteral("unseal-read"), in_.fileName(), in_.errorString(),
                          Failure::Kind::Unreadable);
        *head = in_.read(MagicSize + VersionSize);
        if (head->size() < MagicSize + VersionSize || !head->startsWith(QByteArray(Magic)))
            return refused(QStringLiteral("unseal-header"), in_.fileName());
        qsizetype at = MagicSize;
        const quint64 version = takeNumber(*head, &at, VersionSize);
        if (version != FormatVersion)
            return refused(QStringLiteral("unseal-version"), in_.fileName(),
                           QString::number(version));
        *head += in_.read(HeaderSize - head->size());
        if (head->size() < HeaderSize || !decoded(*head, header))
            return refused(QStringLiteral("unseal-header"), in_.fileName());
        return {};
    }

    FileFailure openChunks(Stream& stream, const Header& header)
    {
        pace_.total = qint64(header.plainSize);
        pace_.done = 0;
        QByteArray plain;
        unsigned char tag = 0;
        while (tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            if (pace_.stop)
                return FileFailure::stopped();
            // The final chunk may be shorter, so read returns fewer bytes then; an empty read
            // before the final tag means the file ends too soon.
            const QByteArray sealed = in_.read(header.chunk + ChunkOverhead);
            if (in_.error() != QFileDevice::NoError)
                return failed(QStringLiteral("unseal-read"), in_.fileName(), in_.errorString(),
                              Failure::Kind::Unreadable);
            if (sealed.isEmpty())
                return refused(QStringLiteral("unseal-short"), in_.fileName());
            if (!pull(stream, sealed, {}, &plain, &tag))
                return refused(QStringLiteral("unseal-damaged"), in_.fileName());
            if (out_.write(plain) != plain.size())
                return failed(QStringLiteral("unseal-write"), out_.fileName(), out_.errorString());
            pace_.done += plain.size();
        }
        // After the final tag no byte may follow, and the opened bytes must add up to the length
        // in the header.
        if (!in_.atEnd() || quint64(pace_.done) != header.plainSize)
            return refused(QStringLiteral("unseal-damaged"), in_.fileName());
        return {};
    }

    // Checked after close, so an error while flushing the last bytes also counts as failure.
    bool closedWhole() const { return out_.error() == QFileDevice::NoError; }

    QFile in_;
    QFile out_;
    Pace& pace_;
};

} // namespace

Work work()
{
    return currentWork();
}

void setWork(const Work& work)
{
    currentWork() = work;
}

// NFC makes a composed and a decomposed typing of the same letters give identical bytes; the two
// replacements make the Arabic and Persian forms of those letters derive the same key.
QByteArray passphraseBytes(const QString& passphrase)
{
    QString letters = passphrase.normalized(QString::NormalizationForm_C);
    letters.replace(QChar(0x064A), QChar(0x06CC)); // Arabic Yeh as the Persian Yeh
    letters.replace(QChar(0x0643), QChar(0x06A9)); // Arabic Kaf as the Persian Keheh
    return letters.toUtf8();
}

// Only the magic is compared; version and header are checked when unsealing.
bool isSealed(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(MagicSize) == QByteArray(Magic, MagicSize);
}

FileFailure seal(const QString& plain, const QString& target, const QString& passphrase, Pace& pace)
{
    if (!sodiumReady())
        return failed(QStringLiteral("seal-key"), target, QStringLiteral("libsodium"));
    return Sealer(plain, target, pace).run(passphrase);
}

FileFailure unseal(const QString& sealed, const QString& plain, const QString& passphrase,
                   Pace& pace)
{
    if (!sodiumReady())
        return failed(QStringLiteral("unseal-key"), sealed, QStringLiteral("libsodium"));
    return Unsealer(sealed, plain, pace).run(passphrase);
}

FileFailure write(const QString& target, const QString& passphrase, const Pacer& pacer)
{
    if (QFileInfo(target).isDir())
        return failed(QStringLiteral("target-folder"), target);
    // The plain snapshot stays beside the live file, never beside the sealed one (which may be
    // on a disk that leaves the clinic).
    const QString stagingTemplate = Database::stagingPath(QStringLiteral("-seal-XXXXXX"));
    // The staging folder may not exist yet, so it is made before the temporary file is created
    // there.
    QDir().mkpath(QFileInfo(stagingTemplate).absolutePath()); // on a server, DBM may be new
    QTemporaryFile staging(stagingTemplate);
    if (!staging.open())
        return failed(QStringLiteral("temporary"), QFileInfo(staging.fileTemplate()).absolutePath(),
                      staging.errorString());
    // The closed QTemporaryFile keeps its name reserved and is removed when staging goes out of
    // scope; the snapshot writes to it by path.
    staging.close(); // an empty owner-only file of this run alone, that the snapshot fills
    const QString plain = staging.fileName();
    FileFailure failure;
    // The snapshot fills the staging file, and sealing runs only when that succeeded and no stop
    // was asked; both steps report into the same Pace.
    const bool sealed = runPaced(pacer, StoreSnapshot::expectedSize(), [&](Pace& pace) {
        failure = StoreSnapshot::fill(plain, pace);
        HoldPoint::reach("seal");
        if (!failure && !pace.stop)
            failure = seal(plain, target, passphrase, pace);
        return !failure && !pace.stop;
    });
    // QTemporaryFile removes the staging file itself; this removes the database companion files
    // left beside it.
    Database::removeCompanions(plain);
    // A stop with no failure recorded is reported as stopped rather than as success.
    if (!sealed && !failure)
        return FileFailure::stopped();
    return sealed ? FileFailure::none() : failure;
}

} // namespace SealedBackup
