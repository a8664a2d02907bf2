#include "platform/workbook/WorkbookReader.h"

#include "platform/system/AppError.h"
#include "platform/workbook/Readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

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

void throwOtherKind(const QString& path, const QString& kind, const QString& remedy) {
    throw AppError(NotAWorkbook, QStringLiteral("The file \"%1\" is %2, not an Excel workbook (.xlsx or .xls): %3.")
                                     .arg(QDir::toNativeSeparators(path), kind, remedy));
}

void throwSpreadsheetKind(const QString& path, const QString& kind) {
    throwOtherKind(path, kind, QStringLiteral("open it in a spreadsheet program, save it as an Excel workbook (.xlsx) "
                                              "and import that file"));
}

void throwOlderExcel(const QString& path) {
    throwDamaged(path, QStringLiteral("it was saved by a version of Excel older than 5.0, which this program does not "
                                      "read; save it again as .xlsx and it can be read"));
}

}

namespace {

enum class FileKind { Xlsx, Xls };

// What a file that is no workbook is, told by its first bytes, when it is a
// kind that people take for one: a web site's "Excel" export is often a web
// page or a text of comma-separated values named .xls.
[[noreturn]] void throwNotAWorkbook(const QString& path, const QByteArray& head) {
    if (head.isEmpty())
        detail::throwDamaged(path, QStringLiteral("it is empty"));
    if (head.startsWith("%PDF"))
        detail::throwOtherKind(path, QStringLiteral("a PDF document"),
                               QStringLiteral("import the workbook it was made from, saved as an Excel workbook (.xlsx)"));
    if (head.startsWith("{\\rtf"))
        detail::throwSpreadsheetKind(path, QStringLiteral("a rich text document (.rtf)"));
    QByteArray text = head;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // Text saved as UTF-16 ("Unicode Text") is told by what it reads as.
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16);
        text = QString(utf16(text)).toUtf8();
    }
    const QByteArray lower = text.left(4096).trimmed().toLower();
    if (lower.contains("urn:schemas-microsoft-com:office:spreadsheet"))
        detail::throwSpreadsheetKind(path, QStringLiteral("an XML spreadsheet (Excel 2003 XML)"));
    if (lower.startsWith("<!doctype html") || lower.startsWith("<html") || lower.startsWith("<table")
        || (lower.startsWith("<") && (lower.contains("<html") || lower.contains("<table"))))
        detail::throwSpreadsheetKind(path, QStringLiteral("a web page (HTML) named like a workbook"));
    // Text has no bytes of control but tabs and line breaks; a binary file has many.
    const bool plainText = std::none_of(text.cbegin(), text.cend(), [](char c) {
        const uchar b = uchar(c);
        return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f';
    });
    if (plainText)
        detail::throwSpreadsheetKind(path, QStringLiteral("a text file (comma- or tab-separated values, such as .csv)"));
    throw AppError(NotAWorkbook, QStringLiteral("The file \"%1\" is not an Excel workbook (.xlsx or .xls): save it as an "
                                                "Excel workbook (.xlsx) in the program that made it and import that file.")
                                     .arg(QDir::toNativeSeparators(path)));
}

// Tells the two formats by their first bytes; throws for a missing file and for any other kind.
FileKind fileKindOf(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(err::FileNotFound, QStringLiteral("File not found: \"%1\"").arg(QDir::toNativeSeparators(path)));
    const QByteArray head = file.read(8192);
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
    throwNotAWorkbook(path, head);
}

}

Sheet readActiveSheet(const QString& path) {
    return fileKindOf(path) == FileKind::Xlsx ? detail::readXlsx(path) : detail::readXls(path);
}

NamedSheet readWantedSheet(const QString& path, const std::function<bool(const Sheet&)>& wanted) {
    return fileKindOf(path) == FileKind::Xlsx ? detail::readXlsx(path, wanted) : detail::readXls(path, wanted);
}

}
