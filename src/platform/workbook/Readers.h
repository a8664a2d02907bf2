#pragma once

#include "platform/workbook/Sheet.h"

// The two file formats behind readActiveSheet; both throw AppError NotAWorkbook.
namespace wb::detail {
Sheet readXlsx(const QString& path);
Sheet readXls(const QString& path);
[[noreturn]] void throwDamaged(const QString& path, const QString& why);
}
