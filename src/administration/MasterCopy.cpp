/*
 * Copies a school's master tables, such as accounts, groups, items, users and tax types, from one
 * school database into another. masterTables lists each table with the columns to carry over and
 * the columns whose values become 0.00. copyMasterTables empties each target table and refills it
 * row by row inside one transaction. CopyMasters opens both databases by file path, points the
 * company handle at the target, and reports the outcome through the error trap. It sets
 * core::CompanyPath and CompanyFolder before anything else, so they name the given folders even
 * when it returns NotSelected or Failed.
 */
#include "administration/MasterCopy.h"

#include "administration/SchoolFiles.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace administration {
namespace {

// Converts Latin-1 names into a QStringList in the same order, and that order fixes the column
// order of both the SELECT and the INSERT.
QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

// Falls back to the absolute path because canonicalFilePath returns an empty string for a file
// that does not exist; two missing files still compare equal when their absolute paths match.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

}

// The list is built on the first call and shared afterwards. Each entry holds the table name, the
// columns to copy, and the subset whose copied value is forced to 0.00. For example, Account's
// OPBal and the OPStock and OPStockValue columns of Items start at zero in the target.
const std::vector<MasterTable>& masterTables() {
    static const std::vector<MasterTable> tables = {
        {"Account",
         list({"AccountID", "AccountName", "PrintName", "Address", "Address2", "City", "State", "Phone", "CSTNo", "ITPAN",
               "TINNO", "AccountsGroupID", "AccountsGroupName", "OPBal", "DC", "Tag", "TDSCategoryID", "TDSCategoryName",
               "PayeeID", "PayeeName", "AnnualDR", "HalfYearlyDR"}),
         list({"OPBal"})},
        {"AccountsGroup", list({"AccountsGroupID", "AccountsGroupName", "PrimaryGroup", "UnderGroupID", "UnderGroup", "Tag", "DC"}), {}},
        {"BillSundry",
         list({"BillSundryID", "BillSundryName", "Percentage", "Symbol", "BillSundryType", "IE", "ApplyOn", "AccountID",
               "AccountName"}),
         {}},
        {"Options",
         list({"ClosingStockValuation", "AllowRestrictedEntries", "MaintainBillingDetails", "AskForBillPrinting", "PrintWhat",
               "PrintCompanyName", "MaintainAttachments", "PartyLastPrice", "ItemValuationPrice", "BillFooter1",
               "BillFooter2", "BillFooter3", "BillFooter4"}),
         {}},
        {"Items",
         list({"ItemId", "ItemName", "ItemGroupID", "ItemGroupName", "SalePrice", "PurchasePrice", "MRP", "MinimumSale",
               "SelfVal", "UnitID", "UnitName", "QtyPerCase", "OPStock", "OPStockValue", "ReorderLevel", "MinimumLevel",
               "MaximumLevel", "Description", "VatSlabID", "VatSlabName", "VATPercentage"}),
         list({"OPStock", "OPStockValue"})},
        {"ItemGroup", list({"ItemGroupID", "ItemGroupName", "PrimaryGroup", "UnderGroupID", "UnderGroup", "Tag"}), {}},
        {"Unit", list({"UnitID", "UnitName"}), {}},
        {"Users", list({"UserID", "UserName", "UserFullName", "UserPosition", "Password"}), {}},
        {"STForm", list({"STFormID", "STFormName", "STRegType"}), {}},
        // One row per voucher type, as the numbering-method screen keeps it.
        {"VoucherNumbering", list({"VoucherType", "NumberingMethod"}), {}},
        {"PurchaseType",
         list({"PurchaseTypeID", "PurchaseTypeName", "AccountID", "AccountName", "TaxationType", "InputTaxCredit", "Region",
               "TypeOfCentralTransaction", "IssueSTForm", "FormIssuableID", "FormIssuable", "ReceiveSTForm",
               "FormReceivableID", "FormReceivable", "TaxPercentage", "BillSundryID", "BillSundryName", "Tag"}),
         {}},
        {"SaleType",
         list({"SaleTypeID", "SaleTypeName", "AccountID", "AccountName", "TaxationType", "InputTaxCredit", "Region",
               "TypeOfCentralTransaction", "IssueSTForm", "FormIssuableID", "FormIssuable", "ReceiveSTForm",
               "FormReceivableID", "FormReceivable", "TaxPercentage", "BillSundryID", "BillSundryName", "Tag"}),
         {}},
        {"TDSCategory", list({"TDSCategoryID", "TDSCategoryName", "Section", "Code"}), {}},
        {"Payee", list({"PayeeID", "PayeeName"}), {}},
        {"TDSRates",
         list({"TDSCategoryID", "TDSCategoryName", "PayeeID", "PayeeName", "ThresholdLimit", "TDSPercentage",
               "SurchargePercentage", "EduCessPercentage", "SheCessPercentage"}),
         {}},
    };
    return tables;
}

// The commit runs only after every table has been copied; an exception from any table, such as a
// missing column or a failed insert, leaves the transaction uncommitted.
void copyMasterTables(db::Database& source, db::Database& target) {
    db::Transaction tx(target);
    for (const MasterTable& t : masterTables()) {
        const QString table = QString::fromLatin1(t.table);
        // Names come from the fixed list above, never from input; the column
        // look-up refuses (3061) a name that either table lacks.
        QStringList sourceColumns, targetColumns;
        // Source and target names are resolved separately and paired by position, so the SELECT
        // and the INSERT each use the name their own table returns.
        for (const QString& c : t.columns) {
            sourceColumns << source.column(table, c);
            targetColumns << target.column(table, c);
        }
        // Existing rows are deleted first, so the target ends up with exactly the source's rows
        // rather than a merge; a source table with no rows leaves the target table empty.
        target.execute(QStringLiteral("DELETE FROM ") + table);
        QSqlQuery rows = source.query(QStringLiteral("SELECT %1 FROM %2").arg(sourceColumns.join(QStringLiteral(", ")), table));
        // The statement has one placeholder per column; for Unit it reads "INSERT INTO Unit
        // (UnitID, UnitName) VALUES (?, ?)", with the names as resolved for the target.
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, targetColumns.join(QStringLiteral(", ")),
                                        QStringList(t.columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        while (rows.next()) {
            QVariantList values;
            // Values are taken by position to match sourceColumns; a zeroed column binds the text
            // "0.00" in place of the row's value, and the database does any conversion.
            for (int i = 0; i < t.columns.size(); ++i)
                values << (t.zeroed.contains(t.columns[i]) ? QVariant(QStringLiteral("0.00")) : rows.value(i));
            target.execute(insert, values);
        }
    }
    tx.commit();
}

// An empty source shows a message and returns before any file is opened. Otherwise the boolean
// from ui::errorTrap chooses between Copied and Failed.
CopyOutcome CopyMasters(const QString& sourceFolder, const QString& newFolder) {
    core::CompanyPath = sourceFolder;
    core::CompanyFolder = newFolder;
    if (sourceFolder.isEmpty()) {
        ui::msgBox(QStringLiteral("Source Company Not Selected"), ui::OKOnly);
        return CopyOutcome::NotSelected;
    }
    const bool copied = ui::errorTrap(
        [&] {
            const QString sourceFile = sourceFolder + QLatin1Char('/') + SchoolDatabaseName;
            const QString targetFile = newFolder + QLatin1Char('/') + SchoolDatabaseName;
            // Comparing canonical paths catches one file reached through two spellings, such as a
            // "./" segment or a symbolic link. Without this check, the copy's DELETE would empty
            // the very tables it is about to read.
            if (canonical(sourceFile) == canonical(targetFile))
                throw AppError(3045, QStringLiteral("The school to copy from is the new school itself."));
            // Both by their own path: a handle left from an earlier school is never written.
            const db::DatabasePtr source = db::Database::open(sourceFile, core::mainDatabasePassword());
            const db::DatabasePtr target = db::Database::open(targetFile, core::mainDatabasePassword());
            // The company handle is switched to the target before the copy starts, so it names the
            // new school even if the copy then fails.
            core::setHandle(core::Handle::Company, target);
            copyMasterTables(*source, *target);
        },
        ui::ErrorBox::TrailingBlank);
    return copied ? CopyOutcome::Copied : CopyOutcome::Failed;
}

}
