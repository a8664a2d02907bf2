#include "printing/PrintTableWriter.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintHandOff.h"
#include "printing/ReportFileWindow.h"

#include <QSqlRecord>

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

// What a text column of the table gives back for a value: the same text, Null
// (as the driver reads it) for none, or nothing when the table would store the
// value otherwise than it was given.
std::optional<QVariant> textAsStored(const QString& column, const QVariant& value) {
    const bool isNull = !value.isValid() || value.isNull() ||
                        (value.typeId() == QMetaType::QString && value.toString().isNull());
    if (isNull)
        return QVariant(QMetaType::fromType<QString>());
    // The text columns are T1-T41 and the header's c1-C9; the numbers and dates take values their own way.
    const QChar first = column.at(0).toLower();
    if ((first != QLatin1Char('t') && first != QLatin1Char('c')) || value.typeId() != QMetaType::QString)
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
    db::Transaction transaction(target);
    target.execute(QStringLiteral("Delete From Printing"));
    // The rows as the viewers will read them. Text comes back from the table as
    // it went in, so rows of text alone need not be read back; any other value
    // has the whole print read back.
    const QStringList tableColumns = target.columnNames(QStringLiteral("Printing"));
    QHash<QString, int> place;
    for (int i = 0; i < tableColumns.size(); ++i)
        place.insert(tableColumns[i].toLower(), i);
    report::RowSource asWritten(tableColumns);
    bool allText = !tableColumns.isEmpty();
    for (const PrintRow& row : rows_) {
        QStringList columns;
        QVariantList values;
        for (auto it = row.values().begin(); it != row.values().end(); ++it) {
            columns << it.key();
            values << db::toSqlValue(it.value());
        }
        for (int i = 0; i < headerColumns().size(); ++i) {
            columns << headerColumns()[i];
            values << (row.isBlank() ? QVariant(QString(QLatin1String(""))) : header[i]);
        }
        const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
        // Rows of one print share their columns: the statement is prepared once.
        target.runKept(QStringLiteral("INSERT INTO Printing (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks),
                       values)
            .finish();
        if (!allText)
            continue;
        QVariantList shown(tableColumns.size(), QVariant(QMetaType::fromType<QString>()));
        for (int i = 0; i < columns.size() && allText; ++i) {
            const int at = place.value(columns[i].toLower(), -1);
            const std::optional<QVariant> stored = at < 0 ? std::nullopt : textAsStored(columns[i], values[i]);
            if (stored)
                shown[at] = *stored;
            else
                allText = false;
        }
        asWritten.addRow(shown);
    }
    WrittenRows written = allText ? WrittenRows(target, QStringLiteral("Printing"), std::move(asWritten))
                                  : WrittenRows(target, QStringLiteral("Printing"));
    transaction.commit();
    written.keep();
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
