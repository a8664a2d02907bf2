/*
 * Tests that schema::createSchema builds each kind of database file with the expected tables,
 * keys, delivered rows, case-insensitive text and keyword-named columns, and that the schema
 * lookups (file names, password kinds, column lists, parts types) agree with what was actually
 * created. Each test makes a fresh file through SchemaFile, which owns a temporary folder and the
 * database created in it, then runs createSchema before querying. Other tests cover a failed
 * creation that leaves no tables. The last test upgrades a first-version main file, whose VAL()
 * indexes the standalone sqlite3 tool cannot check, to a plain AccessionValue column kept by
 * triggers.
 */
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using schema::DbFile;

namespace {

// Joined so that a mismatch prints readable names.
std::string sorted(QStringList l) {
    // Sorting without case makes the comparison independent of the order sqlite_master returns
    // rows in.
    l.sort(Qt::CaseInsensitive);
    return l.join(", ").toStdString();
}

// A fresh file of the given kind, created where the program would keep it.
class SchemaFile {
public:
    explicit SchemaFile(DbFile file) {
        // fileName may include a subfolder, as "BarDB/dbCake.mdb" does, so the folder is created
        // before the database file.
        const QString path = dir_.filePath(schema::fileName(file));
        QDir().mkpath(QFileInfo(path).absolutePath());
        db_ = db::Database::create(path);
    }
    db::Database& db() { return *db_; }

    // Returns the first column of every result row as text; a failed query records a non-fatal
    // failure naming the SQL and yields an empty list.
    QStringList rows(const QString& sql) {
        QSqlQuery q(db_->connection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Leaves out SQLite's own tables and TomevaleDbKey, so only the schema's tables are compared
    // against kFiles.
    std::string tables() {
        return sorted(rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                           "AND name <> 'TomevaleDbKey'"));
    }
    qint64 count(const QString& table) {
        // The name is quoted so keyword-named tables such as Transaction can be counted.
        return db_->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
    }

private:
    // dir_ is declared before db_, so db_ is destroyed first and the database closes before the
    // temporary folder is removed.
    QTemporaryDir dir_;
    db::DatabasePtr db_;
};

// Also walked table by table in PartsTypesMatchTheCreatedColumns, so every table listed here must
// exist in a new main file.
const QStringList kMainTables = {
    "Book", "Magazine", "Class", "CatalogueClipboard", "Card", "Group1", "Voucher", "Options", "Company",
    "Category", "Printing", "Users", "Login", "Position", "UserProfile", "Session", "Student", "FinancialYear",
    "VoucherNumbering", "Account", "AccountsGroup", "BillSundry", "Items", "ItemGroup", "Unit", "STForm",
    "PurchaseType", "SaleType", "TDSCategory", "Payee", "TDSRates", "Transaction", "Tran", "Additional", "Bardana"};

// The word indexes and the tables SQLite keeps them in.
const QStringList kWordTables = {
    "words_Book", "words_Book_config", "words_Book_data", "words_Book_idx", "words_Card", "words_Card_config",
    "words_Card_data", "words_Card_idx", "words_Voucher", "words_Voucher_config", "words_Voucher_data",
    "words_Voucher_idx"};

struct FileCase {
    DbFile file;
    QStringList tables;
};

// Each entry is the exact table set for one file kind; an extra or missing table fails
// EveryFileCreatesItsTablesCleanly.
const FileCase kFiles[] = {
    {DbFile::Main, kMainTables + kWordTables},
    {DbFile::CompanyList, {"Company", "Path", "Printing"}},
    {DbFile::Barcode, {"Cake"}},
    {DbFile::Package, {"Develop"}},
    {DbFile::Sms, {"Printing1"}},
};

}

TEST(Schema, FileNamesAndPasswords) {
    EXPECT_EQ(schema::fileName(DbFile::Main), "Vexmoor12.mdb");
    EXPECT_EQ(schema::fileName(DbFile::CompanyList), "Companies12.mdb");
    EXPECT_EQ(schema::fileName(DbFile::Barcode), "BarDB/dbCake.mdb");
    EXPECT_EQ(schema::fileName(DbFile::Package), "Package.mdb");
    EXPECT_EQ(schema::fileName(DbFile::Sms), "SMS.mdb");
    EXPECT_EQ(schema::passwordKind(DbFile::Main), schema::PasswordKind::Main);
    EXPECT_EQ(schema::passwordKind(DbFile::CompanyList), schema::PasswordKind::Main);
    EXPECT_EQ(schema::passwordKind(DbFile::Sms), schema::PasswordKind::Main);
    EXPECT_EQ(schema::passwordKind(DbFile::Barcode), schema::PasswordKind::Barcode);
    EXPECT_EQ(schema::passwordKind(DbFile::Package), schema::PasswordKind::None);
}

TEST(Schema, EveryFileCreatesItsTablesCleanly) {
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(schema::fileName(c.file).toStdString());
        SchemaFile f(c.file);
        // An ASSERT failure returns from the whole test body, so later file kinds go unchecked
        // once one throws.
        ASSERT_NO_THROW(schema::createSchema(f.db(), c.file));
        EXPECT_EQ(f.tables(), sorted(c.tables));
        // integrity_check returns the single row "ok" only when it finds no fault.
        EXPECT_EQ(f.rows("PRAGMA integrity_check"), QStringList{"ok"});
    }
}

TEST(Schema, KeysComeFirst) {
    // The null repair skips a table's first column, so that must be the key.
    struct Key { const char* table; const char* key; };
    const Key keys[] = {
        {"Book", "BookID"}, {"Magazine", "BookID"}, {"Card", "CardID"}, {"Group1", "GroupID"},
        {"Voucher", "VoucherID"}, {"Category", "CategoryID"}, {"Users", "UserID"}, {"Login", "LoginNo"},
        {"Position", "PositionID"}, {"Session", "SessionID"}, {"VoucherNumbering", "VoucherType"},
        {"Account", "AccountID"}, {"AccountsGroup", "AccountsGroupID"}, {"BillSundry", "BillSundryID"},
        {"Items", "ItemId"}, {"ItemGroup", "ItemGroupID"}, {"Unit", "UnitID"}, {"STForm", "STFormID"},
        {"PurchaseType", "PurchaseTypeID"}, {"SaleType", "SaleTypeID"}, {"TDSCategory", "TDSCategoryID"},
        {"Payee", "PayeeID"}, {"Additional", "AdditionalID"}, {"Bardana", "BardanaID"}};
    SchemaFile f(DbFile::Main);
    schema::createSchema(f.db(), DbFile::Main);
    for (const Key& k : keys) {
        SCOPED_TRACE(k.table);
        // value(0) yields an empty string for a table with no columns, so a missing table fails
        // the comparison instead of crashing.
        EXPECT_EQ(f.db().columnNames(k.table).value(0), k.key);
        // Exactly one row must have pk = 1; a composite or misplaced key lists a different column
        // or several.
        EXPECT_EQ(f.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk = 1").arg(k.table)),
                  QStringList{k.key});
    }
    // Pupils keep the copy order of the transfer screen, key third.
    EXPECT_EQ(f.db().columnNames("Student").value(2), "StudentID");

    SchemaFile list(DbFile::CompanyList);
    schema::createSchema(list.db(), DbFile::CompanyList);
    EXPECT_EQ(list.db().columnNames("Company").value(0), "CompanyID");
}

TEST(Schema, DeliveredRows) {
    SchemaFile f(DbFile::Main);
    schema::createSchema(f.db(), DbFile::Main);
    EXPECT_EQ(f.count("Options"), 1);
    // SQLite's || gives NULL if any operand is NULL, so the result "None||N" shows that OT3 holds
    // an empty string rather than NULL.
    EXPECT_EQ(f.rows("SELECT OT2 || '|' || OT3 || '|' || OT5 FROM Options"), QStringList{"None||N"});
    EXPECT_EQ(f.count("Company"), 1);
    const QStringList companyCols = {"CompanyName", "DealsIn", "Address", "Address2", "City", "Phone",
                                     "Mobile", "Email", "WebSite", "CSTNo", "ITPAN", "TINNO"};
    // join builds "CompanyName IS NULL OR DealsIn IS NULL OR … TINNO IS NULL", with the final " IS
    // NULL" appended by hand; zero means every delivered field is set.
    EXPECT_EQ(f.db().scalar("SELECT COUNT(*) FROM Company WHERE " + companyCols.join(" IS NULL OR ") + " IS NULL")
                  .toInt(),
              0);
    EXPECT_GE(f.count("Position"), 1);
    EXPECT_EQ(f.rows("SELECT VoucherType FROM VoucherNumbering"), QStringList{"RegnNo"});
    EXPECT_EQ(f.count("Users"), 0);  // the generator adds the first account
    for (const char* empty : {"Book", "Card", "Voucher", "Class", "CatalogueClipboard", "Session", "Category"})
        EXPECT_EQ(f.count(empty), 0) << empty;

    SchemaFile list(DbFile::CompanyList);
    schema::createSchema(list.db(), DbFile::CompanyList);
    EXPECT_EQ(list.count("Path"), 1);
    EXPECT_FALSE(list.db().scalar("SELECT DefaultPath FROM Path").isNull());
    EXPECT_EQ(list.count("Company"), 0);

    // Files of these kinds receive no fixed rows at all.
    for (DbFile other : {DbFile::Barcode, DbFile::Package, DbFile::Sms})
        EXPECT_TRUE(schema::fixedRowStatements(other).isEmpty());
}

TEST(Schema, NewCopyDefaultsShowItAvailableInSessionZero) {
    SchemaFile f(DbFile::Main);
    schema::createSchema(f.db(), DbFile::Main);
    f.db().execute("INSERT INTO Book (BookID, AccessionNo, Title, Status) VALUES (1, '7', 'T', 'Available')");
    // Because || turns any NULL into NULL, "0|0|0||||0|" shows that the numeric defaults are 0 and
    // the text defaults are empty strings, never NULL.
    EXPECT_EQ(f.rows("SELECT IssueID || '|' || CardID || '|' || CardNo || '|' || Name || '|' || RollNo || '|' || "
                     "IssueDate || '|' || SessionID || '|' || SessionName FROM Book"),
              QStringList{"0|0|0||||0|"});
    // Template marks stay Null so that a default-first ordering puts new templates last.
    f.db().execute("INSERT INTO Category (CategoryID, CategoryName) VALUES (1, 'Book Issue')");
    EXPECT_TRUE(f.db().scalar("SELECT ON1 FROM Category").isNull());
}

TEST(Schema, TextComparesWithoutCase) {
    SchemaFile f(DbFile::Main);
    schema::createSchema(f.db(), DbFile::Main);
    f.db().execute("INSERT INTO Book (BookID, AccessionNo, Title, OT14) VALUES (1, 'a-12', 'Alpha', 'BC-9')");
    // The bound values differ in case from the stored ones, so a match requires these columns to
    // compare without case.
    EXPECT_EQ(f.db().scalar("SELECT BookID FROM Book WHERE Title = ? AND AccessionNo = ? AND OT14 = ?",
                            {"ALPHA", "A-12", "bc-9"})
                  .toInt(),
              1);
    f.db().execute("INSERT INTO Users (UserID, UserName, Password) VALUES (1, 'admin', 'x')");
    EXPECT_EQ(f.db().scalar("SELECT UserID FROM Users WHERE UserName = 'ADMIN'").toInt(), 1);
    // The second name differs from "admin" only in case, so a case-insensitive unique key must
    // reject it with DuplicateKey.
    try {
        f.db().execute("INSERT INTO Users (UserID, UserName, Password) VALUES (2, 'Admin', 'y')");
        FAIL() << "a user name differing only in case was accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::DuplicateKey);
    }
}

TEST(Schema, KeywordNamesAreUsable) {
    SchemaFile f(DbFile::Main);
    schema::createSchema(f.db(), DbFile::Main);
    // Add, Delete, View and the like are SQL keywords; the columns must exist under exactly these
    // names and in this order.
    EXPECT_EQ(f.db().columnNames("UserProfile"),
              (QStringList{"Position", "Entry", "Add", "Modify", "Delete", "View", "Print"}));
    EXPECT_NO_THROW(f.db().execute("INSERT INTO \"Transaction\" (OT1) VALUES ('x')"));
    // Copying a keyword-named table must work when its name is quoted.
    EXPECT_NO_THROW(f.db().execute("CREATE TABLE Transaction3 AS SELECT * FROM \"Transaction\""));
    EXPECT_NO_THROW(f.db().execute("ALTER TABLE Bardana ADD COLUMN BardanaTypeID INTEGER"));
}

TEST(Schema, PathAwaitsTheStartUpUpgrade) {
    SchemaFile f(DbFile::CompanyList);
    schema::createSchema(f.db(), DbFile::CompanyList);
    EXPECT_EQ(f.db().columnNames("Path"), QStringList{"DefaultPath"});
    try {
        // scalar reports a missing column by throwing AppError, so reaching FAIL means the column
        // exists.
        f.db().scalar("SELECT BackupPath FROM Path");
        FAIL() << "BackupPath should be missing";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), err::NoSuchColumn);
    }
    // Copy B of the print table matches copy A column for column.
    SchemaFile main(DbFile::Main);
    schema::createSchema(main.db(), DbFile::Main);
    EXPECT_EQ(f.db().columnNames("Printing"), main.db().columnNames("Printing"));
    // 41 + 4 + 9 + 2 gives 56 columns in both copies.
    EXPECT_EQ(f.db().columnNames("Printing").size(), 41 + 4 + 9 + 2);
}

TEST(Schema, PartsTypesMatchTheCreatedColumns) {
    SchemaFile f(DbFile::Main);
    schema::createSchema(f.db(), DbFile::Main);
    const QStringList known = {"Text", "Memo", "Long", "Integer", "Double", "Currency", "Date", "Binary", "Boolean"};
    for (const QString& table : kMainTables) {
        SCOPED_TRACE(table.toStdString());
        const QStringList cols = f.db().columnNames(table);
        // The lookup must give the same names in the same order as the created table.
        EXPECT_EQ(schema::tableColumns(table), cols);
        for (const QString& c : cols)
            EXPECT_TRUE(known.contains(schema::partsType(table, c))) << c.toStdString();
    }

    struct Case { const char* table; const char* column; const char* type; };
    // The cases show that lookups ignore case ("book", "issueid") and return an empty type for an
    // unknown column, an unknown table, or a table of another file kind such as Develop.
    const Case cases[] = {
        {"Book", "BookID", "Long"},      {"Book", "Cost", "Double"},       {"Book", "SessionID", "Integer"},
        {"Book", "Date", "Text"},        {"Book", "IssueDate", "Text"},    {"Card", "OD1", "Date"},
        {"Card", "Remarks", "Memo"},     {"Card", "CardNo", "Long"},       {"Voucher", "Date", "Date"},
        {"Voucher", "TotalFine", "Double"}, {"Options", "OM1", "Memo"},    {"book", "issueid", "Long"},
        {"Book", "NoSuchColumn", ""},    {"NoSuchTable", "BookID", ""},    {"Develop", "Product", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(schema::partsType(c.table, c.column), c.type);
    }
    EXPECT_TRUE(schema::tableColumns("NoSuchTable").isEmpty());
    EXPECT_EQ(schema::tableColumns("card").value(0), "CardID");
}

TEST(Schema, FailedCreationLeavesTheFileEmpty) {
    SchemaFile f(DbFile::Main);
    // Arms a failure for a statement matching "VoucherNumbering" during creation.
    db::failStatementForTesting(1, "VoucherNumbering");
    EXPECT_THROW(schema::createSchema(f.db(), DbFile::Main), AppError);
    // Reset before querying, so the check below and later tests run without the injected failure.
    db::failStatementForTesting(0);
    // No tables remain, so the tables made before the failing statement were undone with it.
    EXPECT_EQ(f.tables(), "");
}

namespace {
// `sqlite3 FILE "PRAGMA integrity_check"`, as a school's IT person would run it; empty when the tool is missing.
// What Debian's sqlite3, which knows none of the program's functions, says of the file.
QString checkedByTheSqliteTool(const QString& path) {
    // Searches PATH; a missing tool is recorded as a failure rather than skipped.
    const QString tool = QStandardPaths::findExecutable("sqlite3");
    if (tool.isEmpty()) {
        ADD_FAILURE() << "no sqlite3 (scripts/deps.sh installs it)";
        return {};
    }
    QProcess p;
    p.start(tool, {path, "PRAGMA integrity_check"});
    // On a 60-second timeout the failure is recorded, and whatever output exists is still read.
    if (!p.waitForFinished(60000))
        ADD_FAILURE() << "sqlite3 did not finish";
    // stderr is included so that an error from the tool never reads as "ok".
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}
}

// A main database of the first version gains the number beside the accession
// number, equal to what VAL() reads, and loses every index built on VAL(); so
// the standard sqlite3 tool checks it, as it checks a new one.
TEST(Schema, TheSecondVersionKeepsTheAccessionValueInAPlainColumn) {
    SchemaFile f(DbFile::Main);
    schema::createSchema(f.db(), DbFile::Main);
    // Triggers are excluded; no table or index of a new file may depend on VAL().
    EXPECT_EQ(f.rows("SELECT sql FROM sqlite_master WHERE instr(sql, 'VAL(') > 0 AND type <> 'trigger'"), QStringList());
    EXPECT_EQ(checkedByTheSqliteTool(f.db().path()), "ok");

    // Back to the first version's layout.
    for (const char* sql : {"DROP TRIGGER trg_Book_AccessionValue_insert", "DROP TRIGGER trg_Book_AccessionValue_update",
                            "DROP INDEX idx_Book_SessionID_AccessionValue_Title_BookID",
                            "DROP INDEX idx_Book_AccessionValue_BookID_SessionID_Title", "ALTER TABLE Book DROP COLUMN AccessionValue",
                            "CREATE INDEX idx_Book_SessionID_VALAccessionNo_BookID ON Book (SessionID, VAL(AccessionNo), BookID)",
                            "CREATE INDEX idx_Book_VALAccessionNo_BookID ON Book (VAL(AccessionNo), BookID)"})
        f.db().execute(sql);
    // Covers padding, letters, NULL, a hex prefix, a decimal, inner and empty text, and a trailing
    // letter, so the upgrade is compared against VAL() across varied inputs.
    const QVariantList accessions = {"12", " 7 ", "R-5", QVariant(), "&H10", "3.5", "1 2", "", "0012b"};
    for (int i = 0; i < accessions.size(); ++i)
        f.db().execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (?, ?, 'T')", {i + 1, accessions[i]});
    // The rebuilt VAL() indexes make the file uncheckable by a tool that lacks that function.
    EXPECT_NE(checkedByTheSqliteTool(f.db().path()), "ok") << "the first version needs the program's VAL()";

    schema::upgradeToVersion2(f.db());
    // IS NOT treats two NULLs as equal, so a NULL accession passes only if AccessionValue is NULL
    // too.
    EXPECT_EQ(f.db().scalar("SELECT count(*) FROM Book WHERE AccessionValue IS NOT VAL(AccessionNo)").toInt(), 0);
    // Matching orders confirm that the stored values sort exactly as VAL() does.
    EXPECT_EQ(f.rows("SELECT BookID FROM Book ORDER BY AccessionValue, BookID"),
              f.rows("SELECT BookID FROM Book ORDER BY VAL(AccessionNo), BookID"));
    EXPECT_EQ(f.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND instr(sql, 'VAL(') > 0"), QStringList());
    EXPECT_EQ(f.rows("SELECT name FROM sqlite_master WHERE instr(name, 'AccessionValue') > 0 AND type = 'index' ORDER BY name"),
              (QStringList{"idx_Book_AccessionValue_BookID_SessionID_Title", "idx_Book_SessionID_AccessionValue_Title_BookID"}));
    EXPECT_EQ(checkedByTheSqliteTool(f.db().path()), "ok");

    // A writer that leaves the number out still gets it, on insert and on a changed accession number.
    f.db().execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (20, '41x', 'T')");
    f.db().execute("UPDATE Book SET AccessionNo = '99' WHERE BookID = 1");
    EXPECT_EQ(f.db().scalar("SELECT AccessionValue FROM Book WHERE BookID = 20").toDouble(), 41);
    EXPECT_EQ(f.db().scalar("SELECT AccessionValue FROM Book WHERE BookID = 1").toDouble(), 99);
    // The upgraded file is accepted as having the main schema.
    EXPECT_TRUE(schema::hasSchema(f.db(), DbFile::Main));
}
