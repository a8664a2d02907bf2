#include "printing/PrintTableWriter.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WorkProgress.h"
#include "printing/PrintHandOff.h"
#include "printing/ReportFileWindow.h"

#include <QSet>
#include <QSqlRecord>

#include <cmath>
#include <optional>

namespace printing {
namespace {

const QStringList& headerColumns() {
    static const QStringList columns = {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"),
                                        QStringLiteral("c4"), QStringLiteral("c5"), QStringLiteral("c6"),
                                        QStringLiteral("c7"), QStringLiteral("C8"), QStringLiteral("C9")};
    return columns;
}
const QStringList& companyColumns() {
    static const QStringList columns = {QStringLiteral("CompanyName"), QStringLiteral("Address"),
                                        QStringLiteral("Address2"), QStringLiteral("City"),
                                        QStringLiteral("Phone"), QStringLiteral("Mobile"),
                                        QStringLiteral("Email"), QStringLiteral("TINNO"),
                                        QStringLiteral("CSTNo")};
    return columns;
}

// The writer's own columns, by lower-cased name, in their table spelling.
const QHash<QString, QString>& ownColumns() {
    static const QHash<QString, QString> columns = [] {
        QHash<QString, QString> c;
        for (int i = 1; i <= 41; ++i)
            c.insert(QStringLiteral("t%1").arg(i), QStringLiteral("T%1").arg(i));
        for (int i = 1; i <= 4; ++i)
            c.insert(QStringLiteral("n%1").arg(i), QStringLiteral("N%1").arg(i));
        c.insert(QStringLiteral("fromdate"), QStringLiteral("FromDate"));
        c.insert(QStringLiteral("todate"), QStringLiteral("ToDate"));
        return c;
    }();
    return columns;
}

QVariantList companyHeader() {
    const QSqlRecord fields = [] {
        QSqlQuery query = core::mainDb().query(QStringLiteral("Select * From Company"));
        if (!query.next())
            throw err::noCurrentRecord();
        return query.record();
    }();
    QVariantList header;
    for (const QString& column : companyColumns()) {
        const int i = fields.indexOf(column);
        header << (i >= 0 ? fields.value(i) : QVariant());
    }
    return header;
}

db::Database& copyDatabase(PrintCopy copy) {
    if (copy == PrintCopy::A)
        return core::mainDb();
    core::OpenCompanyList();
    return core::companyListDb();
}

}  // namespace

const QStringList& printingColumns() {
    static const QStringList columns = [] {
        QStringList c;
        for (int i = 1; i <= 41; ++i)
            c << QStringLiteral("T%1").arg(i);
        for (int i = 1; i <= 4; ++i)
            c << QStringLiteral("N%1").arg(i);
        c << headerColumns() << QStringLiteral("FromDate") << QStringLiteral("ToDate");
        return c;
    }();
    return columns;
}

PrintRow& PrintRow::set(const QString& column, const QVariant& value) {
    // Most names come spelled as the table spells them: those are taken as
    // they are, without a lower-cased copy of each (a print sets thousands).
    static const QSet<QString> spelled = [] {
        const QList<QString> names = ownColumns().values();
        return QSet<QString>(names.begin(), names.end());
    }();
    if (spelled.contains(column)) {
        values_.insert(column, value);
        return *this;
    }
    const auto it = ownColumns().constFind(column.toLower());
    if (it == ownColumns().constEnd())
        throw AppError(err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    values_.insert(*it, value);
    return *this;
}

PrintRow& PrintRow::emptyHeader() {
    blank_ = true;
    return *this;
}

PrintRow& PrintTableWriter::addRow() {
    rows_.append(PrintRow{});
    return rows_.last();
}

namespace {

bool isWhole(const QVariant& value) {
    switch (value.typeId()) {
    // Not an unsigned 64-bit number: past 2^63 it is no qint64.
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// What the table gives back for a value (as bound) in a column: Null (as the
// driver reads it) for none; text as it went into a text column (T1-T41, the
// header's c1-C9), a whole number there as its digits; a number in a number
// column (N1-N4) as a real. Nothing when the table would store the value
// otherwise or another way (the dates' columns take text as numbers where
// they can): such a print is read back.
std::optional<QVariant> asStored(const QString& column, const QVariant& value) {
    const bool isNull = !value.isValid() || value.isNull() ||
                        (value.typeId() == QMetaType::QString && value.toString().isNull());
    if (isNull)
        return QVariant(QMetaType::fromType<QString>());
    const QChar first = column.at(0).toLower();
    if (first == QLatin1Char('n')) {
        // A real holds every whole number below 2^53 exactly.
        constexpr qint64 Exact = qint64(1) << 53;
        if (value.typeId() == QMetaType::Double && std::isfinite(value.toDouble()))
            return QVariant(value.toDouble());
        if (isWhole(value) && value.toLongLong() > -Exact && value.toLongLong() < Exact)
            return QVariant(double(value.toLongLong()));
        return std::nullopt;
    }
    if (first != QLatin1Char('t') && first != QLatin1Char('c'))
        return std::nullopt;
    if (column.compare(QLatin1String("ToDate"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (isWhole(value))
        return QVariant(QString::number(value.toLongLong()));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!text.isValidUtf16())   // stored as UTF-8, a broken pair would come back changed
        return std::nullopt;
    return QVariant(text);
}

}  // namespace

void PrintTableWriter::write() {
    const QVariantList header = companyHeader();
    db::Database& target = copyDatabase(copy_);
    ui::WorkProgress progress;
    progress.stage(QStringLiteral("Writing the rows"), feed_ ? expected_ : rows_.size());
    db::Transaction transaction(target);
    target.execute(QStringLiteral("Delete From Printing"));
    // The rows as the viewers will read them. Values come back from the table
    // as they went in when it is known how the table stores them, so such a
    // print need not be read back; any other value has the whole print read back.
    const QStringList tableColumns = target.columnNames(QStringLiteral("Printing"));
    QHash<QString, int> place;
    for (int i = 0; i < tableColumns.size(); ++i)
        place.insert(tableColumns[i].toLower(), i);
    report::RowSource asWritten(tableColumns);
    bool allKnown = !tableColumns.isEmpty();
    qint64 written = 0;
    QStringList columns, lastColumns;
    QVariantList values;
    QString sql;
    // Each column's place in the table, for the columns of the statement at hand.
    QList<int> places;
    // A print of many rows makes one row of the table's columns after another:
    // the same list is filled again for each (a new one each time costs more
    // than the rest of the row's work).
    const QVariant none(QMetaType::fromType<QString>());
    QVariantList shown(tableColumns.size(), none);
    const auto take = [&](const PrintRow& row) {
        columns.clear();
        values.clear();
        for (auto it = row.values().begin(); it != row.values().end(); ++it) {
            columns << it.key();
            values << db::toSqlValue(it.value());
        }
        for (int i = 0; i < headerColumns().size(); ++i) {
            columns << headerColumns()[i];
            values << (row.isBlank() ? QVariant(QString(QLatin1String(""))) : header[i]);
        }
        // Rows of one print share their columns: the statement is made and prepared once.
        if (columns != lastColumns) {
            const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
            sql = QStringLiteral("INSERT INTO Printing (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks);
            lastColumns = columns;
            places.clear();
            for (const QString& column : columns)
                places << place.value(column.toLower(), -1);
        }
        target.runKept(sql, values).finish();
        progress.step(++written);
        if (!allKnown)
            return;
        for (QVariant& value : shown)
            value = none;
        for (int i = 0; i < columns.size() && allKnown; ++i) {
            const int at = places[i];
            const std::optional<QVariant> stored = at < 0 ? std::nullopt : asStored(columns[i], values[i]);
            if (stored)
                shown[at] = *stored;
            else
                allKnown = false;
        }
        if (allKnown)
            asWritten.addRow(shown);
        else
            asWritten = report::RowSource();   // read back instead: none of it is needed
    };
    if (feed_)
        feed_(take);
    else
        for (const PrintRow& row : rows_)
            take(row);
    WrittenRows kept = allKnown ? WrittenRows(target, QStringLiteral("Printing"), std::move(asWritten))
                                : WrittenRows(target, QStringLiteral("Printing"));
    transaction.commit();
    kept.keep();
}

report::RowSource readPrintTable(PrintCopy copy) {
    db::Database& source = copy == PrintCopy::A ? core::mainDb() : core::companyListDb();
    return rowsToShow(source, QStringLiteral("Printing"));
}

void RunReportFile(const QString& fileName) {
    ReportFileWindow::nextFile() = fileName;
    ui::showScreen(QString::fromLatin1(ReportFileWindow::ScreenName));
}

}
