/*
 * Holds the fixed description of every delivered database file and hands it out by DbFile. Each
 * file is described by static arrays: its columns with both the original engine's type and the
 * SQLite declaration, its indexes, and the INSERT statements for the rows a new file starts with.
 * columns() copies the column arrays into vectors once, on its first call, and always returns
 * references to those same vectors. indexes() returns views straight onto the static arrays.
 * fixedRows() builds a fresh string list on each call. The array order is the definition order
 * callers see. The company list's columns are its own entries followed by the main file's Printing
 * columns, and files without indexes or fixed rows get empty results.
 */
#include "platform/db/SchemaTables.h"

#include <QByteArray>

namespace schema::detail {

namespace {

// Types of the original engine. A 16-bit Integer is repaired like text, not like
// Long, which is why the two are kept apart.
constexpr const char* kText = "Text";
// Long free text in the original engine. A column's original type and its SQLite declaration are
// chosen independently: Card.Remarks is Memo yet NOCASE text, while Options.OM1 is Memo and plain
// text.
constexpr const char* kMemo = "Memo";
// A 32-bit whole number. Every key declared kKey carries this type, and so do most plain INTEGER
// columns.
constexpr const char* kLong = "Long";
// The same column name can carry different original types in different tables, so the repair's
// choice depends on the table. SessionID is Integer in Book, Magazine, Card, Group1 and Voucher,
// but Long in Company and Student.
constexpr const char* kInt16 = "Integer";
// Paired with kReal in every entry that uses it, for example Book.Cost, Group1.FinePerDay and the
// Items prices.
constexpr const char* kDouble = "Double";
// Every Date column is declared kPlainText, so its value is stored as ISO text, which sorts in
// time order by its characters alone. Some dates, such as Book.Date and Login.Date, are typed
// kText instead and are repaired as ordinary text.
constexpr const char* kDate = "Date";
// Used only for the two pictures of the package file, which are paired with kBlob.
constexpr const char* kBinary = "Binary";

// SQLite declarations. Text that people type or look up compares without
// regard to case, as it did in the old engine; dates are ISO text.
constexpr const char* kKey = "INTEGER PRIMARY KEY";
// A text primary key that ignores ASCII case, used only by VoucherNumbering.VoucherType. Because
// of it, a row 'regnno' would clash with the fixed row 'RegnNo'.
constexpr const char* kNoCaseKey = "TEXT COLLATE NOCASE PRIMARY KEY";
// Comparisons, sorting and indexes on these columns fold only ASCII letters. So 'a' equals 'A',
// but letters outside ASCII still differ by case.
constexpr const char* kNoCase = "TEXT COLLATE NOCASE";
// Used only by Users.UserName. Uniqueness follows the NOCASE collation, so once 'Admin' is stored,
// inserting 'ADMIN' fails the constraint.
constexpr const char* kNoCaseUnique = "TEXT COLLATE NOCASE UNIQUE";
// The default applies only when an INSERT leaves the column out: it then stores '' rather than
// NULL. An explicit NULL is still stored as NULL.
constexpr const char* kNoCaseEmpty = "TEXT COLLATE NOCASE DEFAULT ''";
// Plain TEXT compares byte for byte, so 'Y' and 'y' differ. Flag columns such as the Options
// settings rely on exact values.
constexpr const char* kPlainText = "TEXT";
// Used by Book.IssueDate. Like kNoCaseEmpty, it yields '' only for an INSERT that does not name
// the column.
constexpr const char* kPlainTextEmpty = "TEXT DEFAULT ''";
// No default, so an INSERT that leaves such a column out stores NULL there.
constexpr const char* kInteger = "INTEGER";
// Used for Book's IssueID, CardID, CardNo and SessionID. A new copy inserted without them gets 0,
// which is not NULL.
constexpr const char* kIntegerZero = "INTEGER DEFAULT 0";
// REAL affinity: SQLite stores numeric-looking text given to such a column as a number. For
// example, '12.5' stored into Book.Cost reads back as 12.5.
constexpr const char* kReal = "REAL";
// BLOB affinity keeps each value exactly as it is bound, which suits the package file's picture
// bytes.
constexpr const char* kBlob = "BLOB";

// A table's key is its first column wherever the null repair walks it, since the
// repair skips the first column. Student keeps the transfer screen's copy order instead.
const ColumnDef kMainColumns[] = {
    {"Book", "BookID", kLong, kKey}, {"Book", "AccessionNo", kText, kNoCase},
    {"Book", "Title", kText, kNoCase}, {"Book", "Author", kText, kNoCase},
    {"Book", "Subject", kText, kNoCase}, {"Book", "Publisher", kText, kNoCase},
    {"Book", "Edition", kText, kNoCase}, {"Book", "Year", kText, kNoCase},
    {"Book", "Pages", kText, kNoCase}, {"Book", "Vol", kText, kNoCase},
    {"Book", "OT11", kText, kNoCase}, {"Book", "OT12", kText, kNoCase},
    {"Book", "OT13", kText, kNoCase}, {"Book", "OT14", kText, kNoCase},
    {"Book", "OT15", kText, kNoCase}, {"Book", "OT16", kText, kNoCase},
    {"Book", "OT17", kText, kNoCase}, {"Book", "OT18", kText, kNoCase},
    {"Book", "Source", kText, kNoCase}, {"Book", "BillNo", kText, kNoCase},
    {"Book", "Date", kText, kPlainText}, {"Book", "Cost", kDouble, kReal}, {"Book", "Class", kText, kNoCase},
    {"Book", "BookNo", kText, kNoCase}, {"Book", "WithdrawlNo", kText, kNoCase},
    {"Book", "Remarks", kText, kNoCase}, {"Book", "Status", kText, kNoCase},
    {"Book", "IssueID", kLong, kIntegerZero}, {"Book", "Name", kText, kNoCaseEmpty},
    {"Book", "RollNo", kText, kNoCaseEmpty}, {"Book", "CardID", kLong, kIntegerZero},
    {"Book", "CardNo", kLong, kIntegerZero}, {"Book", "IssueDate", kText, kPlainTextEmpty},
    {"Book", "SessionID", kInt16, kIntegerZero}, {"Book", "SessionName", kText, kNoCaseEmpty},
    // The numeric value of AccessionNo (as Val reads it), kept by every writer of
    // the copy, so that the lists' order has a plain index any SQLite tool can check.
    {"Book", "AccessionValue", kDouble, kReal},
    {"Magazine", "BookID", kLong, kKey}, {"Magazine", "AccessionNo", kLong, kInteger},
    {"Magazine", "Title", kText, kNoCase}, {"Magazine", "Publisher", kText, kNoCase},
    {"Magazine", "Subject", kText, kNoCase}, {"Magazine", "Edition", kText, kNoCase},
    {"Magazine", "Year", kText, kNoCase}, {"Magazine", "Pages", kText, kNoCase},
    {"Magazine", "Vol", kText, kNoCase}, {"Magazine", "OT11", kText, kNoCase},
    {"Magazine", "Source", kText, kNoCase}, {"Magazine", "BillNo", kText, kNoCase},
    {"Magazine", "Date", kText, kPlainText}, {"Magazine", "Cost", kDouble, kReal},
    {"Magazine", "OT12", kText, kNoCase}, {"Magazine", "Class", kText, kNoCase},
    {"Magazine", "BookNo", kText, kNoCase}, {"Magazine", "WithdrawlNo", kText, kNoCase},
    {"Magazine", "OT13", kText, kNoCase}, {"Magazine", "Remarks", kText, kNoCase},
    {"Magazine", "Status", kText, kNoCase}, {"Magazine", "IssueID", kLong, kInteger},
    {"Magazine", "CardID", kLong, kInteger}, {"Magazine", "CardNo", kLong, kInteger},
    {"Magazine", "Name", kText, kPlainText}, {"Magazine", "IssueDate", kText, kPlainText},
    {"Magazine", "RollNo", kLong, kInteger}, {"Magazine", "SessionID", kInt16, kInteger},
    {"Magazine", "SessionName", kText, kNoCase}, {"Magazine", "Author", kText, kNoCaseEmpty},
    {"Class", "ClassID", kLong, kInteger}, {"Class", "ClassName", kText, kNoCase},
    {"CatalogueClipboard", "ClassID", kLong, kInteger}, {"CatalogueClipboard", "ClassName", kText, kNoCase},
    {"Card", "CardID", kLong, kKey}, {"Card", "CardNo", kLong, kInteger}, {"Card", "GroupID", kLong, kInteger},
    {"Card", "GroupName", kText, kNoCase}, {"Card", "RollNo", kText, kNoCase},
    {"Card", "Name", kText, kNoCase}, {"Card", "OT11", kText, kNoCase},
    {"Card", "OT12", kText, kNoCase}, {"Card", "OT13", kText, kNoCase},
    {"Card", "OT14", kText, kNoCase}, {"Card", "Contact1", kText, kPlainText},
    {"Card", "Contact2", kText, kPlainText}, {"Card", "Remarks", kMemo, kNoCase},
    {"Card", "SessionID", kInt16, kInteger}, {"Card", "SessionName", kText, kNoCase},
    {"Card", "OT15", kText, kPlainText}, {"Card", "OD1", kDate, kPlainText},
    {"Group1", "GroupID", kLong, kKey}, {"Group1", "GroupName", kText, kNoCase},
    {"Group1", "FinePerDay", kDouble, kReal}, {"Group1", "MaxBooks", kLong, kInteger},
    {"Group1", "MaxDays", kLong, kInteger}, {"Group1", "Remarks", kText, kNoCase},
    {"Group1", "SessionID", kInt16, kInteger}, {"Group1", "SessionName", kText, kNoCase},
    {"Voucher", "VoucherID", kLong, kKey}, {"Voucher", "Date", kDate, kPlainText},
    {"Voucher", "SrNo", kLong, kInteger}, {"Voucher", "TransactionType", kText, kNoCase},
    {"Voucher", "CardID", kLong, kInteger}, {"Voucher", "CardNo", kLong, kInteger},
    {"Voucher", "AccessionNo", kText, kNoCase}, {"Voucher", "Name", kText, kNoCase},
    {"Voucher", "GroupID", kLong, kInteger}, {"Voucher", "GroupName", kText, kNoCase},
    {"Voucher", "RollNo", kText, kNoCase}, {"Voucher", "Contact1", kText, kPlainText},
    {"Voucher", "Contact2", kText, kPlainText}, {"Voucher", "Remarks", kText, kNoCase},
    {"Voucher", "BookID", kLong, kInteger}, {"Voucher", "Title", kText, kNoCase},
    {"Voucher", "Author", kText, kNoCase}, {"Voucher", "Subject", kText, kNoCase},
    {"Voucher", "Publisher", kText, kNoCase}, {"Voucher", "Edition", kText, kNoCase},
    {"Voucher", "Year", kText, kNoCase}, {"Voucher", "Pages", kText, kNoCase},
    {"Voucher", "Vol", kText, kNoCase}, {"Voucher", "SessionID", kInt16, kInteger},
    {"Voucher", "SessionName", kText, kNoCase}, {"Voucher", "ON1", kLong, kInteger},
    {"Voucher", "DaysDelayed", kLong, kInteger}, {"Voucher", "TotalFine", kDouble, kReal},
    {"Voucher", "FineReceiptNo", kText, kNoCase}, {"Voucher", "IssueID", kLong, kInteger},
    {"Voucher", "VchNo", kLong, kInteger},
    {"Options", "OT1", kText, kPlainText}, {"Options", "OT2", kText, kPlainText},
    {"Options", "OT3", kText, kPlainText}, {"Options", "OT4", kText, kPlainText},
    {"Options", "OT5", kText, kPlainText}, {"Options", "OM1", kMemo, kPlainText},
    {"Options", "OT9", kText, kPlainText}, {"Options", "OT10", kText, kPlainText},
    {"Options", "ClosingStockValuation", kText, kPlainText},
    {"Options", "AllowRestrictedEntries", kText, kPlainText},
    {"Options", "MaintainBillingDetails", kText, kPlainText},
    {"Options", "AskForBillPrinting", kText, kPlainText}, {"Options", "PrintWhat", kText, kPlainText},
    {"Options", "PrintCompanyName", kText, kPlainText}, {"Options", "MaintainAttachments", kText, kPlainText},
    {"Options", "PartyLastPrice", kText, kPlainText}, {"Options", "ItemValuationPrice", kText, kPlainText},
    {"Options", "BillFooter1", kText, kPlainText}, {"Options", "BillFooter2", kText, kPlainText},
    {"Options", "BillFooter3", kText, kPlainText}, {"Options", "BillFooter4", kText, kPlainText},
    {"Company", "CompanyName", kText, kNoCase}, {"Company", "DealsIn", kText, kNoCase},
    {"Company", "Address", kText, kNoCase}, {"Company", "Address2", kText, kNoCase},
    {"Company", "City", kText, kNoCase}, {"Company", "Phone", kText, kNoCase},
    {"Company", "Mobile", kText, kNoCase}, {"Company", "Email", kText, kNoCase},
    {"Company", "WebSite", kText, kNoCase}, {"Company", "CSTNo", kText, kNoCase},
    {"Company", "ITPAN", kText, kNoCase}, {"Company", "TINNO", kMemo, kNoCase},
    {"Company", "SessionID", kLong, kInteger}, {"Company", "SessionName", kText, kNoCase},
    {"Category", "CategoryID", kLong, kKey}, {"Category", "CategoryName", kText, kNoCase},
    {"Category", "OM1", kMemo, kPlainText}, {"Category", "ON1", kLong, kInteger},
    {"Category", "ON2", kLong, kInteger},
    {"Printing", "T1", kText, kPlainText}, {"Printing", "T2", kText, kPlainText},
    {"Printing", "T3", kText, kPlainText}, {"Printing", "T4", kText, kPlainText},
    {"Printing", "T5", kText, kPlainText}, {"Printing", "T6", kText, kPlainText},
    {"Printing", "T7", kText, kPlainText}, {"Printing", "T8", kText, kPlainText},
    {"Printing", "T9", kText, kPlainText}, {"Printing", "T10", kText, kPlainText},
    {"Printing", "T11", kText, kPlainText}, {"Printing", "T12", kText, kPlainText},
    {"Printing", "T13", kText, kPlainText}, {"Printing", "T14", kText, kPlainText},
    {"Printing", "T15", kText, kPlainText}, {"Printing", "T16", kText, kPlainText},
    {"Printing", "T17", kText, kPlainText}, {"Printing", "T18", kText, kPlainText},
    {"Printing", "T19", kText, kPlainText}, {"Printing", "T20", kText, kPlainText},
    {"Printing", "T21", kText, kPlainText}, {"Printing", "T22", kText, kPlainText},
    {"Printing", "T23", kText, kPlainText}, {"Printing", "T24", kText, kPlainText},
    {"Printing", "T25", kText, kPlainText}, {"Printing", "T26", kText, kPlainText},
    {"Printing", "T27", kText, kPlainText}, {"Printing", "T28", kText, kPlainText},
    {"Printing", "T29", kText, kPlainText}, {"Printing", "T30", kText, kPlainText},
    {"Printing", "T31", kText, kPlainText}, {"Printing", "T32", kText, kPlainText},
    {"Printing", "T33", kText, kPlainText}, {"Printing", "T34", kText, kPlainText},
    {"Printing", "T35", kText, kPlainText}, {"Printing", "T36", kText, kPlainText},
    {"Printing", "T37", kText, kPlainText}, {"Printing", "T38", kText, kPlainText},
    {"Printing", "T39", kText, kPlainText}, {"Printing", "T40", kText, kPlainText},
    {"Printing", "T41", kText, kPlainText}, {"Printing", "N1", kDouble, kReal},
    {"Printing", "N2", kDouble, kReal}, {"Printing", "N3", kDouble, kReal}, {"Printing", "N4", kDouble, kReal},
    {"Printing", "c1", kText, kPlainText}, {"Printing", "c2", kText, kPlainText},
    {"Printing", "c3", kText, kPlainText}, {"Printing", "c4", kText, kPlainText},
    {"Printing", "c5", kText, kPlainText}, {"Printing", "c6", kText, kPlainText},
    {"Printing", "c7", kText, kPlainText}, {"Printing", "C8", kText, kPlainText},
    {"Printing", "C9", kText, kPlainText}, {"Printing", "FromDate", kDate, kPlainText},
    {"Printing", "ToDate", kDate, kPlainText},
    {"Users", "UserID", kLong, kKey}, {"Users", "UserName", kText, kNoCaseUnique},
    {"Users", "UserFullName", kText, kNoCase}, {"Users", "UserPosition", kText, kNoCase},
    {"Users", "Password", kText, kPlainText},
    {"Login", "LoginNo", kLong, kKey}, {"Login", "UserID", kLong, kInteger},
    {"Login", "LoginTime", kText, kPlainText}, {"Login", "Date", kText, kPlainText},
    {"Login", "LogOut", kText, kPlainText},
    {"Position", "PositionID", kLong, kKey}, {"Position", "PositionName", kText, kNoCase},
    {"UserProfile", "Position", kText, kNoCase}, {"UserProfile", "Entry", kText, kNoCase},
    {"UserProfile", "Add", kText, kPlainText}, {"UserProfile", "Modify", kText, kPlainText},
    {"UserProfile", "Delete", kText, kPlainText}, {"UserProfile", "View", kText, kPlainText},
    {"UserProfile", "Print", kText, kPlainText},
    {"Session", "SessionID", kLong, kKey}, {"Session", "SessionName", kText, kNoCase},
    {"Session", "StartDate", kDate, kPlainText}, {"Session", "EndDate", kDate, kPlainText},
    {"Session", "Active", kText, kPlainText},
    {"Student", "FormNo", kText, kPlainText}, {"Student", "RegnNo", kText, kPlainText},
    {"Student", "StudentID", kLong, kKey}, {"Student", "FirstName", kText, kNoCase},
    {"Student", "LastName", kText, kNoCase}, {"Student", "Sex", kText, kPlainText},
    {"Student", "DOB", kText, kPlainText}, {"Student", "DOBWords", kText, kPlainText},
    {"Student", "Religion", kText, kPlainText}, {"Student", "Caste", kText, kPlainText},
    {"Student", "CategoryID", kLong, kInteger}, {"Student", "CategoryName", kText, kNoCase},
    {"Student", "Address1", kText, kPlainText}, {"Student", "City1", kText, kPlainText},
    {"Student", "State1", kText, kPlainText}, {"Student", "Phone1", kText, kPlainText},
    {"Student", "Address2", kText, kPlainText}, {"Student", "City2", kText, kPlainText},
    {"Student", "State2", kText, kPlainText}, {"Student", "Phone2", kText, kPlainText},
    {"Student", "Email", kText, kPlainText}, {"Student", "DOR", kDate, kPlainText},
    {"Student", "ClassID", kLong, kInteger}, {"Student", "ClassName", kText, kNoCase},
    {"Student", "RouteID", kLong, kInteger}, {"Student", "RouteName", kText, kPlainText},
    {"Student", "ReportC", kText, kPlainText}, {"Student", "CC", kText, kPlainText},
    {"Student", "TC", kText, kPlainText}, {"Student", "DOBCertificate", kText, kPlainText},
    {"Student", "Remarks1", kText, kPlainText}, {"Student", "FName", kText, kNoCase},
    {"Student", "FQualification", kText, kPlainText}, {"Student", "FOccupation", kText, kPlainText},
    {"Student", "FDepartment", kText, kPlainText}, {"Student", "FDesignation", kText, kPlainText},
    {"Student", "FIncome", kText, kPlainText}, {"Student", "FAddress", kText, kPlainText},
    {"Student", "fState", kText, kPlainText}, {"Student", "FPhone", kText, kPlainText},
    {"Student", "FMobile", kText, kPlainText}, {"Student", "FEmail", kText, kPlainText},
    {"Student", "MName", kText, kPlainText}, {"Student", "MQualification", kText, kPlainText},
    {"Student", "MOccupation", kText, kPlainText}, {"Student", "MDepartment", kText, kPlainText},
    {"Student", "MDesignation", kText, kPlainText}, {"Student", "MIncome", kText, kPlainText},
    {"Student", "MAddress", kText, kPlainText}, {"Student", "MState", kText, kPlainText},
    {"Student", "MPhone", kText, kPlainText}, {"Student", "MMobile", kText, kPlainText},
    {"Student", "MEmail", kText, kPlainText}, {"Student", "SName", kText, kPlainText},
    {"Student", "SAddress", kText, kPlainText}, {"Student", "SCity", kText, kPlainText},
    {"Student", "SState", kText, kPlainText}, {"Student", "SPhone", kText, kPlainText},
    {"Student", "SEmail", kText, kPlainText}, {"Student", "SWebsite", kText, kPlainText},
    {"Student", "Recognition", kText, kPlainText}, {"Student", "Remarks2", kText, kPlainText},
    {"Student", "LastExam", kText, kPlainText}, {"Student", "Year", kText, kPlainText},
    {"Student", "Status", kText, kPlainText}, {"Student", "Marks", kText, kPlainText},
    {"Student", "board", kText, kPlainText}, {"Student", "Photo", kText, kPlainText},
    {"Student", "SessionID", kLong, kInteger}, {"Student", "SessionName", kText, kNoCase},
    {"Student", "VchNo", kLong, kInteger},
    {"FinancialYear", "StartDate", kDate, kPlainText}, {"FinancialYear", "EndDate", kDate, kPlainText},
    {"VoucherNumbering", "VoucherType", kText, kNoCaseKey},
    {"VoucherNumbering", "NumberingMethod", kText, kPlainText},
    {"Account", "AccountID", kLong, kKey}, {"Account", "AccountName", kText, kNoCase},
    {"Account", "PrintName", kText, kNoCase}, {"Account", "AccountsGroupID", kLong, kInteger},
    {"Account", "AccountsGroupName", kText, kNoCase}, {"Account", "PartyType", kText, kPlainText},
    {"Account", "DC", kText, kPlainText}, {"Account", "DC1", kText, kPlainText},
    {"Account", "Tag", kText, kPlainText}, {"Account", "OPBal", kDouble, kReal},
    {"Account", "OpBal1", kDouble, kReal}, {"Account", "Address", kText, kNoCase},
    {"Account", "Address2", kText, kNoCase}, {"Account", "City", kText, kNoCase},
    {"Account", "State", kText, kNoCase}, {"Account", "Phone", kText, kNoCase},
    {"Account", "Mobile", kText, kNoCase}, {"Account", "Email", kText, kNoCase},
    {"Account", "CSTNo", kText, kPlainText}, {"Account", "ITPAN", kText, kPlainText},
    {"Account", "TINNO", kText, kPlainText}, {"Account", "DLNo1", kText, kPlainText},
    {"Account", "DLNo2", kText, kPlainText}, {"Account", "CreditLimit", kDouble, kReal},
    {"Account", "BillLimit", kDouble, kReal}, {"Account", "BillByBill", kLong, kInteger},
    {"Account", "CreditDaysSale", kLong, kInteger}, {"Account", "CreditDaysPurchase", kLong, kInteger},
    {"Account", "TDSCategoryID", kLong, kInteger}, {"Account", "TDSCategoryName", kText, kPlainText},
    {"Account", "PayeeID", kLong, kInteger}, {"Account", "PayeeName", kText, kPlainText},
    {"Account", "AnnualDR", kDouble, kReal}, {"Account", "HalfYearlyDR", kDouble, kReal},
    {"Account", "OT1", kText, kPlainText}, {"Account", "OT2", kText, kPlainText},
    {"Account", "OT3", kText, kPlainText},
    {"AccountsGroup", "AccountsGroupID", kLong, kKey}, {"AccountsGroup", "AccountsGroupName", kText, kPlainText},
    {"AccountsGroup", "PrimaryGroup", kText, kPlainText}, {"AccountsGroup", "UnderGroupID", kLong, kInteger},
    {"AccountsGroup", "UnderGroup", kText, kPlainText}, {"AccountsGroup", "Tag", kText, kPlainText},
    {"AccountsGroup", "DC", kText, kPlainText},
    {"BillSundry", "BillSundryID", kLong, kKey}, {"BillSundry", "BillSundryName", kText, kPlainText},
    {"BillSundry", "Percentage", kDouble, kReal}, {"BillSundry", "Symbol", kText, kPlainText},
    {"BillSundry", "BillSundryType", kText, kPlainText}, {"BillSundry", "IE", kText, kPlainText},
    {"BillSundry", "ApplyOn", kText, kPlainText}, {"BillSundry", "AccountID", kLong, kInteger},
    {"BillSundry", "AccountName", kText, kPlainText},
    {"Items", "ItemId", kLong, kKey}, {"Items", "ItemName", kText, kPlainText},
    {"Items", "ItemGroupID", kLong, kInteger}, {"Items", "ItemGroupName", kText, kPlainText},
    {"Items", "SalePrice", kDouble, kReal}, {"Items", "PurchasePrice", kDouble, kReal},
    {"Items", "MRP", kDouble, kReal}, {"Items", "MinimumSale", kDouble, kReal},
    {"Items", "SelfVal", kDouble, kReal}, {"Items", "UnitID", kLong, kInteger},
    {"Items", "UnitName", kText, kPlainText}, {"Items", "QtyPerCase", kDouble, kReal},
    {"Items", "OPStock", kDouble, kReal}, {"Items", "OPStockValue", kDouble, kReal},
    {"Items", "ReorderLevel", kDouble, kReal}, {"Items", "MinimumLevel", kDouble, kReal},
    {"Items", "MaximumLevel", kDouble, kReal}, {"Items", "Description", kText, kPlainText},
    {"Items", "VatSlabID", kLong, kInteger}, {"Items", "VatSlabName", kText, kPlainText},
    {"Items", "VATPercentage", kDouble, kReal}, {"Items", "MfdBy", kText, kPlainText},
    {"Items", "OT1", kText, kPlainText}, {"Items", "OT2", kText, kPlainText}, {"Items", "OT3", kText, kPlainText},
    {"Items", "OT4", kText, kPlainText}, {"Items", "OT5", kText, kPlainText}, {"Items", "OT6", kText, kPlainText},
    {"Items", "OT7", kText, kPlainText}, {"Items", "OT8", kText, kPlainText}, {"Items", "OT9", kText, kPlainText},
    {"Items", "OT10", kText, kPlainText}, {"Items", "OT11", kText, kPlainText},
    {"Items", "OT12", kText, kPlainText}, {"Items", "OT13", kText, kPlainText},
    {"ItemGroup", "ItemGroupID", kLong, kKey}, {"ItemGroup", "ItemGroupName", kText, kPlainText},
    {"ItemGroup", "PrimaryGroup", kText, kPlainText}, {"ItemGroup", "UnderGroupID", kLong, kInteger},
    {"ItemGroup", "UnderGroup", kText, kPlainText}, {"ItemGroup", "Tag", kText, kPlainText},
    {"Unit", "UnitID", kLong, kKey}, {"Unit", "UnitName", kText, kPlainText},
    {"STForm", "STFormID", kLong, kKey}, {"STForm", "STFormName", kText, kPlainText},
    {"STForm", "STRegType", kText, kPlainText},
    {"PurchaseType", "PurchaseTypeID", kLong, kKey}, {"PurchaseType", "PurchaseTypeName", kText, kPlainText},
    {"PurchaseType", "AccountID", kLong, kInteger}, {"PurchaseType", "AccountName", kText, kPlainText},
    {"PurchaseType", "TaxationType", kText, kPlainText}, {"PurchaseType", "InputTaxCredit", kText, kPlainText},
    {"PurchaseType", "Region", kText, kPlainText},
    {"PurchaseType", "TypeOfCentralTransaction", kText, kPlainText},
    {"PurchaseType", "IssueSTForm", kText, kPlainText}, {"PurchaseType", "FormIssuableID", kLong, kInteger},
    {"PurchaseType", "FormIssuable", kText, kPlainText}, {"PurchaseType", "ReceiveSTForm", kText, kPlainText},
    {"PurchaseType", "FormReceivableID", kLong, kInteger}, {"PurchaseType", "FormReceivable", kText, kPlainText},
    {"PurchaseType", "TaxPercentage", kText, kPlainText}, {"PurchaseType", "BillSundryID", kLong, kInteger},
    {"PurchaseType", "BillSundryName", kText, kPlainText}, {"PurchaseType", "Tag", kText, kPlainText},
    {"PurchaseType", "OT1", kText, kPlainText}, {"PurchaseType", "ON1", kLong, kInteger},
    {"SaleType", "SaleTypeID", kLong, kKey}, {"SaleType", "SaleTypeName", kText, kPlainText},
    {"SaleType", "AccountID", kLong, kInteger}, {"SaleType", "AccountName", kText, kPlainText},
    {"SaleType", "TaxationType", kText, kPlainText}, {"SaleType", "InputTaxCredit", kText, kPlainText},
    {"SaleType", "Region", kText, kPlainText}, {"SaleType", "TypeOfCentralTransaction", kText, kPlainText},
    {"SaleType", "IssueSTForm", kText, kPlainText}, {"SaleType", "FormIssuableID", kLong, kInteger},
    {"SaleType", "FormIssuable", kText, kPlainText}, {"SaleType", "ReceiveSTForm", kText, kPlainText},
    {"SaleType", "FormReceivableID", kLong, kInteger}, {"SaleType", "FormReceivable", kText, kPlainText},
    {"SaleType", "TaxPercentage", kText, kPlainText}, {"SaleType", "BillSundryID", kLong, kInteger},
    {"SaleType", "BillSundryName", kText, kPlainText}, {"SaleType", "Tag", kText, kPlainText},
    {"SaleType", "OT1", kText, kPlainText}, {"SaleType", "ON1", kLong, kInteger},
    {"TDSCategory", "TDSCategoryID", kLong, kKey}, {"TDSCategory", "TDSCategoryName", kText, kPlainText},
    {"TDSCategory", "Section", kText, kPlainText}, {"TDSCategory", "Code", kText, kPlainText},
    {"Payee", "PayeeID", kLong, kKey}, {"Payee", "PayeeName", kText, kPlainText},
    {"TDSRates", "TDSCategoryID", kLong, kInteger}, {"TDSRates", "TDSCategoryName", kText, kPlainText},
    {"TDSRates", "PayeeID", kLong, kInteger}, {"TDSRates", "PayeeName", kText, kPlainText},
    {"TDSRates", "ThresholdLimit", kDouble, kReal}, {"TDSRates", "TDSPercentage", kDouble, kReal},
    {"TDSRates", "SurchargePercentage", kDouble, kReal}, {"TDSRates", "EduCessPercentage", kDouble, kReal},
    {"TDSRates", "SheCessPercentage", kDouble, kReal},
    {"Transaction", "OT1", kText, kPlainText}, {"Transaction", "OT2", kText, kPlainText},
    {"Transaction", "OT3", kText, kPlainText}, {"Transaction", "OT4", kText, kPlainText},
    {"Transaction", "OT5", kText, kPlainText}, {"Transaction", "OT6", kText, kPlainText},
    {"Transaction", "OT7", kText, kPlainText}, {"Transaction", "OT8", kText, kPlainText},
    {"Transaction", "OT9", kText, kPlainText}, {"Transaction", "OT10", kText, kPlainText},
    {"Tran", "ShortNarration", kText, kPlainText},
    // Only the leading key of these two is known; the rest of their layout is not ours to guess.
    {"Additional", "AdditionalID", kLong, kKey},
    {"Bardana", "BardanaID", kLong, kKey},
};

// Path starts with DefaultPath alone: the start-up upgrade probes for BackupPath
// and adds it together with the spare columns.
const ColumnDef kCompanyListColumns[] = {
    {"Company", "CompanyID", kLong, kKey}, {"Company", "CompanyName", kText, kNoCase},
    {"Company", "DealsIn", kText, kPlainText}, {"Company", "Address", kText, kPlainText},
    {"Company", "Address2", kText, kPlainText}, {"Company", "City", kText, kPlainText},
    {"Company", "Phone", kText, kPlainText}, {"Company", "Mobile", kText, kPlainText},
    {"Company", "Email", kText, kPlainText}, {"Company", "WebSite", kText, kPlainText},
    {"Company", "CSTNo", kText, kPlainText}, {"Company", "ITPAN", kText, kPlainText},
    {"Company", "TINNO", kMemo, kPlainText}, {"Company", "Path", kText, kPlainText},
    {"Company", "StartDate", kDate, kPlainText}, {"Company", "EndDate", kDate, kPlainText},
    {"Path", "DefaultPath", kText, kPlainText},
};

// The barcode file's single table. Every column is plain TEXT, and CakeID is not declared a key,
// so nothing in the layout stops two rows sharing one CakeID. indexes() and fixedRows() give this
// file nothing, so a new file holds the empty table alone.
const ColumnDef kBarcodeColumns[] = {
    {"Cake", "CakeID", kText, kPlainText}, {"Cake", "CakeName", kText, kPlainText},
    {"Cake", "Filename", kText, kPlainText}, {"Cake", "OT1", kText, kPlainText},
    {"Cake", "OT2", kText, kPlainText}, {"Cake", "OT3", kText, kPlainText}, {"Cake", "OT4", kText, kPlainText},
    {"Cake", "OT5", kText, kPlainText}, {"Cake", "OT6", kText, kPlainText}, {"Cake", "OT7", kText, kPlainText},
    {"Cake", "OT8", kText, kPlainText}, {"Cake", "OT9", kText, kPlainText}, {"Cake", "OT10", kText, kPlainText},
    {"Cake", "OT11", kText, kPlainText}, {"Cake", "OT12", kText, kPlainText}, {"Cake", "OT13", kText, kPlainText},
    {"Cake", "OT14", kText, kPlainText}, {"Cake", "OT15", kText, kPlainText}, {"Cake", "OT16", kText, kPlainText},
    {"Cake", "OT17", kText, kPlainText}, {"Cake", "OT18", kText, kPlainText}, {"Cake", "OT19", kText, kPlainText},
    {"Cake", "OT20", kText, kPlainText},
};

// The package file's single table: four text fields and two pictures stored as BLOBs. The file
// gets no indexes and no fixed rows.
const ColumnDef kPackageColumns[] = {
    {"Develop", "Product", kText, kPlainText}, {"Develop", "Company", kText, kPlainText},
    {"Develop", "OT1", kText, kPlainText}, {"Develop", "OT2", kText, kPlainText},
    {"Develop", "MainPicture", kBinary, kBlob}, {"Develop", "SplashPicture", kBinary, kBlob},
};

// The SMS file's single log table. Its column names keep their mixed case exactly as listed, so
// statements elsewhere must spell them the same way.
const ColumnDef kSmsColumns[] = {
    // The log's names really are in mixed case; FromDate and ToDate hold the date and the time of day.
    {"Printing1", "m1", kMemo, kPlainText}, {"Printing1", "M2", kMemo, kPlainText},
    {"Printing1", "m3", kText, kPlainText}, {"Printing1", "M4", kMemo, kPlainText},
    {"Printing1", "FromDate", kDate, kPlainText}, {"Printing1", "ToDate", kDate, kPlainText},
};

// Each entry gives a table, a comma-separated list of its columns in index order (leading column
// first), and either nullptr or a condition. Only the pending-loans entry on Book has a condition,
// and it covers only the rows that meet it. Every column named must be among that table's columns
// in kMainColumns. A lookup can use a multi-column entry only from its leading column onward:
// "SessionID,AccessionNo" serves a search by session, or by session and accession, but not by
// accession alone, which is why AccessionNo also has an entry of its own.
const IndexDef kMainIndexes[] = {
    {"Book", "AccessionNo", nullptr},
    {"Book", "OT14", nullptr},
    {"Book", "IssueID", nullptr},
    {"Book", "CardID", nullptr},
    {"Book", "SessionID,AccessionNo", nullptr},
    // The finder's and the book list's order, and the largest accession number a new copy follows.
    {"Book", "SessionID,AccessionValue,Title,BookID", nullptr},
    // The book screen's list in accession order (and the largest accession
    // number): its walk tells a copy of another session or title by the entry
    // alone and reads only the rows it lists.
    {"Book", "AccessionValue,BookID,SessionID,Title", nullptr},
    {"Book", "Title", nullptr},
    // The books list's count and total cost of a title's start, read from the index alone.
    {"Book", "Title,Cost,SessionID", nullptr},
    {"Book", "Author", nullptr},
    // The pending list and "pending only" filter read just the copies out on loan.
    {"Book", "AccessionNo,Title", "\"Status\" <> 'Available'"},
    // Type-ahead suggestions and the list search read these columns by prefix.
    {"Book", "Subject", nullptr},
    {"Book", "Publisher", nullptr},
    {"Book", "Edition", nullptr},
    {"Book", "OT11", nullptr},
    {"Book", "OT12", nullptr},
    {"Book", "OT13", nullptr},
    {"Book", "OT15", nullptr},
    {"Book", "OT16", nullptr},
    {"Book", "OT17", nullptr},
    {"Book", "Source", nullptr},
    {"Book", "Remarks", nullptr},
    {"Magazine", "AccessionNo", nullptr},
    {"Magazine", "Title", nullptr},
    {"Magazine", "Publisher", nullptr},
    {"Magazine", "Subject", nullptr},
    {"Magazine", "Edition", nullptr},
    {"Magazine", "Source", nullptr},
    {"Magazine", "Remarks", nullptr},
    {"Magazine", "SessionID", nullptr},
    {"Class", "ClassID", nullptr},
    {"Class", "ClassName", nullptr},
    {"Card", "CardNo", nullptr},
    {"Card", "Name", nullptr},
    {"Card", "SessionID", nullptr},
    {"Card", "GroupID", nullptr},
    {"Card", "OD1", nullptr},
    // The card list's first order, and the member search's boxes.
    {"Card", "SessionID,CardNo", nullptr},
    {"Card", "RollNo", nullptr},
    {"Card", "GroupName", nullptr},
    {"Card", "OT11", nullptr},
    {"Card", "OT13", nullptr},
    {"Group1", "GroupName", nullptr},
    {"Voucher", "SessionID,TransactionType,Date", nullptr},
    // The registers' search boxes: a typed start of a name or an accession
    // number is one range of the session's vouchers of a kind, its dates told
    // by the entry alone.
    {"Voucher", "SessionID,TransactionType,Name,Date", nullptr},
    {"Voucher", "SessionID,TransactionType,AccessionNo,Date", nullptr},
    // A session's first and last voucher date, each one seek.
    {"Voucher", "SessionID,Date", nullptr},
    {"Voucher", "TransactionType,Date,VchNo,VoucherID", nullptr},
    {"Voucher", "CardID,TransactionType,Date", nullptr},
    {"Voucher", "BookID", nullptr},
    {"Voucher", "IssueID", nullptr},
    {"Voucher", "TransactionType,SrNo", nullptr},
    // Voucher navigation's order: First, Previous, Next and Last are one step on it.
    {"Voucher", "TransactionType,Date,SrNo,VoucherID", nullptr},
    {"Category", "CategoryName,ON1", nullptr},
    {"Users", "UserPosition", nullptr},
    {"Login", "UserID", nullptr},
    {"Position", "PositionName", nullptr},
    {"UserProfile", "Position,Entry", nullptr},
    {"Session", "SessionName", nullptr},
    {"Student", "ClassID,SessionID", nullptr},
    {"Student", "DOR,StudentID", nullptr},
    {"Student", "FirstName", nullptr},
};

// The company list's only index, on the company name. Under the NOCASE declaration of that column
// it orders and finds names regardless of ASCII case.
const IndexDef kCompanyListIndexes[] = {
    {"Company", "CompanyName", nullptr},
};

// Rows every screen expects to find; the first user account is added by the
// generator because its password is hashed.
const char* const kMainRows[] = {
    // The font column stays '' rather than "N": a stored "N" would be taken for a font name.
    "INSERT INTO \"Options\" (\"OT1\", \"OT2\", \"OT3\", \"OT4\", \"OT5\", \"OM1\", \"OT9\", \"OT10\") "
    "VALUES ('', 'None', '', '', 'N', '', '', '')",
    // Never Null: the library-information screen stops at a Null field.
    "INSERT INTO \"Company\" (\"CompanyName\", \"DealsIn\", \"Address\", \"Address2\", \"City\", \"Phone\", "
    "\"Mobile\", \"Email\", \"WebSite\", \"CSTNo\", \"ITPAN\", \"TINNO\", \"SessionID\", \"SessionName\") "
    "VALUES ('', '', '', '', '', '', '', '', '', '', '', '', 0, '')",
    // Without a position, nobody but the super user could add an account.
    "INSERT INTO \"Position\" (\"PositionID\", \"PositionName\") VALUES (1, 'Librarian')",
    "INSERT INTO \"VoucherNumbering\" (\"VoucherType\", \"NumberingMethod\") VALUES ('RegnNo', 'Automatic')",
};

// This is the only fixed row of the company list. Its Company table, and the Printing copy added
// by companyListColumns(), start out empty.
const char* const kCompanyListRows[] = {
    // The data path screen cannot load without a first row holding a value.
    "INSERT INTO \"Path\" (\"DefaultPath\") VALUES ('')",
};

// Copies a whole column array into a vector in the same order. N is deduced from the array, so
// adding or removing entries needs no count kept anywhere.
template <std::size_t N>
std::vector<ColumnDef> vec(const ColumnDef (&a)[N]) {
    // The copy happens once per array, because columns() keeps the result in a function-local
    // static.
    return {std::begin(a), std::end(a)};
}

// Builds the company list's layout. Its own 17 entries come first, then each Printing entry of the
// main layout. Printing has 56 entries (T1 to T41, N1 to N4, c1 to C9, FromDate, ToDate), giving
// 73 in all.
std::vector<ColumnDef> companyListColumns() {
    // The company list carries its own copy of the print table, for the report files.
    std::vector<ColumnDef> all = vec(kCompanyListColumns);
    // Walks the main array in order, so the Printing columns keep their main-file order after
    // DefaultPath. A change to the main Printing entries changes the company list's copy too.
    for (const ColumnDef& c : kMainColumns)
        if (qstrcmp(c.table, "Printing") == 0)
            all.push_back(c);
    // qstrcmp matches the table name exactly and with case, so only "Printing" entries are taken.
    // The SMS file's "Printing1" lives in another array and is never seen here.
    return all;
}

// Turns a fixed-row array into the statements callers run, each one a complete INSERT. An empty
// span gives an empty list.
QStringList toList(std::span<const char* const> rows) {
    // A new list is built on every call, so callers may change what they receive without touching
    // the arrays.
    QStringList out;
    // Each literal is read as UTF-8. The rows shown are plain ASCII, so their text is unchanged.
    for (const char* r : rows)
        out << QString::fromUtf8(r);
    // For the main file this holds four statements, in array order: Options, Company, Position and
    // VoucherNumbering.
    return out;
}

}

// Returns the column list of `file` in definition order. The reference stays valid for the whole
// run, because it points at a function-local static.
const std::vector<ColumnDef>& columns(DbFile file) {
    // All five vectors are declared before the switch, so the first call builds every one of them,
    // whichever file it asks for. Later calls only pick one. C++ makes that first build happen
    // once even when threads call at the same moment.
    static const std::vector<ColumnDef> main = vec(kMainColumns);
    // Runs companyListColumns() once, so the appended Printing copy is fixed from the first call
    // on.
    static const std::vector<ColumnDef> companyList = companyListColumns();
    static const std::vector<ColumnDef> barcode = vec(kBarcodeColumns);
    static const std::vector<ColumnDef> package = vec(kPackageColumns);
    static const std::vector<ColumnDef> sms = vec(kSmsColumns);
    // Each of the five enum values has its own case, so a known file never falls through to the
    // line after the switch.
    switch (file) {
    case DbFile::Main: return main;
    case DbFile::CompanyList: return companyList;
    case DbFile::Barcode: return barcode;
    case DbFile::Package: return package;
    case DbFile::Sms: return sms;
    }
    // Reached only by a value outside the five DbFile members, which then gets the main layout.
    return main;
}

// Returns a view straight onto the static index arrays, with no copy. It stays valid for the whole
// run.
std::span<const IndexDef> indexes(DbFile file) {
    switch (file) {
    // The span takes its length from the array, so entries added to kMainIndexes are included
    // without further changes.
    case DbFile::Main: return kMainIndexes;
    case DbFile::CompanyList: return kCompanyListIndexes;
    // The barcode, package and SMS files have no indexes. Any value outside the enum also lands
    // here and gets an empty span.
    default: return {};
    }
}

// Returns the INSERT statements for the rows a new file of `file` starts with, converted afresh on
// each call.
QStringList fixedRows(DbFile file) {
    switch (file) {
    // These rows need their tables to exist, so they can run only after the main file's tables are
    // made.
    case DbFile::Main: return toList(kMainRows);
    case DbFile::CompanyList: return toList(kCompanyListRows);
    // The barcode, package and SMS files start with their tables empty.
    default: return {};
    }
}

}
