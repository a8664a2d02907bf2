#pragma once

#include "platform/workbook/Sheet.h"

#include <QString>

namespace wb {

// Error number of a file that is not a workbook this program reads, or a damaged one.
inline constexpr qint64 NotAWorkbook = 1004;

// Reads the sheet that is active when the workbook opens, from a .xlsx file or
// a legacy .xls file (told apart by their content, not their name).
// Throws AppError: 53 when the file is missing or unreadable, NotAWorkbook
// when it is neither kind of workbook or is damaged.
Sheet readActiveSheet(const QString& path);

}
