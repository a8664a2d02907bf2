#pragma once

#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"

#include <functional>

// The two file formats behind readActiveSheet and readWantedSheet; both throw AppError NotAWorkbook.
namespace wb::detail {
// What one reading may take, so a crafted file cannot exhaust the memory or
// the time: the sheet part of a package inflates to at most MaxSheetPartBytes,
// its shared strings to MaxSharedStringsBytes (a sheet without them, whose
// texts are its own, to both together), every other part to
// MaxPartBytes and all of them together to MaxPackageBytes; a legacy file is
// at most MaxLegacyFileBytes and its shared strings at most MaxLegacyStrings.
// A stored cell costs about as much as its text in the file, so a reading
// takes memory in proportion to the file's text: the book export of two hundred
// thousand copies is about 256 MB of XML and reads in about half that; a
// legacy sheet of all its 65,536 rows of long texts is about 40 MB.
inline constexpr qint64 MaxPartBytes = 24 * 1024 * 1024;
inline constexpr qint64 MaxSheetPartBytes = 256 * 1024 * 1024;
inline constexpr qint64 MaxSharedStringsBytes = 128 * 1024 * 1024;
inline constexpr qint64 MaxPackageBytes = MaxSheetPartBytes + MaxSharedStringsBytes + 2 * MaxPartBytes;
inline constexpr qint64 MaxLegacyFileBytes = 64 * 1024 * 1024;
inline constexpr qint64 MaxLegacyStrings = 1024 * 1024;
// Of a number format's code only so much decides whether it shows dates;
// spreadsheets write codes of at most 255 characters.
inline constexpr qsizetype MaxFormatCode = 1024;

Sheet readXlsx(const QString& path);
Sheet readXls(const QString& path);
// As readWantedSheet; an empty `wanted` takes the active sheet.
NamedSheet readXlsx(const QString& path, const std::function<bool(const Sheet&)>& wanted);
NamedSheet readXls(const QString& path, const std::function<bool(const Sheet&)>& wanted);
[[noreturn]] void throwDamaged(const QString& path, const QString& why);
// A cell's place as a spreadsheet names it ("B7"); rows and columns count from 1.
QString cellReference(int row, int column);
// Files that are whole but that this program does not read, with what the
// person can do about them.
[[noreturn]] void throwEncrypted(const QString& path);
// A file of another kind than an Excel workbook: what it is ("an OpenDocument
// spreadsheet (.ods)") and what the person saves it as to import it.
[[noreturn]] void throwOtherKind(const QString& path, const QString& kind, const QString& remedy);
// The same for a file of a kind that a spreadsheet program opens: save it as .xlsx.
[[noreturn]] void throwSpreadsheetKind(const QString& path, const QString& kind);
[[noreturn]] void throwOlderExcel(const QString& path);

// Whether a record that starts a workbook stream is the BOF of Excel 2, 3 or 4:
// their own record ids, or the later id with the version of one of them, which
// some writers put there.
inline bool isOlderExcelBof(quint16 type, quint16 version) {
    if (type == 0x0009 || type == 0x0209 || type == 0x0409)
        return true;
    return type == 0x0809 && (version == 0x0000 || version == 0x0007 || version == 0x0200 || version == 0x0300 || version == 0x0400);
}
}
