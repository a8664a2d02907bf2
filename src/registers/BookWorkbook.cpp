#include "registers/BookWorkbook.h"

#include "catalogue/CatalogueRecords.h"
#include "members/CardWorkbook.h"
#include "members/SheetLayouts.h"
#include "platform/db/RawRows.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/values/Numbers.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iterator>
#include <optional>

namespace registers {

namespace {
// The Book column of each workbook column, 1 to 26.
const char* const kColumns[] = {"AccessionNo", "Title",   "Author",      "Subject", "Publisher", "Edition", "Year",
                                "Pages",       "Vol",     "Source",      "BillNo",  "Cost",      "Class",   "BookNo",
                                "WithdrawlNo", "Remarks", "OT11",        "OT12",    "OT13",      "OT14",    "Date",
                                "OT15",        "OT16",    "OT17",        "OT18",    "BookID"};
constexpr int kCostColumn = 12;
constexpr int kBookIdColumn = 26;
constexpr int kWritten = 25;   // columns 1-25 are written; 26 finds the copy

// The written columns and, last, the number kept beside the accession number.
QString assignments() {
    QStringList parts;
    for (int c = 0; c < kWritten; ++c)
        parts << QStringLiteral("\"%1\" = ?").arg(QLatin1String(kColumns[c]));
    parts << QStringLiteral("AccessionValue = ?");
    return parts.join(QStringLiteral(", "));
}

QString insertColumns() {
    QStringList parts;
    for (int c = 0; c < kWritten; ++c)
        parts << QStringLiteral("\"%1\"").arg(QLatin1String(kColumns[c]));
    parts << QStringLiteral("AccessionValue");
    return parts.join(QStringLiteral(", "));
}

// The values of a row's written columns, or why the row is not stored.
std::optional<QString> rowValues(const wb::Sheet& sheet, int row, QVariantList& values) {
    for (int c = 1; c <= kWritten; ++c) {
        // Blanks a spreadsheet keeps around an accession number are not part
        // of it: issue and receipt look a copy up by its exact number.
        if (c == 1) {
            values << members::CleanCellText(sheet.valueText(row, c)).trimmed();
        } else if (c == kCostColumn) {
            const members::CellNumber cost = members::numberCell(sheet, row, c, members::bookSheetLayout().headers[c - 1]);
            if (cost.refusal)
                return cost.refusal;
            values << cost.value;
        } else {
            values << members::CleanCellText(sheet.valueText(row, c));
        }
    }
    values << schema::accessionValue(values.first());
    return std::nullopt;
}

// The statements of one import, prepared once: an import runs them for every row.
class RowWriter {
public:
    RowWriter(db::Database& db, const BookImportOptions& options)
        : db_(db), options_(options), file_(db.path()), status_(db.connection()), update_(db.connection()),
          updateLoan_(db.connection()), insert_(db.connection()) {
        prepare(status_, QStringLiteral("SELECT IFNULL(Status, ''), AccessionNo FROM Book WHERE BookID = ?"));
        prepare(update_, QStringLiteral("UPDATE Book SET ") + assignments() + QStringLiteral(", Status = ? WHERE BookID = ?"));
        prepare(updateLoan_, QStringLiteral("UPDATE Book SET ") + assignments() + QStringLiteral(" WHERE BookID = ?"));
        prepare(insert_, QStringLiteral("INSERT INTO Book (") + insertColumns() +
                             QStringLiteral(", BookID, Status, SessionID, SessionName, IssueID, Name, RollNo, CardID, "
                                            "CardNo, IssueDate) VALUES (") +
                             QStringList(QList<QString>(kWritten + 5, QStringLiteral("?"))).join(QLatin1Char(',')) +
                             QStringLiteral(", 0, '', '', 0, 0, '')"));
        nextKey_ = db.nextKey(QStringLiteral("Book"), QStringLiteral("BookID"));
    }

    // Stores the row, or returns why it was not stored.
    std::optional<QString> store(const wb::Sheet& sheet, int row) {
        if (const std::optional<QString> why =
                members::keyRefusal(sheet, row, kBookIdColumn, members::bookSheetLayout().headers[kBookIdColumn - 1]))
            return why;
        QVariantList values;
        if (const std::optional<QString> why = rowValues(sheet, row, values))
            return why;
        const std::optional<qint64> named = members::namedKey(sheet, row, kBookIdColumn);
        const QString accessionNo = values.first().toString();
        // Only a copy that was there before this import is updated, and only
        // once: a later row naming a copy this import wrote (another row's
        // update, or a copy it added under that number) is a copy of its own.
        if (named && !written_.contains(*named)) {
            const qint64 bookId = *named;
            run(status_, {bookId});
            if (status_.next()) {
                // A copy out on loan stays out: only its return may make it available.
                const bool onLoan = status_.value(0).toString() == QLatin1String("Issue");
                const bool renumbered = status_.value(1).toString() != accessionNo;
                status_.finish();
                // Nor may an update give a copy the number another copy has
                // (a number two copies already shared stays as it was).
                if (renumbered && !accessionNo.isEmpty() &&
                    catalogue::accessionNoExists(db_, catalogue::Kind::Book, accessionNo, bookId))
                    return alreadyExists(accessionNo, row);
                if (onLoan)
                    run(updateLoan_, values << bookId);
                else
                    run(update_, values << QStringLiteral("Available") << bookId);
                written_.insert(bookId);
                return std::nullopt;
            }
            status_.finish();
        }
        // A second copy under a number that a copy has would be found by no
        // issue or receipt, as the book screen says when one is typed.
        if (!accessionNo.isEmpty() && catalogue::accessionNoExists(db_, catalogue::Kind::Book, accessionNo))
            return alreadyExists(accessionNo, row);
        // New copies take consecutive keys in sheet order, as the book entry screen would give them.
        run(insert_, values << nextKey_ << QStringLiteral("Available") << options_.sessionId << options_.sessionName);
        written_.insert(nextKey_++);
        return std::nullopt;
    }

private:
    static QString alreadyExists(const QString& accessionNo, int row) {
        return QStringLiteral("Accession No. %1 already Exists (sheet row %2)").arg(accessionNo, QString::number(row));
    }
    static void prepare(QSqlQuery& q, const QString& sql) {
        if (!q.prepare(sql))
            db::throwSqlError(q.lastError());
    }
    void run(QSqlQuery& q, const QVariantList& params) {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        if (!q.exec())
            db::throwSqlError(q.lastError(), file_);
    }

    db::Database& db_;
    const BookImportOptions& options_;
    QString file_;
    QSqlQuery status_, update_, updateLoan_, insert_;
    qint64 nextKey_ = 1;
    QSet<qint64> written_;
};
}

QStringList bookWorkbookHeaders(const QString& isbnCaption) {
    QStringList headers = members::bookSheetLayout().headers;
    headers[18] = isbnCaption;
    return headers;
}

members::ExportOutcome exportBooks(db::Database& db, const QString& path, const QString& isbnCaption) {
    members::ExportProgress progress(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Book")).toLongLong());
    wb::WorkbookWriter writer(path);
    const QStringList headers = bookWorkbookHeaders(isbnCaption);
    for (int c = 0; c < headers.size(); ++c)
        writer.setText(1, c + 1, headers[c]);
    QStringList selected;
    for (const char* column : kColumns)
        selected << QStringLiteral("\"%1\"").arg(QLatin1String(column));
    // A whole catalogue is read cell by cell: each value goes from SQLite to
    // the sheet as it is stored, with no QVariant or QString between.
    db::RawRows rows(db, QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM Book ORDER BY AccessionNo, BookID"));
    members::ExportOutcome outcome;
    for (int row = 2; rows.next(); ++row) {
        const qsizetype cutBefore = writer.cutCells().size();
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            members::writeStoredValue(writer, row, c + 1, rows, c);
        if (writer.cutCells().size() > cutBefore)
            members::noteCutCells(outcome, writer, cutBefore, QStringLiteral("Accession No."),
                                  members::storedValue(rows, 0).toString(), headers);
        progress.row(row - 1);
    }
    progress.save(writer);
    return outcome;
}

members::ImportOutcome importBooks(db::Database& db, const wb::Sheet& sheet, const BookImportOptions& options,
                                   const std::function<void(int read)>& progress) {
    return members::importAllOrNothing(db, QStringLiteral("Book"), [&] {
        RowWriter writer(db, options);
        return members::importSheetRows(sheet, options.count, bookWorkbookHeaders(options.isbnCaption),
                                        [&](int row) { return writer.store(sheet, row); }, {}, progress);
    });
}

}
