/*
 * Replaces SQL Nulls in the program's tables with neutral values and runs a few one-off schema and
 * data additions. Whole-table passes scan once for the columns that hold Nulls. They take each
 * column's replacement from its type as the schema module knows it, or else from the declared
 * SQLite type, and update only those columns. Column-list passes update a fixed list of columns
 * with given values. The Null passes run inside a db::Transaction whose commit is reached only
 * after every update succeeded; a refused update is raised as NullRepairRefused, naming its table
 * and column.
 */
#include "utilities/NullRepair.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QSqlQuery>

namespace utilities {
namespace {

// Wraps an identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b".
// Values never go through this; they are bound as parameters.
QString quoted(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A column the program's schema does not describe (a table of an older file)
// is judged by its declared type.
QString declaredKind(db::Database& database, const QString& table, const QString& column) {
    QSqlQuery q = database.query(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"),
                                 {table, column});
    const QString type = q.next() ? q.value(0).toString().toUpper() : QString();
    if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) ||
        type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("NUM")) ||
        type.contains(QLatin1String("FLOA")))
        return QStringLiteral("Double");
    if (type.contains(QLatin1String("DATE")))
        return QStringLiteral("Date");
    return QStringLiteral("Text");
}

void fillOne(db::Database& database, const QString& table, const QString& column, const QVariant& value,
             const QString& alsoText = {}) {
    // Only Null cells change. When alsoText is given, cells equal to that text are also set, with
    // the text bound as a second parameter.
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL").arg(quoted(table), quoted(column));
    QVariantList params{value};
    if (!alsoText.isEmpty()) {
        sql += QStringLiteral(" OR %1 = ?").arg(quoted(column));
        params << alsoText;
    }
    try {
        database.execute(sql, params);
    } catch (const AppError& e) {
        throw NullRepairRefused(table, column, e);
    }
}

// The columns among `columns` that hold a Null, found in one scan of the table:
// a column without one needs no pass of its own.
QStringList columnsHoldingNulls(db::Database& database, const QString& table, const QStringList& columns) {
    // An empty list returns at once, since a SELECT with no result columns would not run. count(*)
    // minus count(column) is that column's number of Nulls: ten rows with three Nulls give 3.
    if (columns.isEmpty())
        return {};
    QStringList counts;
    for (const QString& c : columns)
        counts << QStringLiteral("count(*) - count(%1)").arg(quoted(c));
    QSqlQuery q = database.query(QStringLiteral("SELECT %1 FROM %2").arg(counts.join(QLatin1String(", ")), quoted(table)));
    QStringList holding;
    if (q.next())
        for (int i = 0; i < columns.size(); ++i)
            if (q.value(i).toLongLong() > 0)
                holding << columns[i];
    return holding;
}

// The sixteen repaired columns of PurchaseType and SaleType, in order; the four numbers get 0.
const QList<ColumnFill>& typeColumns() {
    // Built once on first use; PurchaseType and SaleType share this one list.
    static const QList<ColumnFill> fills = [] {
        const QStringList numbers{QStringLiteral("FormIssuableID"), QStringLiteral("FormReceivableID"),
                                  QStringLiteral("BillSundryID"), QStringLiteral("ON1")};
        QList<ColumnFill> f;
        for (const char* c : {"TaxationType", "InputTaxCredit", "Region", "TypeOfCentralTransaction", "IssueSTForm",
                              "FormIssuableID", "FormIssuable", "ReceiveSTForm", "FormReceivableID", "FormReceivable",
                              "TaxPercentage", "BillSundryID", "BillSundryName", "Tag", "OT1", "ON1"}) {
            const QString name = QString::fromLatin1(c);
            f << ColumnFill{name, numbers.contains(name) ? QVariant(0) : QVariant(QString(QLatin1String("")))};
        }
        return f;
    }();
    return fills;
}

QList<ColumnFill> textColumns(const QStringList& names) {
    QList<ColumnFill> f;
    for (const QString& n : names)
        f << ColumnFill{n, QString(QLatin1String(""))};
    return f;
}

// numbered("OT", 3) gives OT1, OT2 and OT3; a last below 1 gives an empty list.
QStringList numbered(const QString& prefix, int last) {
    QStringList out;
    for (int i = 1; i <= last; ++i)
        out << prefix + QString::number(i);
    return out;
}

}

// Type names are matched case-insensitively. Date gets a fixed day as text, a numeric or Boolean
// type gets 0, and anything else, unknown types included, gets empty text. So declaredKind's
// Double, Date and Text map to 0, the day and empty text.
QVariant nullReplacement(const QString& partsType) {
    static const QStringList numbers{QStringLiteral("Long"),     QStringLiteral("Integer"), QStringLiteral("Double"),
                                     QStringLiteral("Currency"), QStringLiteral("Single"),  QStringLiteral("Byte"),
                                     QStringLiteral("Decimal"),  QStringLiteral("Boolean")};
    if (partsType.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1899-12-30");
    for (const QString& n : numbers)
        if (partsType.compare(n, Qt::CaseInsensitive) == 0)
            return 0;
    return QString(QLatin1String(""));
}

void fillTableNulls(db::Database& database, const QString& table) {
    const QStringList columns = database.columnNames(table);
    db::Transaction tx(database);
    // The first column is left out of the scan, and only the columns found holding a Null are
    // updated. A refused update propagates as NullRepairRefused before the commit is reached.
    for (const QString& column : columnsHoldingNulls(database, table, columns.mid(1))) {
        QString type = schema::partsType(table, column);
        if (type.isEmpty())
            type = declaredKind(database, table, column);
        fillOne(database, table, column, nullReplacement(type));
    }
    tx.commit();
}

// Every listed column gets its update, whether or not it holds a Null, with no scan first.
void fillColumnNulls(db::Database& database, const QString& table, const QList<ColumnFill>& columns) {
    db::Transaction tx(database);
    for (const ColumnFill& c : columns)
        fillOne(database, table, c.column, c.value, c.alsoText);
    tx.commit();
}

void RemoveAccountNulls(db::Database& database) { fillTableNulls(database, QStringLiteral("Account")); }

void RemoveTransactionNulls(db::Database& database) {
    fillColumnNulls(database, QStringLiteral("Transaction"), textColumns(numbered(QStringLiteral("OT"), 10)));
}

void RemoveTranNulls(db::Database& database) {
    fillColumnNulls(database, QStringLiteral("Tran"), textColumns({QStringLiteral("ShortNarration")}));
}

void RemoveItemsNulls(db::Database& database) {
    fillColumnNulls(database, QStringLiteral("Items"),
                    textColumns(QStringList{QStringLiteral("MfdBy")} + numbered(QStringLiteral("OT"), 13)));
}

// The old passes wrote empty text into number columns of these two tables; the
// column's own type decides here, as for every other table.
void RemoveVoucherNulls(db::Database& database) { fillTableNulls(database, QStringLiteral("Voucher")); }
void RemoveAdditionalNulls(db::Database& database) { fillTableNulls(database, QStringLiteral("Additional")); }

void RepairAccountDetails(db::Database& database) {
    QList<ColumnFill> fills;
    // An address part that is just "1" was a placeholder typed to get past a required box.
    for (const char* c : {"Address", "City", "Address2", "State", "Phone", "ITPAN", "TINNO", "CSTNo"})
        fills << ColumnFill{QString::fromUtf8(c), QString(QLatin1String("")), QStringLiteral("1")};
    for (const char* c : {"DLNo1", "DLNo2", "TDSCategoryName", "PayeeName", "OT1", "OT2", "OT3"})
        fills << ColumnFill{QString::fromUtf8(c), QString(QLatin1String(""))};
    fillColumnNulls(database, QStringLiteral("Account"), fills);
}

void RemovePurchaseTypeNulls(db::Database& database) {
    fillColumnNulls(database, QStringLiteral("PurchaseType"), typeColumns());
}

void RemoveSaleTypeNulls(db::Database& database) { fillColumnNulls(database, QStringLiteral("SaleType"), typeColumns()); }

void SetOptionsOT1(db::Database& database) {
    // Only the first row the query returns is touched, and a table with no rows is left alone. A
    // Null OT1 becomes empty text, and any other value is written back as it was read.
    QSqlQuery q = database.query(QStringLiteral("SELECT rowid, \"OT1\" FROM \"Options\" LIMIT 1"));
    if (!q.next())
        return;
    const QVariant prefix = q.value(1);
    database.execute(QStringLiteral("UPDATE \"Options\" SET \"OT1\" = ? WHERE rowid = ?"),
                     {prefix.isNull() ? QVariant(QString(QLatin1String(""))) : prefix, q.value(0)});
}

// The statements are the schema's own, so that a restore knows the result as the program's.
void createTransaction3(db::Database& database) {
    // The statements run one by one, with no transaction here; an exception stops the ones after
    // it.
    for (const QString& sql : schema::transaction3Statements())
        database.execute(sql);
}

void addBardanaTypeColumns(db::Database& database) {
    // The bardana statements share one transaction, whose commit is not reached if any of them
    // throws.
    db::Transaction tx(database);
    for (const QString& sql : schema::bardanaTypeStatements())
        database.execute(sql);
    tx.commit();
}

bool addInterestAccounts(db::Database& database) {
    // Only AccountID 990 is checked. If it exists, neither account is added, and false tells the
    // caller that nothing was done.
    if (database.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Account\" WHERE \"AccountID\" = ?"), {990}).toLongLong() != 0)
        return false;
    struct Row {
        int id;
        const char* name;
        int groupId;
        const char* groupName;
    };
    const Row rows[] = {{990, "Interest Receivable A/c", 27, "Income (Indirect)"},
                        {991, "Interest Payable A/c", 25, "Expenses (Indirect/Admn.)"}};
    const QStringList columns{
        "AccountID", "AccountName", "PrintName", "AccountsGroupID", "AccountsGroupName", "PartyType", "OPBal",
        "DC", "OpBal1", "DC1", "Address", "Address2", "City", "State", "Phone", "Mobile", "Email", "CSTNo",
        "ITPAN", "TINNO", "Tag", "DLNo1", "DLNo2", "CreditLimit", "BillLimit", "BillByBill", "CreditDaysSale",
        "CreditDaysPurchase", "TDSCategoryID", "TDSCategoryName", "PayeeID", "PayeeName", "AnnualDR",
        "HalfYearlyDR", "OT1", "OT2", "OT3"};
    QStringList quotedColumns, marks;
    for (const QString& c : columns) {
        quotedColumns << quoted(c);
        marks << QStringLiteral("?");
    }
    // One placeholder is made per column, so the number of marks always matches the column list.
    const QString sql = QStringLiteral("INSERT INTO \"Account\" (%1) VALUES (%2)")
                            .arg(quotedColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const QString e(QLatin1String(""));
    db::Transaction tx(database);
    for (const Row& r : rows) {
        const QString name = QString::fromUtf8(r.name);
        // The values are positional and must stay aligned with the 37 names in columns: Tag gets
        // "Y", the party type is "N.A.", both balances are 0 with "D", and the other columns are 0
        // or empty text by type.
        database.execute(sql, {r.id, name, name, r.groupId, QString::fromUtf8(r.groupName), QStringLiteral("N.A."), 0,
                               QStringLiteral("D"), 0, QStringLiteral("D"), e, e, e, e, e, e, e, e, e, e,
                               QStringLiteral("Y"), e, e, 0, 0, 0, 0, 0, 0, e, 0, e, 0, 0, e, e, e});
    }
    tx.commit();
    return true;
}

}
