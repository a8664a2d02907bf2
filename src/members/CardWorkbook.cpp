#include "members/CardWorkbook.h"

#include "core/Dates.h"
#include "core/Procedures.h"
#include "members/CardRecord.h"
#include "members/GroupRecord.h"
#include "members/RecordQuery.h"
#include "members/SheetLayouts.h"
#include "platform/db/Database.h"
#include "platform/db/RawRows.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/WordIndexBatch.h"
#include "platform/system/AppError.h"
#include "platform/ui/WorkProgress.h"
#include "platform/values/Dates.h"
#include "platform/workbook/CellText.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace members {

namespace {

enum Column {
    ColCardNo = 1, ColName, ColRollNo, ColGroup, ColFather, ColAddress, ColCity, ColDistt,
    ColContact1, ColContact2, ColRemarks, ColValidUpto, ColCardID,
};

// The Card columns written in workbook columns 1 to 11 and 13; column 12 is the date.
const char* const ExportColumns[] = {"CardNo", "Name", "RollNo", "GroupName", "OT11", "OT12",
                                     "OT13", "OT14", "Contact1", "Contact2", "Remarks"};

QString validUptoText(const QVariant& stored, const QDate& today) {
    const QDate date = storedValidity(stored);
    return core::displayDate(date.isValid() ? date : today.addDays(365));
}

// Keeps the groups already looked up in this import; new names are added once.
class GroupFinder {
public:
    GroupFinder(db::Database& db, const CardImportOptions& options) : db_(db), options_(options) {}
    qint64 idOf(const QString& name) {
        auto it = ids_.constFind(name);
        if (it != ids_.constEnd())
            return *it;
        const qint64 id = findOrCreateGroup(db_, name, options_.sessionId, options_.sessionName);
        ids_.insert(name, id);
        return id;
    }

private:
    db::Database& db_;
    const CardImportOptions& options_;
    QHash<QString, qint64> ids_;
};

// The card a row names by its key, when there is one.
std::optional<Card> namedCard(db::Database& db, const wb::Sheet& sheet, int row) {
    const std::optional<qint64> key = namedKey(sheet, row, ColCardID);
    return key ? findCard(db, *key) : std::nullopt;
}

// Past 9e15 a double no longer holds every whole number, and far past it
// no key at all.
std::optional<qint64> keyOfNumber(double key) {
    if (key == 0 || key != std::floor(key) || std::fabs(key) > 9e15)
        return std::nullopt;
    return qint64(key);
}

// A number in a Valid Upto cell not formatted as a date is read as a
// spreadsheet's day number only when it has five digits (18-05-1927 to
// 14-10-2173): one of four digits or fewer is far likelier a year or a slip
// than a day of the 1900s, and one of six or more a number typed in the wrong
// column than a day centuries on.
constexpr double FirstDayNumber = 10000;
constexpr double LastDayNumber = 99999;

// A Valid Upto cell by the one reading of dates the date boxes use (a date
// cell reads as its date, a time after it ignored), or a spreadsheet's day
// number, and only a day the date boxes take. None for an empty cell; an
// invalid date for one it cannot read, a date cell that names no day included.
std::optional<QDate> validUptoOf(const wb::Sheet& sheet, int row) {
    const QString text = sheet.valueText(row, ColValidUpto).trimmed();
    if (text.isEmpty())
        return sheet.number(row, ColValidUpto) ? std::optional<QDate>(QDate()) : std::nullopt;
    QDate date = values::readDate(text);
    // A number cell by its number, whatever digits its format shows.
    const std::optional<double> plain = sheet.plainNumber(row, ColValidUpto);
    bool number = plain.has_value();
    const double day = plain ? *plain : text.toDouble(&number);
    if (!date.isValid() && number && day >= FirstDayNumber && day < LastDayNumber + 1)
        date = values::readDate(wb::cell::serialText(day, false, wb::cell::Shows::Date));
    return values::isStorableDay(date) ? date : QDate();
}

// Why a row whose Valid Upto cannot be read is not stored: the value as the
// sheet shows it (a date cell naming no day the program keeps by that day).
QString unreadableValidUpto(const wb::Sheet& sheet, int row) {
    return QStringLiteral("Valid Upto %1 is not a valid date (sheet row %2)").arg(quotedCell(sheet, row, ColValidUpto), QString::number(row));
}

// `written` holds the cards this import has stored: only a card that was there
// before the import is updated, and only once; a row naming a card the import
// wrote (another row's update, or a card it added under that number) adds one.
// Stores the row, or returns why it was not stored.
std::optional<QString> storeRow(db::Database& db, const wb::Sheet& sheet, int row, const CardImportOptions& options,
                                GroupFinder& groups, QSet<qint64>& written) {
    const auto cleaned = [&](int column) { return CleanCellText(sheet.valueText(row, column)); };
    const QStringList& headers = cardWorkbookHeaders();
    if (const std::optional<QString> why = keyRefusal(sheet, row, ColCardID, headers[ColCardID - 1]))
        return why;
    const CellNumber cardNo = numberCell(sheet, row, ColCardNo, headers[ColCardNo - 1], true);
    if (cardNo.refusal)
        return cardNo.refusal;
    std::optional<Card> existing = namedCard(db, sheet, row);
    if (existing && written.contains(existing->cardId))
        existing.reset();
    Card card = existing.value_or(Card{});

    card.cardNo = qint64(cardNo.value);
    card.rollNo = cleaned(ColRollNo);
    card.name = cleaned(ColName);
    card.fatherName = cleaned(ColFather);
    card.address = cleaned(ColAddress);
    card.city = cleaned(ColCity);
    card.distt = cleaned(ColDistt);
    card.contact1 = cleaned(ColContact1);
    card.contact2 = cleaned(ColContact2);
    card.remarks = cleaned(ColRemarks);
    const QString group = cleaned(ColGroup);
    // A date that cannot be read is refused before the row writes anything, its group included.
    const std::optional<QDate> valid = validUptoOf(sheet, row);
    if (valid && !valid->isValid())
        return unreadableValidUpto(sheet, row);
    // An unchanged round trip keeps the card in its group even when that group
    // was renamed since: only a changed group text re-links the card.
    if (!existing || group != existing->groupName)
        card.groupId = groups.idOf(group);
    card.groupName = group;
    // A row without a date keeps the card's own validity; a new card gets the
    // usual year. Never another row's date.
    if (valid)
        card.validUpto = *valid;
    else if (!existing)
        card.validUpto = options.today.addDays(365);
    card.sessionId = options.sessionId;
    card.sessionName = options.sessionName;
    // The sheet has no photo column: an updated card keeps its photo.
    if (existing)
        updateCard(db, card);
    else
        card.cardId = addCard(db, card);
    written.insert(card.cardId);
    return std::nullopt;
}

}

const QStringList& cardWorkbookHeaders() { return cardSheetLayout().headers; }

void noteCutCells(ExportOutcome& outcome, const wb::WorkbookWriter& writer, qsizetype cutBefore, const QString& caption,
                  const QString& value, const QStringList& headers) {
    const auto& cut = writer.cutCells();
    if (cut.size() <= cutBefore)
        return;
    QStringList columns;
    for (qsizetype i = cutBefore; i < cut.size(); ++i) {
        const QString header = headers.value(cut[i].column - 1);
        columns << (header.isEmpty() ? QStringLiteral("column %1").arg(cut[i].column) : header);
    }
    const QString row = QStringLiteral("sheet row %1").arg(cut[cutBefore].row);
    outcome.cutCells += int(cut.size() - cutBefore);
    // A name as long as the texts cut would not fit the box: its start tells it.
    constexpr qsizetype Shown = 40;
    const QString shown = value.size() > Shown ? value.first(Shown) + QChar(0x2026) : value;
    const QString record = value.trimmed().isEmpty() ? QStringLiteral("Sheet row %1").arg(cut[cutBefore].row)
                                                     : caption + QLatin1Char(' ') + shown + QStringLiteral(" (") + row + QLatin1Char(')');
    outcome.cutRecords << record + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
}

struct ExportProgress::Work {
    ui::WorkProgress progress{QStringLiteral("Export to Excel")};
    qint64 rows = 0;
};

ExportProgress::ExportProgress(qint64 rows) : work_(std::make_unique<Work>()) {
    work_->rows = rows;
    work_->progress.allowStop();
    work_->progress.stage(QStringLiteral("Writing the workbook"), rows, QStringLiteral("rows"));
}

ExportProgress::~ExportProgress() = default;

void ExportProgress::row(qint64 written) {
    work_->progress.step(written);
    work_->progress.throwIfStopped();
}

void ExportProgress::save(wb::WorkbookWriter& writer) {
    row(work_->rows);
    writer.fitColumns();
    writer.save([this] { row(work_->rows); });
}

ExportOutcome exportCards(db::Database& db, const QString& path, const QDate& today) {
    const qint64 count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Card")).toLongLong();
    ExportProgress progress(count);
    wb::WorkbookWriter writer(path);
    const QStringList& headers = cardWorkbookHeaders();
    for (int c = 0; c < headers.size(); ++c)
        writer.setText(1, c + 1, headers[c]);

    QStringList selected;
    for (const char* column : ExportColumns)
        selected << QStringLiteral("\"%1\"").arg(QLatin1String(column));
    selected << QStringLiteral("OD1") << QStringLiteral("CardID");
    const int od1 = int(std::size(ExportColumns));
    const int cardId = od1 + 1;
    // A read that fails part-way throws: the export stops with its error and
    // leaves no workbook with only the cards read before it.
    db::RawRows rows(db, QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM Card ORDER BY CardNo, CardID"));
    ExportOutcome outcome;
    for (int row = 2; rows.next(); ++row) {
        const qsizetype cutBefore = writer.cutCells().size();
        for (int i = 0; i < od1; ++i)
            writeStoredValue(writer, row, i + 1, rows, i);
        writer.setText(row, ColValidUpto, validUptoText(storedValue(rows, od1), today));
        writeStoredValue(writer, row, ColCardID, rows, cardId);
        if (writer.cutCells().size() > cutBefore)
            noteCutCells(outcome, writer, cutBefore, QStringLiteral("Card No."), storedValue(rows, ColCardNo - 1).toString(), headers);
        progress.row(row - 1);
    }
    progress.save(writer);
    return outcome;
}

QVariant storedValue(const db::RawRows& rows, int index) {
    switch (rows.kind(index)) {
    case db::RawRows::Kind::Null: return {};
    case db::RawRows::Kind::Integer: return rows.integer(index);
    case db::RawRows::Kind::Real: return rows.real(index);
    case db::RawRows::Kind::Text: break;
    }
    return QString::fromUtf8(rows.text(index));
}

void writeStoredValue(wb::WorkbookWriter& writer, int row, int column, const db::RawRows& rows, int index) {
    switch (rows.kind(index)) {
    case db::RawRows::Kind::Null:
        break;
    case db::RawRows::Kind::Integer:
        writer.setInteger(row, column, rows.integer(index));
        break;
    case db::RawRows::Kind::Real:
        writer.setNumber(row, column, rows.real(index));
        break;
    case db::RawRows::Kind::Text:
        writer.setUtf8Text(row, column, rows.text(index));
    }
}

std::optional<qint64> namedKey(const QString& keyText) {
    if (const std::optional<qint64> exact = exactWholeNumber(keyText))
        return *exact == 0 ? std::nullopt : exact;
    const std::optional<double> number = values::writtenNumber(keyText);
    return number ? keyOfNumber(*number) : std::nullopt;
}

namespace {

// Past 9e15 a double no longer holds every whole number: no card has such a number.
constexpr double LargestWholeNumber = 9e15;

QString refusedNumber(const wb::Sheet& sheet, int row, int column, const QString& header, const char* why) {
    return QStringLiteral("%1 %2 %3 (sheet row %4)").arg(header, quotedCell(sheet, row, column), QLatin1String(why), QString::number(row));
}

}

CellNumber numberCell(const wb::Sheet& sheet, int row, int column, const QString& header, bool whole) {
    CellNumber cell;
    if (const std::optional<double> number = sheet.number(row, column)) {
        if (!sheet.plainNumber(row, column)) {
            cell.refusal = refusedNumber(sheet, row, column, header, "is not a number");
            return cell;
        }
        cell.value = *number;
    } else if (const QString text = sheet.valueText(row, column); !text.trimmed().isEmpty()) {
        const std::optional<double> number = values::writtenNumber(text);
        if (!number) {
            cell.refusal = refusedNumber(sheet, row, column, header, "is not a number");
            return cell;
        }
        cell.value = *number;
    }
    if (whole && (cell.value != std::floor(cell.value) || std::fabs(cell.value) > LargestWholeNumber))
        cell.refusal = refusedNumber(sheet, row, column, header, "is not a whole number");
    return cell;
}

std::optional<QString> keyRefusal(const wb::Sheet& sheet, int row, int column, const QString& header) {
    if (sheet.number(row, column))
        return std::nullopt;
    const QString text = sheet.valueText(row, column);
    const bool digits = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Number_DecimalDigit; });
    if (!digits || values::writtenNumber(text))
        return std::nullopt;
    return refusedNumber(sheet, row, column, header, "is not a number");
}

QString quotedCell(const wb::Sheet& sheet, int row, int column) {
    constexpr int Named = 30;
    QString text = sheet.shownText(row, column).trimmed();
    if (const std::optional<double> number = sheet.number(row, column); text.isEmpty() && number)
        text = wb::cell::numberText(*number);
    if (text.size() > Named)
        text = text.left(Named) + QChar(0x2026);
    return text;
}

std::optional<qint64> namedKey(const wb::Sheet& sheet, int row, int column) {
    if (const std::optional<double> number = sheet.number(row, column))
        return keyOfNumber(*number);
    return namedKey(sheet.valueText(row, column));
}

QString CleanCellText(const QString& text) {
    // Never a null string: an empty cell is stored as empty text, not as Null.
    // Apostrophes and "#" stay: every value is bound, and names such as O'Brien need them.
    // A U+0000 ("_x0000_" in the cell) is kept as every writer keeps it.
    return text.isNull() ? QStringLiteral("") : db::storedText(text);
}

namespace {

// Runs `store` for sheet row `row`; an AppError it throws comes out with the
// row named after its text, then `stopped`, so the box tells where the import
// stopped and what became of the rows.
void storeSheetRow(int row, const QString& stopped, const std::function<void()>& store) {
    try {
        store();
    } catch (const AppError& e) {
        throw AppError(e.number(), QStringLiteral("%1 (sheet row %2)").arg(e.description()).arg(row) + stopped);
    }
}

// A column by its header, or by its number where the layout gives it none.
QString columnName(const QStringList& headers, int column) {
    const QString header = headers.value(column - 1);
    return header.isEmpty() ? QStringLiteral("column %1").arg(column) : header;
}

}

ImportOutcome importAllOrNothing(db::Database& db, const QString& table, const std::function<ImportOutcome()>& read) {
    try {
        db::Transaction tx(db);
        schema::WordIndexBatch words(db, table);
        const ImportOutcome outcome = read();
        words.write();
        tx.commit();
        return outcome;
    } catch (const AppError& e) {
        throw AppError(e.number(), e.description() + QStringLiteral("\n\nNothing has been imported."));
    }
}

ImportOutcome importSheetRows(const wb::Sheet& sheet, double count, const QStringList& headers,
                              const std::function<std::optional<QString>(int row)>& store, const QString& stopped,
                              const std::function<void(int done)>& progress) {
    const int columns = int(headers.size());
    // Rows past the sheet's last one are all empty, and an empty row is no record.
    const int last = int(std::min(std::floor(count) + 1, double(sheet.rowCount())));
    ImportOutcome outcome;
    for (int row = 2; row <= last; ++row) {
        if (sheet.rowIsEmpty(row, columns)) {
        } else if (const int bad = sheet.errorColumn(row, columns)) {
            // An error value (a formula's #DIV/0!, a look-up's #N/A) is that row's fault, not the sheet's.
            if (sheet.isUncalculated(row, bad))
                outcome.notStored << QStringLiteral("%1 is not calculated: open and save the workbook in a spreadsheet "
                                                    "program first (sheet row %2)")
                                         .arg(columnName(headers, bad), QString::number(row));
            else
                outcome.notStored << QStringLiteral("%1 holds the error value %2 (sheet row %3)")
                                         .arg(columnName(headers, bad), sheet.cell(row, bad), QString::number(row));
        } else {
            std::optional<QString> refused;
            storeSheetRow(row, stopped, [&] { refused = store(row); });
            if (refused) {
                outcome.notStored << *refused;
            } else {
                ++outcome.stored;
                const QList<int> cut = sheet.cutColumns(row, columns);
                if (!cut.isEmpty()) {
                    QStringList names;
                    for (const int column : cut)
                        names << columnName(headers, column);
                    outcome.cutCells += int(cut.size());
                    outcome.cutRows << QStringLiteral("Sheet row %1: %2").arg(row).arg(names.join(QStringLiteral(", ")));
                }
            }
        }
        if (progress)
            progress(row - 1);
    }
    return outcome;
}

ImportOutcome importCards(db::Database& db, const wb::Sheet& sheet, const CardImportOptions& options,
                          const std::function<void(int done)>& progress) {
    return importAllOrNothing(db, QStringLiteral("Card"), [&] {
        GroupFinder groups(db, options);
        QSet<qint64> written;
        return importSheetRows(
            sheet, options.count, cardWorkbookHeaders(),
            [&](int row) { return storeRow(db, sheet, row, options, groups, written); }, {}, progress);
    });
}

QString importMinutesText(double count) {
    // count / 100 / 60 in hundredths is count / 60.
    const double hundredths = std::nearbyint(count / 60.0);
    const double minutes = hundredths / 100.0;
    return core::plainNumber(minutes == 0 ? 0.0 : minutes);   // never "-0"
}

}
