#pragma once

#include <QString>

namespace printing {

// Where the rows of a numbered report come from.
enum class ReportData { CopyA, CopyB, Cake };

// The reports the viewers know by ReportNo: a built-in layout over copy A, or a
// layout file beside the program.
struct ReportNumber {
    int number = 0;
    ReportData data = ReportData::CopyA;
    QString builtIn;   // layout name, for the built-in layouts
    QString file;      // layout file below the program's folder
};

// The numbers the print paths ask the viewer for.
inline constexpr int IdentityCardReport = 1001;
inline constexpr int IssueSlipReport = 1002;
inline constexpr int StickerCatalogueReport = 2001;

// The entry of `number`, or nullptr for a number no viewer knows.
const ReportNumber* reportNumber(int number);

}
