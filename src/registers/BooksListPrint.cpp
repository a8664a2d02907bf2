/*
 * Prints the books list and gathers the checked copies for a sticker sheet. printBooksList matches
 * each fixed print column to whichever list column shows the same Book field, then hands the
 * printer a reader that numbers and fills the rows as they are read. It sends them through the
 * report file or report 29. checkedStickerBooks rearranges each checked row's texts into the field
 * order of bookListFields before building each sticker book.
 */
#include "registers/BooksListPrint.h"

#include "platform/system/ProgramFolder.h"
#include "platform/ui/QueryListModel.h"
#include "printing/ListPrint.h"
#include "registers/BooksListQuery.h"

#include <QFileInfo>

namespace registers {

namespace {
// The list column showing a Book field; -1 when the list does not show it.
int columnOf(const ui::QueryListModel& list, const QString& field) {
    // A linear scan where the first column showing the field wins.
    const QList<ui::ListColumn>& columns = list.columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == field)
            return c;
    return -1;
}
}

void printBooksList(ui::QueryListModel& list, const BookPrint& print) {
    // Print column -> the Book field of the list column it takes.
    static const std::pair<int, const char*> kFields[] = {
        {1, "AccessionNo"}, {2, "Title"},   {3, "Author"},       {4, "Subject"}, {5, "Publisher"}, {6, "Edition"},
        {7, "Year"},        {8, "Pages"},   {9, "Vol"},          {10, "Source"}, {11, "BillNo"},   {12, "Date"},
        {13, "Cost"},       {14, "BookNo"}, {15, "Class"},       {16, "WithdrawlNo"}, {17, "Remarks"}, {18, "OT11"},
        {19, "OT12"},       {20, "OT13"},   {21, "OT14"},        {22, "OT15"},   {23, "OT16"},     {24, "OT17"},
        {27, "OT18"}};
    // Built once before any row is read, so a field the list does not show just leaves its T
    // column unset in every row. For example, a list without "Pages" never sets T8.
    std::vector<std::pair<int, int>> map;   // print column, list column
    for (const auto& [printed, field] : kFields)
        if (const int c = columnOf(list, QLatin1String(field)); c >= 0)
            map.emplace_back(printed, c);
    printing::ListedRows rows;
    rows.count = list.recordCount();
    // The counter is held by pointer because the lambda is not mutable. Every read call shares it,
    // so a second read of 100 rows numbers them 101 to 200.
    auto number = std::make_shared<int>(0);
    rows.read = [reader = list.reader(), number, print, map](int count,
                                                             const std::function<void(const printing::PrintRow&)>& take) {
        return reader->read(count, [&](const ui::QueryListModel::CheckedRow& listed) {
            printing::PrintRow row;
            ++*number;
            // N1 holds the row's key when numberByKey is set, else its running position 1, 2, 3
            // and so on.
            row.set(QStringLiteral("N1"), print.numberByKey ? listed.key : *number);
            row.set(QStringLiteral("T25"), print.count);
            if (print.total)
                row.set(QStringLiteral("T26"), *print.total);
            for (const auto& [printed, column] : map)
                row.set(QStringLiteral("T%1").arg(printed), listed.texts.value(column));
            take(row);
        });
    };
    const QString file = QString::fromLatin1(BooksListReportFile);
    // The report file is used only when it is allowed and the shipped file exists. Otherwise the
    // rows go to viewer report 29.
    if (print.reportFileAllowed && QFileInfo::exists(sys::shippedFile(file)))
        printing::printToReportFile(file, rows);
    else
        printing::printToViewer(29, rows);
}

QList<printing::StickerBook> checkedStickerBooks(ui::QueryListModel& list) {
    // A sticker reads its texts in the books list's column order; a list that
    // orders its columns otherwise gives them by the field each one shows.
    QList<int> columns;
    const QStringList fields = bookListFields();
    // Fields 0 to 21 are the 22 entries from BookID to OT14, and their columns are found once for
    // all rows.
    for (int c = 0; c <= 21; ++c)
        columns << columnOf(list, fields[c]);
    QList<printing::StickerBook> checked;
    for (const ui::QueryListModel::CheckedRow& row : list.checkedRows()) {
        QStringList texts;
        for (const int column : columns)
            texts << (column < 0 ? QString() : row.texts.at(column));
        checked << printing::stickerBookFromRow(texts);
    }
    return checked;
}

}
