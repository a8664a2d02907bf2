/*
 * Tests PrintTableWriter, which gathers rows of named Printing columns and, on write, replaces the
 * whole Printing table of copy A (the main database) or copy B (the company-list database), adding
 * the library header from Company to each row. readPrintTable then hands those rows to a viewer.
 * The cases cover replacement and row order, header values and emptyHeader, failures that must
 * leave the earlier print in place, which column names set accepts, two desks writing to the same
 * file, and read-back rows that match the stored ones in both value and type.
 */
#include "PrintTestData.h"

#include "core/Databases.h"
#include "printing/PrintTableWriter.h"
#include "support/Errors.h"
#include "support/ProgramFolderFixture.h"
#include "support/SecondDesk.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

using printing::PrintCopy;
using printing::PrintTableWriter;

namespace {

class PrintTableTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"));
    }
    // Every row gets its title in T1 and the number 7 in N1, so T1 alone is enough to follow row
    // order.
    static void print(PrintCopy copy, const QStringList& titles) {
        PrintTableWriter writer(copy);
        for (const QString& t : titles)
            writer.addRow().set(QStringLiteral("T1"), t).set(QStringLiteral("N1"), 7);
        writer.write();
    }
    // Copy B lives in the company-list database, which has to be opened before it can be queried.
    db::Database& copyB() {
        core::OpenCompanyList();
        return core::companyListDb();
    }
    // Missing or Null values read as empty text here, so Null and empty cannot be told apart;
    // tests that need the difference call isNull themselves.
    static QStringList column(const QList<QVariantMap>& rows, const QString& name) {
        QStringList values;
        for (const auto& r : rows)
            values << r.value(name).toString();
        return values;
    }
};

}

TEST_F(PrintTableTest, EachCopyHoldsOnlyItsLastPrintInTheOrderWritten) {
    // Copy A is written once and copy B twice: only B's second print should survive, and B's
    // writes must leave A unchanged.
    print(PrintCopy::A, {QStringLiteral("Register 1"), QStringLiteral("Register 2")});
    print(PrintCopy::B, {QStringLiteral("Slip")});
    print(PrintCopy::B, {QStringLiteral("z last"), QStringLiteral("a first?"), QStringLiteral("m")});

    EXPECT_EQ(column(printRows(core::mainDb()), QStringLiteral("T1")),
              (QStringList{QStringLiteral("Register 1"), QStringLiteral("Register 2")}));
    const auto b = printRows(copyB());
    EXPECT_EQ(column(b, QStringLiteral("T1")),
              (QStringList{QStringLiteral("z last"), QStringLiteral("a first?"), QStringLiteral("m")}));
    const report::RowSource readBack = printing::readPrintTable(PrintCopy::B);
    ASSERT_EQ(readBack.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readBack.value(i, QStringLiteral("t1")), b[i].value(QStringLiteral("T1")));
    EXPECT_EQ(readBack.value(2, QStringLiteral("N1")).toDouble(), 7.0);
}

TEST_F(PrintTableTest, EveryRowCarriesTheLibraryHeaderAsStored) {
    // Passing a Null e-mail checks that a Null header value stays Null rather than becoming empty
    // text.
    setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"), QVariant());
    print(PrintCopy::B, {QStringLiteral("one"), QStringLiteral("two")});
    for (const QVariantMap& row : printRows(copyB())) {
        EXPECT_EQ(row.value(QStringLiteral("c1")).toString(), QStringLiteral("Riverside School Library"));
        // Address lands in c2, City in c4, TINNO in C8 and CSTNo in C9, from the values setLibrary
        // stores.
        EXPECT_EQ(row.value(QStringLiteral("c2")).toString(), QStringLiteral("12 Mill Road"));
        EXPECT_EQ(row.value(QStringLiteral("c4")).toString(), QStringLiteral("Ashford"));
        EXPECT_TRUE(row.value(QStringLiteral("c7")).isNull()) << "a Null e-mail stays Null";
        EXPECT_EQ(row.value(QStringLiteral("C8")).toString(), QStringLiteral("Open 9-5"));
        EXPECT_EQ(row.value(QStringLiteral("C9")).toString(), QStringLiteral("State Board"));
        EXPECT_TRUE(row.value(QStringLiteral("T2")).isNull()) << "unset columns stay Null";
    }
}

TEST_F(PrintTableTest, EmptyHeaderRowHoldsEmptyText) {
    PrintTableWriter writer(PrintCopy::B);
    writer.addRow().set(QStringLiteral("T1"), QStringLiteral("card"));
    // emptyHeader stores empty text, neither Null nor the library's values, in that row's header
    // columns only; the first row keeps the normal header.
    writer.addRow().set(QStringLiteral("T1"), QString(QLatin1String(""))).emptyHeader();
    writer.write();
    const auto rows = printRows(copyB());
    ASSERT_EQ(rows.size(), 2);
    for (const char* c : {"c1", "c7", "C8", "C9"}) {
        EXPECT_TRUE(!rows[1].value(QLatin1String(c)).isNull() && rows[1].value(QLatin1String(c)).toString().isEmpty()) << c;
    }
}

TEST_F(PrintTableTest, WithoutALibraryRowThePreviousRowsStay) {
    for (const PrintCopy copy : {PrintCopy::A, PrintCopy::B}) {
        print(copy, {QStringLiteral("kept")});
        // Emptying Company removes the source of the header, so the next write must fail with 3021
        // and leave the single "kept" row.
        core::mainDb().execute(QStringLiteral("DELETE FROM Company"));
        EXPECT_EQ(errorNumberOf([&] { print(copy, {QStringLiteral("new 1"), QStringLiteral("new 2")}); }), 3021);
        db::Database& target = copy == PrintCopy::A ? core::mainDb() : copyB();
        EXPECT_EQ(column(printRows(target), QStringLiteral("T1")), QStringList{QStringLiteral("kept")});
        // Company is empty at this point, so setLibrary's UPDATE changes nothing. The insert of
        // 'x' gives the next copy a library row again, and the delete leaves only that row.
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"));
        core::mainDb().execute(QStringLiteral("INSERT INTO Company (CompanyName) VALUES ('x')"));
        core::mainDb().execute(QStringLiteral("DELETE FROM Company WHERE CompanyName <> 'x'"));
    }
}

TEST_F(PrintTableTest, AFailedInsertKeepsThePreviousRows) {
    print(PrintCopy::B, {QStringLiteral("kept")});
    // Makes inserts into Printing fail during the next print; the single old row must survive, so
    // a failed print never leaves a partial replacement.
    db::failStatementForTesting(2, QStringLiteral("INSERT INTO Printing"));
    EXPECT_NE(errorNumberOf([&] { print(PrintCopy::B, {QStringLiteral("new 1"), QStringLiteral("new 2")}); }), 0);
    // Cleared before reading back, so the check itself can run its statements.
    db::failStatementForTesting(0);
    EXPECT_EQ(column(printRows(copyB()), QStringLiteral("T1")), QStringList{QStringLiteral("kept")});
}

TEST_F(PrintTableTest, OnlyThePrintTablesColumnsCanBeSet) {
    PrintTableWriter writer(PrintCopy::B);
    for (const char* name : {"T42", "c1", "T1; DROP TABLE Printing", "N5"})
        EXPECT_EQ(errorNumberOf([&] { writer.addRow().set(QLatin1String(name), 1); }), 3265) << name;
    // Names match regardless of case, and ToDate accepts a QDate value.
    EXPECT_EQ(errorNumberOf([&] { writer.addRow().set(QStringLiteral("t41"), 1).set(QStringLiteral("todate"), QDate(2026, 1, 2)); }), 0);
}

// Two desks print at once through the same tables: each desk's viewer reads
// back what that desk wrote, whichever desk wrote the table last.
TEST_F(PrintTableTest, EachDeskReadsBackItsOwnPrintWhileAnotherDeskPrintsToo) {
    // The other desk empties the table and writes its own single row, as a real print does.
    const QString otherPrint[] = {QStringLiteral("DELETE FROM Printing"),
                                  QStringLiteral("INSERT INTO Printing (T1, c1) VALUES ('other desk', 'Riverside School Library')")};
    for (const PrintCopy copy : {PrintCopy::A, PrintCopy::B}) {
        SCOPED_TRACE(copy == PrintCopy::A ? "A" : "B");
        // Both desks open the same database file, so they compete for the same Printing table.
        const QString path = copy == PrintCopy::A ? core::mainDb().path() : copyB().path();
        {
            // The other desk is writing its print when this one writes: this one waits, then replaces it.
            DeskHoldingWrite other(path, {otherPrint[0], otherPrint[1]}, 300);
            // This write waits until the other desk's held write ends, then replaces that desk's
            // row.
            print(copy, {QStringLiteral("this desk 1"), QStringLiteral("this desk 2")});
        }
        db::Database& target = copy == PrintCopy::A ? core::mainDb() : copyB();
        EXPECT_EQ(column(printRows(target), QStringLiteral("T1")),
                  (QStringList{QStringLiteral("this desk 1"), QStringLiteral("this desk 2")}));
        // Before this desk's viewer reads, the other desk prints again.
        SecondDesk again(path);
        // The other desk now replaces this desk's rows in the file.
        again.run(otherPrint[0]);
        again.run(otherPrint[1]);
        // Still gives this desk's two rows, header included, so the viewer shows what this desk
        // wrote rather than what the table holds now.
        const report::RowSource shown = printing::readPrintTable(copy);
        ASSERT_EQ(shown.count(), 2);
        EXPECT_EQ(shown.value(0, QStringLiteral("T1")).toString(), QStringLiteral("this desk 1"));
        EXPECT_EQ(shown.value(1, QStringLiteral("T1")).toString(), QStringLiteral("this desk 2"));
        EXPECT_EQ(shown.value(1, QStringLiteral("c1")).toString(), QStringLiteral("Riverside School Library"));
    }
}

// The rows a viewer shows are the print's rows as the table holds them, value
// for value and type for type, whether they were kept as written (text alone)
// or read back (numbers, dates, text the table would store otherwise).
TEST_F(PrintTableTest, TheRowsShownAreTheRowsAsTheTableHoldsThem) {
    // A Null e-mail makes c7 check how a Null header value comes back in both copies.
    setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"), QVariant());
    struct Case {
        const char* what;
        std::function<void(PrintTableWriter&)> fill;
    };
    // The cases cover text, numbers in text columns, numbers and dates, and a lone UTF-16
    // surrogate; the read-back form of each must equal the stored form.
    const Case cases[] = {
        {"text, empty text and no text",
         [](PrintTableWriter& w) {
             // Empty text, a null QString and a null QVariant are three separate inputs, and each
             // must come back exactly as the table stores it.
             w.addRow().set(QStringLiteral("T1"), QStringLiteral("Rahul Menon")).set(QStringLiteral("t2"), QString(QLatin1String("")))
                 .set(QStringLiteral("T3"), QString()).set(QStringLiteral("T15"), QVariant());
             // "12" is text that looks like a number; whatever type the table keeps it as must
             // also be the type read back.
             w.addRow().set(QStringLiteral("T1"), QStringLiteral("12")).emptyHeader();
         }},
        {"a number in a text column", [](PrintTableWriter& w) { w.addRow().set(QStringLiteral("T1"), 2.5).set(QStringLiteral("T2"), 12); }},
        {"numbers and dates", [](PrintTableWriter& w) {
             // A null QDate in ToDate is compared against whatever the table holds for it.
             w.addRow().set(QStringLiteral("T1"), QStringLiteral("slip")).set(QStringLiteral("N1"), 7)
                 .set(QStringLiteral("FromDate"), QDate(2026, 7, 14)).set(QStringLiteral("ToDate"), QDate());
         }},
        {"a broken pair of UTF-16", [](PrintTableWriter& w) { w.addRow().set(QStringLiteral("T1"), QString(QChar(0xd800))); }},
    };
    for (const PrintCopy copy : {PrintCopy::A, PrintCopy::B}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (copy == PrintCopy::A ? " (A)" : " (B)"));
            PrintTableWriter writer(copy);
            c.fill(writer);
            writer.write();
            db::Database& target = copy == PrintCopy::A ? core::mainDb() : copyB();
            // The direct SELECT, in rowid order, is the reference that each read-back row is
            // compared with.
            QSqlQuery stored = target.query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
            const report::RowSource shown = printing::readPrintTable(copy);
            // Columns must match in count here and then, name by name, in order.
            ASSERT_EQ(shown.columns().size(), stored.record().count());
            int row = 0;
            for (; stored.next(); ++row) {
                for (int i = 0; i < stored.record().count(); ++i) {
                    const QString name = stored.record().fieldName(i);
                    EXPECT_EQ(shown.columns()[i], name);
                    const QVariant want = stored.value(i), got = shown.value(row, name);
                    EXPECT_EQ(got.isNull(), want.isNull()) << name.toStdString();
                    // Comparing metaType catches a value that equals the stored one as text but
                    // comes back as another type.
                    EXPECT_EQ(got.metaType(), want.metaType()) << name.toStdString();
                    EXPECT_EQ(got, want) << name.toStdString();
                }
            }
            // Rows are counted only after the loop, so extra read-back rows also fail the test.
            EXPECT_EQ(shown.count(), row);
        }
    }
}
