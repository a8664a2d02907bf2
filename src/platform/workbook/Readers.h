#pragma once

#include "platform/workbook/Sheet.h"

// The two file formats behind readActiveSheet; both throw AppError NotAWorkbook.
namespace wb::detail {
// What one reading may take, so a crafted file cannot exhaust the memory: every
// part of a package inflates to at most MaxPartBytes and all of them together
// to MaxPackageBytes; a legacy file is at most MaxLegacyFileBytes, its sheet
// at most MaxLegacyCells cells and its shared strings at most
// MaxLegacyStrings; at most MaxCells cells hold text. With these a reading
// stays under about 200 MB whatever the file holds.
inline constexpr qint64 MaxPartBytes = 24 * 1024 * 1024;
inline constexpr qint64 MaxPackageBytes = 48 * 1024 * 1024;
inline constexpr qint64 MaxLegacyFileBytes = 32 * 1024 * 1024;
inline constexpr qint64 MaxLegacyCells = 4 * 1024 * 1024;
inline constexpr qint64 MaxLegacyStrings = 1024 * 1024;
inline constexpr qsizetype MaxCells = 400000;

Sheet readXlsx(const QString& path);
Sheet readXls(const QString& path);
[[noreturn]] void throwDamaged(const QString& path, const QString& why);
}
