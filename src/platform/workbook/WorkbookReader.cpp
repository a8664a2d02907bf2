#include "platform/workbook/WorkbookReader.h"

#include "platform/system/AppError.h"
#include "platform/workbook/Readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace wb {

namespace detail {

void throwDamaged(const QString& path, const QString& why) {
    throw AppError(NotAWorkbook, QStringLiteral("The workbook \"%1\" cannot be read: %2.")
                                     .arg(QDir::toNativeSeparators(path), why));
}

QString cellReference(int row, int column) {
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

void throwEncrypted(const QString& path) {
    throwDamaged(path, QStringLiteral("it is protected by a password; save it again without a password and it can be read"));
}

void throwOlderExcel(const QString& path) {
    throwDamaged(path, QStringLiteral("it was saved by a version of Excel older than 5.0, which this program does not "
                                      "read; save it again as .xlsx and it can be read"));
}

}

namespace {

enum class FileKind { Xlsx, Xls };

// Tells the two formats by their first bytes; throws for a missing file and for any other kind.
FileKind fileKindOf(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: \"%1\"").arg(QDir::toNativeSeparators(path)));
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return FileKind::Xlsx;
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return FileKind::Xls;
    // Excel 2, 3 and 4 wrote their records straight into the file, from a BOF record.
    if (head.size() >= 6) {
        const quint16 type = qFromLittleEndian<quint16>(head.constData());
        const quint16 length = qFromLittleEndian<quint16>(head.constData() + 2);
        if (length >= 4 && length <= 20 && detail::isOlderExcelBof(type, qFromLittleEndian<quint16>(head.constData() + 4)))
            detail::throwOlderExcel(path);
    }
    throw AppError(NotAWorkbook, QStringLiteral("The file \"%1\" is not an Excel workbook (.xlsx or .xls).")
                                     .arg(QDir::toNativeSeparators(path)));
}

}

Sheet readActiveSheet(const QString& path) {
    return fileKindOf(path) == FileKind::Xlsx ? detail::readXlsx(path) : detail::readXls(path);
}

NamedSheet readWantedSheet(const QString& path, const std::function<bool(const Sheet&)>& wanted) {
    return fileKindOf(path) == FileKind::Xlsx ? detail::readXlsx(path, wanted) : detail::readXls(path, wanted);
}

}
