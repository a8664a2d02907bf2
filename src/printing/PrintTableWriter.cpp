#include "printing/PrintTableWriter.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/AppError.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintHandOff.h"
#include "printing/ReportFileWindow.h"

#include <QSqlRecord>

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

void PrintTableWriter::write() {
    const QVariantList header = companyHeader();
    db::Database& target = copyDatabase(copy_);
    db::Transaction transaction(target);
    target.execute(QStringLiteral("Delete From Printing"));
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
    }
    WrittenRows written(target, QStringLiteral("Printing"));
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
