#include "administration/clsHuffman.h"

#include "administration/huffman/HuffmanCoder.h"
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <limits>
#include <vector>

namespace administration {
namespace {

const QString InstalledName = QStringLiteral("Vexmoor12.mdb");

std::vector<std::uint8_t> bytesOf(const QByteArray& a, qint32 length) {
    const qsizetype n = qBound(qsizetype(0), qsizetype(length), a.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(a.constData());
    return std::vector<std::uint8_t>(data, data + n);
}

QByteArray arrayOf(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

AppError appError(const huffman::Error& e) { return AppError(e.number(), QString::fromStdString(e.what())); }

// Whole files only: the length field of a container is 32-bit. Read straight
// into the coder's buffer, since a school database is tens of megabytes.
std::vector<std::uint8_t> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(file.errorString()));
    if (file.size() > std::numeric_limits<qint32>::max())
        throw AppError(huffman::ErrorNumber, QStringLiteral("The file is too large for a backup (2 GB or more)"));
    std::vector<std::uint8_t> bytes(std::size_t(file.size()));
    if (file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        throw AppError(57, QStringLiteral("Device I/O error: %1").arg(file.errorString()));
    return bytes;
}

const char* charsOf(const std::vector<std::uint8_t>& v) { return reinterpret_cast<const char*>(v.data()); }

// Writes beside the target and renames over it, so a failed write keeps the old file.
void writeReplacing(const QString& path, const std::vector<std::uint8_t>& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(charsOf(bytes), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.commit())
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(file.errorString()));
}

// A school database is a SQLite file that opens with the database password and
// has the program's tables.
void requireOurDatabase(const std::vector<std::uint8_t>& bytes, const QString& path) {
    static const char magic[] = "SQLite format 3";   // with its closing zero: 16 bytes
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        throw AppError(err::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    const db::DatabasePtr candidate = db::Database::open(path, core::mainDatabasePassword());
    if (!candidate->tableExists(QStringLiteral("Users")) || !candidate->tableExists(QStringLiteral("Options")))
        throw AppError(err::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
}

}

bool clsHuffman::FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void clsHuffman::encodeBuffer(std::vector<std::uint8_t>& buffer) {
    huffman::encode(buffer, qint32(buffer.size()), [this](std::int16_t& p) {
        qint16 procent = p;
        emit Progress(procent);
    });
}

void clsHuffman::decodeBuffer(std::vector<std::uint8_t>& buffer) {
    try {
        huffman::decode(buffer, qint32(buffer.size()), [this](std::int16_t& p) {
            qint16 procent = p;
            emit Progress(procent);
        });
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
        encodeBuffer(bytes);
        writeReplacing(DestFile, bytes);
    } catch (const AppError& e) {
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

void clsHuffman::DecodeFile(const QString& SourceFile, const QString& DestFile, const QString& companyPath) {
    if (!FileExists(SourceFile))
        throw AppError(huffman::ErrorNumber, QStringLiteral("Source file does not exist"));
    std::vector<std::uint8_t> bytes = readWhole(SourceFile);
    decodeBuffer(bytes);

    const QString target = companyPath + QLatin1Char('/') + InstalledName;
    try {
        QFile::remove(DestFile);
        {
            QFile out(DestFile);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
                out.write(charsOf(bytes), qint64(bytes.size())) != qint64(bytes.size()) ||
                !out.flush() || ::fsync(out.handle()) != 0)
                throw AppError(75, QStringLiteral("Path/File access error: %1").arg(out.errorString()));
            out.close();
        }
        requireOurDatabase(bytes, DestFile);
        // rename() replaces the target in one step: the old database stays whole
        // until the new one is complete.
        if (std::rename(QFile::encodeName(DestFile).constData(), QFile::encodeName(target).constData()) != 0)
            throw AppError(75, QStringLiteral("Path/File access error: cannot replace '%1'").arg(target));
    } catch (...) {
        QFile::remove(DestFile);
        throw;
    }
}

}
