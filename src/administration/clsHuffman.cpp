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
#include <unistd.h>
#include <limits>
#include <vector>

namespace administration {
namespace {

const QString InstalledName = QStringLiteral("Vexmoor12.mdb");

std::vector<std::uint8_t> bytesOf(const QByteArray& a, qint32 length) {
    const qsizetype n = qBound(qsizetype(0), qsizetype(length), a.size());
    return std::vector<std::uint8_t>(a.constData(), a.constData() + n);
}

QByteArray arrayOf(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

AppError appError(const huffman::Error& e) { return AppError(e.number(), QString::fromStdString(e.what())); }

// Whole files only: the length field of a container is 32-bit.
QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: %1").arg(file.errorString()));
    if (file.size() > std::numeric_limits<qint32>::max())
        throw AppError(huffman::ErrorNumber, QStringLiteral("The file is too large for a backup (2 GB or more)"));
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        throw AppError(57, QStringLiteral("Device I/O error: %1").arg(file.errorString()));
    return bytes;
}

// Writes beside the target and renames over it, so a failed write keeps the old file.
void writeReplacing(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(file.errorString()));
}

// A school database is a SQLite file that opens with the database password and
// has the program's tables.
void requireOurDatabase(const QByteArray& bytes, const QString& path) {
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!bytes.startsWith(magic))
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

void clsHuffman::EncodeByte(QByteArray& ByteArray, qint32 ByteLen) {
    std::vector<std::uint8_t> buffer = bytesOf(ByteArray, ByteLen);
    huffman::encode(buffer, qint32(buffer.size()), [this](std::int16_t& p) {
        qint16 procent = p;
        emit Progress(procent);
    });
    ByteArray = arrayOf(buffer);
}

void clsHuffman::DecodeByte(QByteArray& ByteArray, qint32 ByteLen) {
    std::vector<std::uint8_t> buffer = bytesOf(ByteArray, ByteLen);
    try {
        huffman::decode(buffer, qint32(buffer.size()), [this](std::int16_t& p) {
            qint16 procent = p;
            emit Progress(procent);
        });
    } catch (const huffman::Error& e) {
        throw appError(e);
    }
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
        QByteArray bytes = readWhole(SourceFile);
        EncodeByte(bytes, qint32(bytes.size()));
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
    QByteArray bytes = readWhole(SourceFile);
    DecodeByte(bytes, qint32(bytes.size()));

    const QString target = companyPath + QLatin1Char('/') + InstalledName;
    try {
        QFile::remove(DestFile);
        {
            QFile out(DestFile);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() ||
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
