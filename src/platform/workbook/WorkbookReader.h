#pragma once

#include "platform/workbook/Sheet.h"

#include <QString>

#include <functional>

namespace wb {

// Error number of a file that is not a workbook this program reads, or a damaged one.
inline constexpr qint64 NotAWorkbook = 1004;

// Reads the sheet that is active when the workbook opens, from a .xlsx file or
// a legacy .xls file (told apart by their content, not their name).
// Throws AppError: 53 when the file is missing or unreadable, NotAWorkbook
// when it is neither kind of workbook or is damaged.
Sheet readActiveSheet(const QString& path);

// A worksheet and the name its tab shows.
struct NamedSheet {
    QString name;
    Sheet sheet;
};

// Reads the worksheet that is active when the workbook opens (the first
// worksheet when a chart's sheet is active) and, when `wanted` turns it down,
// the other worksheets in tab order until one is wanted. Returns the first
// one wanted, or the active one when none is. Throws as readActiveSheet.
NamedSheet readWantedSheet(const QString& path, const std::function<bool(const Sheet&)>& wanted);

}
