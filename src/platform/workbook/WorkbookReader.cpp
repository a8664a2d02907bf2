#include "platform/workbook/WorkbookReader.h"

#include "platform/system/AppError.h"
#include "platform/workbook/Readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wb {

namespace detail {

void throwDamaged(const QString& path, const QString& why) {
    throw AppError(NotAWorkbook, QStringLiteral("The workbook \"%1\" cannot be read: %2.")
                                     .arg(QDir::toNativeSeparators(path), why));
}

}

Sheet readActiveSheet(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: \"%1\"").arg(QDir::toNativeSeparators(path)));
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return detail::readXlsx(path);
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return detail::readXls(path);
    throw AppError(NotAWorkbook, QStringLiteral("The file \"%1\" is not an Excel workbook (.xlsx or .xls).")
                                     .arg(QDir::toNativeSeparators(path)));
}

}
