/*
 * Adapts the huffman container coder to the school screens. The buffer and Latin-1 text forms copy
 * into a byte vector, code it in place and copy the result back. EncodeFile reads a whole file,
 * seals it and replaces the destination, and it reports every outcome in a message box instead of
 * throwing. DecodeFile streams a container through huffman::StreamDecoder into a fresh file,
 * checks the optional seal, calls the caller's size and head checks, and syncs the file to disk;
 * any failure removes the destination. Every percentage the coder reports is raised as Progress.
 */
#include "administration/clsHuffman.h"

#include "platform/huffman/HuffmanCoder.h"
#include "platform/system/AppError.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/WriteFailure.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <functional>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace administration {
namespace {

// Clamps `length` to 0..size. A negative ByteLen gives an empty buffer, and a length of 10 on a
// 6-byte array copies only the 6 bytes.
std::vector<std::uint8_t> bytesOf(const QByteArray& a, qint32 length) {
    const qsizetype n = qBound(qsizetype(0), qsizetype(length), a.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(a.constData());
    return std::vector<std::uint8_t>(data, data + n);
}

QByteArray arrayOf(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// Carries the coder's error number and text into an AppError, so callers only ever catch AppError.
AppError appError(const huffman::Error& e) { return AppError(e.number(), QString::fromStdString(e.what())); }

// Whole files only: the length field of a container is 32-bit. Read straight
// into the coder's buffer, since a school database is tens of megabytes.
std::vector<std::uint8_t> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(file.errorString()));
    // The coder takes a qint32 length, so any file above the qint32 maximum is refused before any
    // bytes are read.
    if (file.size() > std::numeric_limits<qint32>::max())
        throw AppError(huffman::ErrorNumber, QStringLiteral("The file is too large for a backup (2 GB or more)"));
    std::vector<std::uint8_t> bytes(std::size_t(file.size()));
    if (file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        throw AppError(57, QStringLiteral("Device I/O error: %1").arg(file.errorString()));
    return bytes;
}

[[noreturn]] void throwAccessError(const QString& why) {
    throw AppError(75, QStringLiteral("Path/File access error: %1").arg(why));
}

void writeBytes(int fd, const std::uint8_t* bytes, std::size_t count, const QString& path) {
    sys::writeAll(fd, reinterpret_cast<const char*>(bytes), qint64(count), path);
}

// The old file stays whole when the write fails.
void writeReplacing(const QString& path, const std::vector<std::uint8_t>& bytes) {
    sys::replaceFile(path, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

}

void failWritesForTesting(int errnoValue) { sys::failWritesForTesting(errnoValue); }


bool clsHuffman::FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// The reported value is copied into a local because Progress takes a non-const reference; a slot
// that changes it never changes the coder's value.
std::function<void(std::int16_t&)> clsHuffman::progress() {
    return [this](std::int16_t& p) {
        qint16 procent = p;
        emit Progress(procent);
    };
}

void clsHuffman::encodeBuffer(std::vector<std::uint8_t>& buffer) { huffman::encode(buffer, qint32(buffer.size()), progress()); }

void clsHuffman::decodeBuffer(std::vector<std::uint8_t>& buffer) {
    try {
        huffman::decode(buffer, qint32(buffer.size()), progress());
    } catch (const huffman::Error& e) {
        throw appError(e);
    }
}

void clsHuffman::EncodeByte(QByteArray& ByteArray, qint32 ByteLen) {
    std::vector<std::uint8_t> buffer = bytesOf(ByteArray, ByteLen);
    encodeBuffer(buffer);
    ByteArray = arrayOf(buffer);
}

void clsHuffman::DecodeByte(QByteArray& ByteArray, qint32 ByteLen) {
    std::vector<std::uint8_t> buffer = bytesOf(ByteArray, ByteLen);
    decodeBuffer(buffer);
    ByteArray = arrayOf(buffer);
}

QString clsHuffman::EncodeString(const QString& Text) {
    // Latin-1 maps each character to one byte, and fromLatin1 maps each byte back to one
    // character, so the coded bytes pass through the QString unchanged.
    QByteArray bytes = Text.toLatin1();
    EncodeByte(bytes, qint32(bytes.size()));
    return QString::fromLatin1(bytes);
}

QString clsHuffman::DecodeString(const QString& Text) {
    QByteArray bytes = Text.toLatin1();
    DecodeByte(bytes, qint32(bytes.size()));
    return QString::fromLatin1(bytes);
}

bool clsHuffman::EncodeFile(const QString& SourceFile, const QString& DestFile) {
    try {
        if (!FileExists(SourceFile))
            throw AppError(huffman::ErrorNumber, QStringLiteral("Source file does not exist"));
        std::vector<std::uint8_t> bytes = readWhole(SourceFile);
        huffman::encodeSealed(bytes, qint32(bytes.size()), progress());
        writeReplacing(DestFile, bytes);
    } catch (const AppError& e) {
        // Error 71 gets the no-disk wording with its description appended; any other error shows
        // its number and then its description.
        if (e.number() == 71)
            ui::msgBox(QStringLiteral("There is no discette in drive A:\r\nPlease insert a disk to backup your data\r\n") +
                           e.description(),
                       ui::Exclamation);
        else
            ui::msgBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(), ui::OKOnly);
        return false;
    }
    ui::msgBox(QStringLiteral("Your database is now Backed up and saved.\r\nRemember to Back your database everyday"),
               ui::OKOnly | ui::Information);
    return true;
}

void clsHuffman::DecodeFile(const QString& SourceFile, const QString& DestFile, const DecodeChecks& checks) {
    if (!FileExists(SourceFile))
        throw AppError(huffman::ErrorNumber, QStringLiteral("Source file does not exist"));
    QFile source(SourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(source.errorString()));
    // A short count only means the end of the file was reached; a negative count, which is a read
    // error, is the only case that throws.
    const auto read = [&source](std::uint8_t* into, std::size_t count) -> std::size_t {
        const qint64 got = source.read(reinterpret_cast<char*>(into), qint64(count));
        if (got < 0)
            throw AppError(57, QStringLiteral("Device I/O error: %1").arg(source.errorString()));
        return std::size_t(got);
    };
    // Holds the last percentage reported, so the sync ticker below can repeat it while the disk
    // takes the file.
    std::int16_t shown = 0;
    const auto report = [this, &shown](std::int16_t& p) {
        shown = p;
        qint16 procent = p;
        emit Progress(procent);
    };
    try {
        // A file written with a seal of what it holds is checked against it;
        // one written before seals holds the container alone.
        std::uint64_t containerSize = std::uint64_t(source.size());
        std::optional<huffman::Seal> seal;
        // A seal is looked for only when the file has room for 4 + SealSize bytes. The seek back
        // to 0 lets the decoder start from the beginning. When readSeal finds no seal, the whole
        // file is treated as the container.
        if (containerSize >= 4 + huffman::SealSize) {
            std::uint8_t tail[huffman::SealSize];
            if (!source.seek(qint64(containerSize - huffman::SealSize)) ||
                source.read(reinterpret_cast<char*>(tail), qint64(sizeof tail)) != qint64(sizeof tail) || !source.seek(0))
                throw AppError(57, QStringLiteral("Device I/O error: %1").arg(source.errorString()));
            seal = huffman::readSeal(tail);
            if (seal)
                containerSize -= huffman::SealSize;
        }
        huffman::StreamDecoder decoder(read, containerSize);
        const std::uint64_t size = decoder.decodedSize();
        // A size that differs from the seal's is refused before any output file is touched.
        if (seal && seal->size != size)
            throw huffman::Error("clsHuffman.DecodeFile()", huffman::SealError);
        std::uint32_t crc = 0;
        if (checks.size)
            checks.size(size);
        // A journal left by an earlier run would roll back into the new file on its first open.
        QFile::remove(DestFile + QStringLiteral("-journal"));
        // The old file must go first: the open below uses NewOnly, which fails whenever the file
        // already exists.
        QFile::remove(DestFile);
        try {
            QFile out(DestFile);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                throwAccessError(out.errorString());
            sys::shareAsItsFolder(out.handle(), DestFile);
            bool first = true;
            std::uint64_t written = 0;
            std::int16_t stored = 0;
            // The coder stores a source unchanged only when it is empty or holds
            // one byte value; a stored container of any other without a seal
            // was not written by it, and nothing would tell its bytes changed.
            const bool storedUnsealed = !decoder.coded() && !seal;
            // Holds the first byte seen; any later byte that differs from it throws
            // StoredFormError.
            std::optional<std::uint8_t> storedValue;
            decoder.decode(
                [&](const std::uint8_t* bytes, std::size_t count) {
                    if (storedUnsealed)
                        for (std::size_t i = 0; i < count; ++i) {
                            if (!storedValue)
                                storedValue = bytes[i];
                            else if (bytes[i] != *storedValue)
                                throw huffman::Error("clsHuffman.DecodeFile()", huffman::StoredFormError);
                        }
                    // `head` runs once, on the first block, before that block is written, so a
                    // check that throws leaves nothing written to the file.
                    if (first && checks.head)
                        checks.head(bytes, count, size);
                    first = false;
                    crc = huffman::crc32(crc, bytes, count);
                    writeBytes(out.handle(), bytes, count, DestFile);
                    written += count;
                    // A stored container is only copied: its share is the bytes
                    // written, and it never reaches the 100 of a coded one.
                    const auto now = std::int16_t(std::min<std::uint64_t>(99, written * 100 / std::max<std::uint64_t>(size, 1)));
                    // Coded containers report through the decoder's own callback (`report`, passed
                    // below), so here only stored ones are reported, and only when the percentage
                    // moves.
                    if (!decoder.coded() && now != stored) {
                        stored = now;
                        report(stored);
                    }
                },
                report);
            // The checksum can only be compared after every byte is written; on a mismatch the
            // catch below deletes the file.
            if (seal && crc != seal->crc)
                throw huffman::Error("clsHuffman.DecodeFile()", huffman::SealError);
            // A container that decodes to nothing still gets its head check, with no bytes.
            if (first && checks.head)
                checks.head(nullptr, 0, size);
            {
                // The window keeps the last share shown while the disk takes the file.
                const sys::SyncTicks ticking([&] { report(shown); });
                sys::syncFile(out.handle(), DestFile);
            }
        } catch (...) {
            QFile::remove(DestFile);
            throw;
        }
    } catch (const huffman::Error& e) {
        throw appError(e);
    }
}

}
