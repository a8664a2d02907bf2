/*
 * Tests exporting the Card table to a workbook and importing workbook rows back as cards and
 * groups, on a fixture that gives each test a program folder and the main database. Helpers make
 * cards and groups, dump whole tables as text for before-and-after comparison, and lay out sheets
 * whose data rows start at sheet row 2 in the 13-column layout, with column 13 as the CardID key.
 * importCards returns the count of stored rows and one message per refused row. Key parsing and
 * the import time estimate are also tested directly.
 */
#include "core/Databases.h"
#include "members/CardRecord.h"
#include "members/CardWorkbook.h"
#include "members/GroupRecord.h"
#include "platform/db/Schema.h"
#include "platform/db/WordSearch.h"
#include "platform/system/AppError.h"
#include "platform/workbook/CellText.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "support/AwkwardTexts.h"
#include "support/ProgramFolderFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace members;

namespace {

const QString Fixtures = QStringLiteral(TOMEVALE_FIXTURES);
// Today is fixed so the default validity of one year is a known day: Today + 365 is 05-03-2027.
const QDate Today(2026, 3, 5);

class CardWorkbookTest : public ProgramFolderTest {
protected:
    db::Database& db() { return core::mainDb(); }

    // Groups made here allow 2 books, unlike groups an import makes, which get 0.
    qint64 group(const QString& name) {
        Group g;
        g.groupName = name;
        g.remarks = QStringLiteral("");
        g.maxBooks = 2;
        return addGroup(db(), g);
    }
    // Every card made here has the same contact and remark, so cards differ only in the fields
    // passed in.
    qint64 card(qint64 cardNo, const QString& name, qint64 groupId, const QString& groupName, const QDate& valid = {},
                const QString& photo = QStringLiteral("")) {
        Card c;
        c.cardNo = cardNo;
        c.name = name;
        c.groupId = groupId;
        c.groupName = groupName;
        c.validUpto = valid;
        c.photoPath = photo;
        c.contact1 = QStringLiteral("0098 765");
        c.remarks = QStringLiteral("likes maps");
        return addCard(db(), c);
    }
    // Every column of a table, row by row, as text.
    QStringList table(const QString& name, const QString& key) {
        QStringList out;
        QSqlQuery q(db().connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(name, key)));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.record().fieldName(i) + "=" + (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // The first field is how many sheet rows to read; the rest stay 0, empty and Today.
    CardImportOptions options(double rows) { return {rows, 0, QStringLiteral(""), Today}; }
    // As when the person answered Yes to adding cards under Card Nos. already held.
    CardImportOptions addingHeld(double rows) { return {rows, 0, QStringLiteral(""), Today, true}; }
    // The rows an import stored, where it should refuse none.
    static int storedBy(db::Database& db, const wb::Sheet& sheet, const CardImportOptions& options) {
        const ImportOutcome outcome = importCards(db, sheet, options);
        EXPECT_TRUE(outcome.notStored.isEmpty()) << outcome.notStored.join('\n').toStdString();
        return outcome.stored;
    }

    // List row 0 goes to sheet row 2, column 1, leaving sheet row 1 for the headers.
    static wb::Sheet sheetOf(const QList<QStringList>& rows) {
        wb::Sheet sheet;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                sheet.setCell(r + 2, c + 1, rows[r][c]);
        return sheet;
    }
    // One data row: the given columns set, the rest empty.
    static QStringList row(std::initializer_list<std::pair<int, QString>> cells) {
        QStringList r(13);
        for (const auto& [column, text] : cells)
            r[column - 1] = text;
        return r;
    }
};

TEST_F(CardWorkbookTest, ExportWritesTheLayoutAndImportOfItChangesNothing) {
    const qint64 five = group("Class 5");
    const qint64 six = group("Class 6");
    card(20, "Ravi", five, "Class 5", QDate(2027, 1, 31), "photos/ravi.jpg");
    card(3, "Asha O", six, "Class 6", QDate(2026, 12, 1));
    // The card's stored group name differs from its group's current name, yet the re-import must
    // neither change it nor add a group.
    card(7, "Meera", six, "Old name of Class 6", QDate(2026, 6, 30));   // the group was renamed since
    const QStringList cardsBefore = table("Card", "CardID");
    const QStringList groupsBefore = table("Group1", "GroupID");

    const QString path = file("cards.xlsx");
    exportCards(db(), path, Today);
    const wb::Sheet sheet = wb::readActiveSheet(path);
    QStringList headers;
    for (int c = 1; c <= 14; ++c)
        headers << sheet.cell(1, c);
    // The headers match the layout, and column 14 is empty.
    EXPECT_EQ(headers, cardWorkbookHeaders() + QStringList{""});
    // One header row plus three cards.
    EXPECT_EQ(sheet.rowCount(), 4);
    // By card number; numbers stay numbers, dates are day first.
    EXPECT_EQ(sheet.cell(2, 1), "3");
    EXPECT_EQ(sheet.cell(2, 2), "Asha O");
    EXPECT_EQ(sheet.cell(2, 4), "Class 6");
    EXPECT_EQ(sheet.cell(2, 9), "0098 765");
    EXPECT_EQ(sheet.cell(2, 12), "01-12-2026");
    // Column 13 holds CardID 2, since this card was added second.
    EXPECT_EQ(sheet.cell(2, 13), "2");
    EXPECT_EQ(sheet.cell(4, 1), "20");

    // Importing the exported sheet matches each row to its card by CardID, so both tables come
    // back unchanged.
    EXPECT_EQ(storedBy(db(), sheet, options(3)), 3);
    EXPECT_EQ(table("Card", "CardID"), cardsBefore);
    EXPECT_EQ(table("Group1", "GroupID"), groupsBefore);
}

TEST_F(CardWorkbookTest, ExportGivesACardWithoutValidityOneYearFromToday) {
    card(1, "No date", group("A"), "A");
    // A raw insert gives card number 2 a NULL name and the date 1899-12-30, so it sorts onto sheet
    // row 3.
    db().execute(QStringLiteral("INSERT INTO Card (CardID, CardNo, Name, OD1) VALUES (9, 2, NULL, '1899-12-30')"));
    exportCards(db(), file("cards.xlsx"), Today);
    const wb::Sheet sheet = wb::readActiveSheet(file("cards.xlsx"));
    EXPECT_EQ(sheet.cell(2, 12), "05-03-2027");
    EXPECT_EQ(sheet.cell(3, 12), "05-03-2027");   // the old zero date
    EXPECT_EQ(sheet.cell(3, 2), "");              // Null reads as empty
}

TEST_F(CardWorkbookTest, EmptyCardTableExportsTheHeaderRowOnly) {
    exportCards(db(), file("none.xlsx"), Today);
    const wb::Sheet sheet = wb::readActiveSheet(file("none.xlsx"));
    EXPECT_EQ(sheet.rowCount(), 1);
    // Column 13's header is the CardID key.
    EXPECT_EQ(sheet.cell(1, 13), "CardID");
}

TEST_F(CardWorkbookTest, WorkbooksMadeByAnotherProgramAddCardsAndGroups) {
    // Runs the same fixture rows in both workbook formats, clearing both tables each time so that
    // keys start afresh.
    for (const char* name : {"cards.xlsx", "cards.xls"}) {
        SCOPED_TRACE(name);
        db().execute(QStringLiteral("DELETE FROM Card"));
        db().execute(QStringLiteral("DELETE FROM Group1"));
        const qint64 five = group("Class 5");
        const qint64 old = card(1, "Already here", five, "Class 5", QDate(2026, 9, 1));

        const wb::Sheet sheet = wb::readActiveSheet(Fixtures + "/" + QLatin1String(name));
        EXPECT_EQ(storedBy(db(), sheet, options(3)), 3);

        // New cards take the keys directly after the existing card, in sheet row order.
        const auto asha = findCard(db(), old + 1);
        const auto obrien = findCard(db(), old + 2);
        const auto meera = findCard(db(), old + 3);
        ASSERT_TRUE(asha && obrien && meera);
        EXPECT_EQ(asha->cardNo, 101);
        EXPECT_EQ(asha->groupId, five);
        EXPECT_EQ(asha->contact1, "9876543210");
        EXPECT_EQ(asha->validUpto, QDate(2027, 8, 15));
        EXPECT_EQ(obrien->name, "O'Brien #2");   // apostrophe and "#" kept
        EXPECT_EQ(obrien->fatherName, "Sean O'Brien");
        EXPECT_EQ(obrien->rollNo, "8");
        // A numeric remark cell is stored as its text "2.75".
        EXPECT_EQ(obrien->remarks, "2.75");
        EXPECT_EQ(obrien->validUpto, QDate(2026, 8, 15));   // "15-Aug-2026"
        EXPECT_EQ(meera->validUpto, Today.addDays(365));    // empty cell
        EXPECT_EQ(meera->groupId, five);

        const auto six = findGroup(db(), obrien->groupId);
        ASSERT_TRUE(six);
        EXPECT_EQ(six->groupName, "Class 6");
        // The group an import makes for "Class 6" gets zero limits.
        EXPECT_EQ(six->maxBooks, 0);
        EXPECT_EQ(six->maxDays, 0);
        EXPECT_EQ(six->finePerDay, 0);
        // Class 5 was matched by name, so only Class 6 was added.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Group1"), 2);
        EXPECT_EQ(findCard(db(), old)->name, "Already here");
    }
}

TEST_F(CardWorkbookTest, UpdatedCardKeepsPhotoAndValidityAndTakesTheSession) {
    const qint64 five = group("Class 5");
    const qint64 id = card(4, "Ravi", five, "Class 5", QDate(2027, 1, 31), "photos/ravi.jpg");
    db().execute(QStringLiteral("UPDATE Card SET SessionID = 3, SessionName = 'old' WHERE CardID = ?"), {id});

    CardImportOptions o = options(1);
    o.sessionId = 7;
    o.sessionName = QStringLiteral("2026-27");
    const QString key = QString::number(id);
    // The row names the existing card by CardID in column 13 and leaves column 12 empty.
    EXPECT_EQ(storedBy(db(), sheetOf({row({{1, "44"}, {2, "Ravi K"}, {4, "Class 7"}, {13, key}})}), o), 1);

    const Card c = *findCard(db(), id);
    EXPECT_EQ(c.cardNo, 44);
    EXPECT_EQ(c.name, "Ravi K");
    // Photo path and validity survive because the row gives none; the session comes from the
    // options.
    EXPECT_EQ(c.photoPath, "photos/ravi.jpg");
    EXPECT_EQ(c.validUpto, QDate(2027, 1, 31));
    EXPECT_EQ(c.sessionId, 7);
    EXPECT_EQ(c.sessionName, "2026-27");
    EXPECT_EQ(c.groupName, "Class 7");
    const auto seven = findGroup(db(), c.groupId);
    ASSERT_TRUE(seven);
    // The new group "Class 7" is made under the import's session.
    EXPECT_EQ(seven->groupName, "Class 7");
    EXPECT_EQ(seven->sessionId, 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 1);
}

TEST_F(CardWorkbookTest, RowsWithoutAKnownCardIDAddCardsUnderConsecutiveKeys) {
    const qint64 five = group("Class 5");
    const qint64 id = card(1, "First", five, "Class 5");
    // None of these rows names an existing card: an empty key, 0, text, the unknown 999, a
    // fraction, and a date row with no key.
    const wb::Sheet sheet = sheetOf({row({{2, "Empty key"}, {4, "Class 5"}}), row({{2, "Zero"}, {13, "0"}}),
                                     row({{2, "Text"}, {13, "abc"}}), row({{2, "Unknown"}, {13, "999"}}),
                                     row({{2, "Fraction"}, {13, QString::number(id) + ".5"}}),
                                     row({{2, "Dates"}, {12, "25/12/2024"}})});
    EXPECT_EQ(storedBy(db(), sheet, options(6)), 6);
    QStringList names;
    // They are stored under id+1 to id+6 in sheet row order, and 999 is not used as a key.
    for (qint64 k = id + 1; k <= id + 6; ++k)
        names << findCard(db(), k)->name;
    EXPECT_EQ(names, (QStringList{"Empty key", "Zero", "Text", "Unknown", "Fraction", "Dates"}));
    EXPECT_EQ(findCard(db(), id)->name, "First");
    // "25/12/2024" is read day first.
    EXPECT_EQ(findCard(db(), id + 6)->validUpto, QDate(2024, 12, 25));
    EXPECT_EQ(findCard(db(), id + 2)->photoPath, "");
    EXPECT_FALSE(findCard(db(), 999));
}

// Cards 1, 10 and 2 in text order moved to a fresh library: row "10" adds card
// 2, which row "2" must not overwrite; a card that was there is updated once.
TEST_F(CardWorkbookTest, AnImportKeepsEveryRowItReads) {
    // Stored in a fresh library by CardID, the three rows come out One, Ten, Two, each under its
    // own new key.
    const wb::Sheet moved = sheetOf({row({{2, "One"}, {13, "1"}}), row({{2, "Ten"}, {13, "10"}}),
                                     row({{2, "Two"}, {13, "2"}})});
    EXPECT_EQ(storedBy(db(), moved, options(3)), 3);
    const auto names = [&] {
        QStringList out;
        QSqlQuery q = db().query("SELECT Name FROM Card ORDER BY CardID");
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"One", "Ten", "Two"}));

    // With addingHeld, the first key-1 row updates card 1 and the second adds card 4. The keyless
    // row adds card 5. The row keyed 5 adds card 6 rather than overwriting the card this import
    // just added.
    const wb::Sheet edited = sheetOf({row({{2, "One edited"}, {13, "1"}}), row({{2, "One copied"}, {13, "1"}}),
                                      row({{2, "New"}}), row({{2, "Names the new"}, {13, "5"}})});
    EXPECT_EQ(storedBy(db(), edited, addingHeld(4)), 4);
    EXPECT_EQ(names(), (QStringList{"One edited", "Ten", "Two", "One copied", "New", "Names the new"}));
}

TEST_F(CardWorkbookTest, UnreadableDatesNeverTakeAnotherRowsDate) {
    // Sheet rows 2 to 5: a date, an empty cell, an impossible 31 February and another empty cell.
    const wb::Sheet sheet = sheetOf({row({{2, "Dated"}, {12, "15-Aug-2025"}}), row({{2, "Empty"}}),
                                     row({{2, "Impossible"}, {12, "31/02/2024"}}), row({{2, "Empty too"}})});
    const ImportOutcome outcome = importCards(db(), sheet, options(4));
    EXPECT_EQ(outcome.stored, 3);
    EXPECT_EQ(outcome.notStored, QStringList{"Valid Upto 31/02/2024 is not a valid date (sheet row 4)"});
    // The refused row takes no key, so the third card stored is "Empty too", and both empty rows
    // get Today + 365 rather than a neighbour's date.
    EXPECT_EQ(findCard(db(), 1)->validUpto, QDate(2025, 8, 15));
    for (qint64 k : {2, 3}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(findCard(db(), k)->validUpto, Today.addDays(365));
    }
}

// Valid Upto is read as the date boxes read a date, or as a date cell or a
// spreadsheet's day number, and only as a day the date boxes take; a row whose
// cell cannot be read is not stored (nor is its new group made) and is named
// by its sheet row and the value shown; the other rows are.
TEST_F(CardWorkbookTest, ValidUptoIsReadAsTheDateBoxesReadOneOrItsRowIsRefused) {
    enum Kind { Text, Number, DateCell, DateTimeCell };
    // Spreadsheet day number of 31-03-2028, counted from 1899-12-30; the text case "46843.75" is
    // this number plus 0.75.
    const double march31 = double(QDate(1899, 12, 30).daysTo(QDate(2028, 3, 31)));
    // Time parts and fractions are dropped, and compact digits are read year first or day first.
    // Month-first text, 29-02-2027 (2027 has no leap day), a bare 2028 and trailing junk are
    // refused.
    const struct {
        Kind kind;
        QString text;
        double number;
        QDate stored;  // none: refused
        QString named = {};  // the value the refusal names, when not the cell's text
    } cases[] = {
        {Text, "31-03-2028", 0, {2028, 3, 31}},
        {Text, "31/3/28", 0, {2028, 3, 31}},
        {Text, " 31.03.2028 ", 0, {2028, 3, 31}},
        {Text, "2028-03-31", 0, {2028, 3, 31}},
        {Text, "31 March 2028", 0, {2028, 3, 31}},
        {Text, "31 Mar 2028", 0, {2028, 3, 31}},
        {Text, "31-MAR-2028", 0, {2028, 3, 31}},
        {Text, "15-Aug-2025", 0, {2025, 8, 15}},
        {Text, "31-03-2028 10:00", 0, {2028, 3, 31}},
        {Text, "2028-03-31 10:00:00", 0, {2028, 3, 31}},
        {Text, QString::number(march31), 0, {2028, 3, 31}},
        {Number, {}, march31, {2028, 3, 31}},
        {Number, {}, march31 + 0.75, {2028, 3, 31}},
        {DateCell, {}, march31, {2028, 3, 31}},
        {DateTimeCell, {}, march31 + 0.5, {2028, 3, 31}},
        {Text, "", 0, Today.addDays(365)},
        {Text, "29-02-2027", 0, {}},
        {Text, "20280331", 0, {2028, 3, 31}},
        {Number, {}, 20280331, {2028, 3, 31}},
        {Text, "31032028", 0, {2028, 3, 31}},
        {Number, {}, 31032028, {2028, 3, 31}},
        {Text, "31 - 03 - 2028", 0, {2028, 3, 31}},
        {Text, "31.03.2028.", 0, {2028, 3, 31}},
        {Text, "31022028", 0, {}},
        {Number, {}, 2028, {}},
        {Text, "soon", 0, {}},
        {Text, "12/25/2024", 0, {}},
        {Text, "31 Marc 2028", 0, {}},
        {Text, "31-03-2028 25:00", 0, {}},
        {Text, "31-03-2028-", 0, {}},
        {Text, QString(40, '9') + "-1-2028", 0, {}},
        // Days the date boxes do not take, and day numbers no school means.
        {Text, "31-03-0028", 0, {}},
        {Text, "31-03-1800", 0, {}},
        {Number, {}, 1000000, {}},
        {Text, "TRUE", 0, {}},
        {Text, "46843.75", 0, {2028, 3, 31}},
        // A date cell naming no day the date boxes take is refused by the day
        // a spreadsheet shows for it, one naming no day at all by its number.
        {DateCell, {}, -1, {}, "29-12-1899"},
        {DateCell, {}, 0, {}, "30-12-1899"},
        {DateCell, {}, 0.5, {}, "30-12-1899"},
        {DateCell, {}, -53797, {}, "14-09-1752"},
        {DateCell, {}, 1e15, {}, "1E+15"},
        {DateCell, {}, 1e308, {}, "1E+308"},
        {DateCell, {}, 2958466, {}, "01-01-10000"},
        {DateCell, {}, 2958465, {9999, 12, 31}},
        {DateCell, {}, 1, {1900, 1, 1}},
    };
    // Group count before the import, so the end can check that only "Kept" was added.
    const int groups = count("SELECT COUNT(*) FROM Group1");
    wb::Sheet sheet;
    QStringList refused;
    int stored = 0;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        const int row = i + 2;
        sheet.setCell(row, 2, QStringLiteral("Row %1").arg(row));
        // Stored rows share the group "Kept" while each refused row names its own group, so the
        // final group count shows whether a refused row made one.
        sheet.setCell(row, 4, c.stored.isValid() ? QStringLiteral("Kept") : QStringLiteral("Refused %1").arg(row));
        switch (c.kind) {
        case Text: sheet.setCell(row, 12, c.text); break;
        case Number: sheet.setNumber(row, 12, c.number); break;
        case DateCell: sheet.setShownNumber(row, 12, c.number, wb::cell::Shows::Date, false); break;
        case DateTimeCell: sheet.setShownNumber(row, 12, c.number, wb::cell::Shows::DateTime, false); break;
        }
        if (c.stored.isValid()) {
            ++stored;
        } else {
            // The expected message names the override if one is given, otherwise the trimmed text
            // or the number's cell text. Anything over 30 characters is cut to 30 plus an
            // ellipsis, as with the 40 nines.
            const QString text = !c.named.isEmpty() ? c.named : c.kind == Text ? c.text.trimmed() : wb::cell::numberText(c.number);
            refused << QStringLiteral("Valid Upto %1 is not a valid date (sheet row %2)")
                           .arg(text.size() > 30 ? text.left(30) + QChar(0x2026) : text)
                           .arg(row);
        }
    }
    // The row count equals the number of cases, so the import reads one sheet row per case from
    // row 2 onwards.
    const ImportOutcome outcome = importCards(db(), sheet, options(std::size(cases)));
    EXPECT_EQ(outcome.stored, stored);
    EXPECT_EQ(outcome.notStored, refused);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.kind == Text ? c.text.toStdString() : std::to_string(c.number));
        // OD1 holds Valid Upto; a refused row has no card, so the scalar is an invalid value.
        const QVariant valid = db().scalar(QStringLiteral("SELECT OD1 FROM Card WHERE Name = ?"), {QStringLiteral("Row %1").arg(i + 2)});
        if (c.stored.isValid())
            EXPECT_EQ(valid.toString(), c.stored.toString(Qt::ISODate));
        else
            EXPECT_FALSE(valid.isValid()) << "refused, yet stored as " << valid.toString().toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Group1"), groups + 1) << "only the stored rows' group is made";
}

TEST_F(CardWorkbookTest, EmptyRowsAreNoCardsAndACountBeyondTheSheetEndsThere) {
    // Row 3 is empty, row 4 holds only a remark, row 5 only a cell past the layout.
    wb::Sheet sheet = sheetOf({row({{1, "12"}, {2, "Only one"}, {4, "X"}}), row({}), row({{11, "just a note"}})});
    // Column 14 lies outside the 13-column layout, so this row counts as empty.
    sheet.setCell(5, 14, QStringLiteral("beside the layout"));
    // A count of 1000 stops at the sheet's end; only sheet rows 2 and 4 become cards.
    EXPECT_EQ(storedBy(db(), sheet, options(1000)), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 2);
    // The row with one cell filled is a card as any other: number 0, the empty group.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE CardNo = 0 AND Name = '' AND Remarks = 'just a note'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Group1 WHERE GroupName = '' AND MaxBooks = 0"), 1);

    // addingHeld lets the reruns add cards under Card Nos. already held. A count of 2.5 stops
    // before sheet row 4 and stores one card, -4 stores none, and 1e300 stores two, giving 2 + 1 +
    // 0 + 2 = 5 cards.
    EXPECT_EQ(storedBy(db(), sheet, addingHeld(2.5)), 1);
    EXPECT_EQ(storedBy(db(), sheet, addingHeld(-4)), 0);
    EXPECT_EQ(storedBy(db(), sheet, addingHeld(1e300)), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card"), 5);
}

TEST_F(CardWorkbookTest, AFailingRowStoresNothingAndNamesTheRow) {
    card(1, "Kept", group("Class 5"), "Class 5", QDate(2026, 9, 1));
    const QStringList cards = table("Card", "CardID");
    const QStringList groups = table("Group1", "GroupID");
    // The database refuses row 3's card.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuseBad BEFORE INSERT ON Card WHEN NEW.Name = 'Bad' "
                                "BEGIN SELECT RAISE(ABORT, 'the card is refused'); END"));
    const wb::Sheet sheet = sheetOf({row({{2, "Good"}, {4, "New group"}}), row({{2, "Bad"}})});
    // The error names sheet row 3 and says nothing was imported; both tables are then compared to
    // show the Good card and its new group were not kept.
    try {
        importCards(db(), sheet, options(2));
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("the card is refused (sheet row 3)\n\nNothing has been imported."))
            << e.description().toStdString();
    }
    db().execute(QStringLiteral("DROP TRIGGER refuseBad"));
    EXPECT_EQ(table("Card", "CardID"), cards);
    EXPECT_EQ(table("Group1", "GroupID"), groups);
}

// A cell's error value (a formula's #DIV/0!, a look-up's #N/A) is its row's
// fault: that row is not stored, and is named by its column and the value;
// the other rows are.
TEST_F(CardWorkbookTest, AnErrorValueRefusesItsRowOnly) {
    const struct {
        int column;
        const char* value;
        const char* named;
    } cases[] = {{1, "#DIV/0!", "Card No."}, {2, "#N/A", "Name"}, {4, "#REF!", "Group"},
                 {10, "#VALUE!", "Contact no. 2"}, {12, "#N/A", "Valid Upto"}, {13, "#NAME?", "CardID"}};
    wb::Sheet sheet;
    QStringList refused;
    int row = 2;
    // Each case writes a good row and then a bad row holding the marked error value in the given
    // column; the refusal names the column's header.
    for (const auto& c : cases) {
        sheet.setCell(row, 2, QStringLiteral("Good %1").arg(row));
        ++row;
        sheet.setCell(row, 2, QStringLiteral("Bad %1").arg(row));
        sheet.setCell(row, c.column, QLatin1String(c.value));
        sheet.markError(row, c.column);
        refused << QStringLiteral("%1 holds the error value %2 (sheet row %3)").arg(QLatin1String(c.named), QLatin1String(c.value)).arg(row);
        ++row;
    }
    // Six pairs leave row at 14, so 12 data rows are read.
    const ImportOutcome outcome = importCards(db(), sheet, options(row - 2));
    EXPECT_EQ(outcome.stored, int(std::size(cases)));
    EXPECT_EQ(outcome.notStored, refused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE Name LIKE 'Good*'"), int(std::size(cases)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Card WHERE Name LIKE 'Bad*'"), 0);
}

TEST_F(CardWorkbookTest, CellTextsKeepTheirCharactersAndFindTheirGroup) {
    const qint64 obrien = group("O'Brien House#");
    // The name's spaces, apostrophe and '#' are kept, and the group is found by its exact name.
    // "5/3/24" is read day first with a two-digit year, as 5 March 2024.
    const wb::Sheet sheet = sheetOf({row({{1, "12"}, {2, " O'Neil #3 "}, {4, "O'Brien House#"}, {12, "5/3/24"}})});
    EXPECT_EQ(storedBy(db(), sheet, options(1)), 1);
    const Card c = *findCard(db(), 1);
    EXPECT_EQ(c.cardNo, 12);
    EXPECT_EQ(c.name, " O'Neil #3 ");
    EXPECT_EQ(c.groupId, obrien);
    EXPECT_EQ(c.validUpto, QDate(2024, 3, 5));
    // CleanCellText leaves quotes and '#' unchanged and turns a null string into an empty,
    // non-null one.
    EXPECT_EQ(CleanCellText("a'b#c''##d"), "a'b#c''##d");
    EXPECT_TRUE(!CleanCellText(QString()).isNull());
}

// Awkward texts in every column and keys a double cannot hold come back unchanged.
TEST_F(CardWorkbookTest, ARoundTripKeepsEveryColumnOfAwkwardCards) {
    const qint64 house = group("O'Brien House #1");
    Card c;
    c.cardNo = 5;
    c.groupId = house;
    c.groupName = "O'Brien House #1";
    c.rollNo = "A#1'";
    c.name = "Zoë O'Connor";
    c.fatherName = "Seán D'Arcy";
    c.address = "12 Rue d'Été\nFlat #3";
    c.city = "Kraków";
    c.distt = "Dist #9";
    c.contact1 = "#44 (0)20";
    c.contact2 = "'0123";
    c.remarks = "Charlotte's Web, BC#32";
    c.validUpto = QDate(2027, 1, 31);
    const qint64 first = addCard(db(), c);
    c.cardNo = 6;
    c.name = "Second";
    const qint64 second = addCard(db(), c);
    // 2^53 + 1 is the first integer a double cannot hold, so keys big - 1 and big show CardIDs
    // pass through the sheet exactly.
    const qint64 big = (qint64(1) << 53) + 1;
    db().execute("UPDATE Card SET CardID = ? WHERE CardID = ?", {big - 1, first});
    db().execute("UPDATE Card SET CardID = ? WHERE CardID = ?", {big, second});
    const QStringList cardsBefore = table("Card", "CardID");
    const QStringList groupsBefore = table("Group1", "GroupID");

    const QString path = file("awkward.xlsx");
    exportCards(db(), path, Today);
    const wb::Sheet sheet = wb::readActiveSheet(path);
    // Card number 6 sorts second, onto sheet row 3.
    EXPECT_EQ(sheet.cell(3, 13), QString::number(big));
    EXPECT_EQ(storedBy(db(), sheet, options(2)), 2);
    EXPECT_EQ(table("Card", "CardID"), cardsBefore);
    EXPECT_EQ(table("Group1", "GroupID"), groupsBefore);
}

// Every awkward text in every column goes out and comes back, into the same
// library and into a fresh one.
TEST_F(CardWorkbookTest, EveryAwkwardTextComesBackIntoTheSameAndAFreshLibrary) {
    const QStringList texts = awkwardTexts();
    for (int i = 0; i < texts.size(); ++i) {
        Card c;
        c.cardNo = i + 1;
        // The index is appended so every text yields a distinct group name.
        c.groupId = group(texts[i] + QString::number(i));
        c.groupName = texts[i] + QString::number(i);
        c.rollNo = c.name = c.fatherName = c.address = c.city = c.distt = c.contact1 = c.contact2 = c.remarks = texts[i];
        c.validUpto = QDate(2027, 1, 31);
        addCard(db(), c);
    }
    // Twelve columns per card, all but the key, so the import into a fresh library, which gives
    // new keys, can still be compared.
    const auto texts13 = [&] {
        QStringList out;
        QSqlQuery q = db().query("SELECT CardNo, Name, RollNo, GroupName, OT11, OT12, OT13, OT14, Contact1, Contact2, "
                                 "Remarks, OD1 FROM Card ORDER BY CardNo");
        while (q.next())
            for (int i = 0; i < 12; ++i)
                out << q.value(i).toString();
        return out;
    };
    const QStringList cardsBefore = table("Card", "CardID");
    const QStringList columnsBefore = texts13();
    const QString path = file("awkward texts.xlsx");
    exportCards(db(), path, Today);

    // Re-importing into the same library matches each row by CardID and changes nothing.
    EXPECT_EQ(storedBy(db(), wb::readActiveSheet(path), options(texts.size())), texts.size());
    EXPECT_EQ(table("Card", "CardID"), cardsBefore);

    // In the emptied library each row adds a new card and group, and the listed columns match the
    // exported ones.
    db().execute("DELETE FROM Card");
    db().execute("DELETE FROM Group1");
    EXPECT_EQ(storedBy(db(), wb::readActiveSheet(path), options(texts.size())), texts.size());
    EXPECT_EQ(texts13(), columnsBefore);
}

// A CardID cell holding a number names the card of that number, whatever date
// its format shows (45000 shows 15-03-2023, not card 15); a number that is no
// whole one names no card, whatever its text.
TEST_F(CardWorkbookTest, ACardIdShownAsADateNamesTheCardOfItsNumber) {
    const qint64 five = group("Class 5");
    db().execute("UPDATE Card SET CardID = 15 WHERE CardID = ?", {card(1, "Fifteen", five, "Class 5")});
    db().execute("UPDATE Card SET CardID = 45000 WHERE CardID = ?", {card(2, "Forty-five thousand", five, "Class 5")});
    wb::Sheet sheet = sheetOf({row({{1, "2"}, {2, "Edited"}, {4, "Class 5"}}), row({{1, "3"}, {2, "Half"}, {4, "Class 5"}})});
    // 45000 shown as a date reads "15-03-2023" yet names card 45000. 15.5 shows "15-01-1900" and,
    // being no whole number, names no card.
    sheet.setShownNumber(2, 13, 45000, wb::cell::Shows::Date, false);
    sheet.setShownNumber(3, 13, 15.5, wb::cell::Shows::Date, false);
    ASSERT_EQ(sheet.cell(2, 13), "15-03-2023");
    ASSERT_EQ(sheet.cell(3, 13), "15-01-1900");
    EXPECT_EQ(storedBy(db(), sheet, options(2)), 2);
    QStringList cards;
    QSqlQuery q = db().query("SELECT CardID, Name FROM Card ORDER BY CardID");
    while (q.next())
        cards << q.value(0).toString() + ":" + q.value(1).toString();
    // The row with 15.5 adds a card under 45001, the key after the highest.
    EXPECT_EQ(cards, (QStringList{"15:Fifteen", "45000:Edited", "45001:Half"}));
    EXPECT_EQ(namedKey(sheet, 2, 13), 45000);
    EXPECT_EQ(namedKey(sheet, 3, 13), std::nullopt);
}

TEST(CardWorkbookKeys, WholeNumbersAreReadExactly) {
    struct Case { const char* text; std::optional<qint64> want; };
    // exactWholeNumber accepts only trimmed integer text up to 9223372036854775807, the largest
    // qint64, refusing decimals and exponents even when they are whole.
    for (const Case& k : {Case{"9007199254740993", 9007199254740993LL}, Case{" 12 ", 12}, Case{"-7", -7},
                          Case{"9223372036854775807", 9223372036854775807LL}, Case{"9223372036854775808", {}},
                          Case{"12.0", {}}, Case{"1E3", {}}, Case{"", {}}, Case{"#3", {}}}) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(exactWholeNumber(k.text), k.want);
    }
}

// The record a card or book row names by its ID cell: a whole number, or none.
TEST(CardWorkbookKeys, ARowNamesARecordOnlyByAWholeNumberAKeyCanBe) {
    struct Case { const char* text; std::optional<qint64> want; };
    // namedKey is looser: "12.0" and "1E3" name 12 and 1000. Fractions, values beyond qint64, 0,
    // empty text and words name nothing.
    for (const Case& k : {Case{"7", 7}, Case{"12.0", 12}, Case{"1E3", 1000}, Case{"9007199254740993", 9007199254740993LL},
                          Case{"1.9", {}}, Case{"2.5", {}}, Case{"-0.5", {}}, Case{"1E+20", {}}, Case{"-1E+20", {}},
                          Case{"9223372036854775808", {}}, Case{"0", {}}, Case{"", {}}, Case{"abc", {}}}) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(namedKey(k.text), k.want);
    }
}

TEST(CardWorkbookEstimate, MinutesAtAHundredRowsASecond) {
    struct Case { double rows; const char* want; };
    // Minutes are rows / 100 / 60, shown to two decimals without trailing zeros. For example, 1000
    // rows take 10 seconds, 0.1667 minutes, shown as "0.17"; 25 rows give about 0.004, shown as
    // "0".
    for (const Case& c : {Case{6000, "1"}, Case{1000, "0.17"}, Case{25, "0"}, Case{150, "0.02"},
                          Case{90, "0.02"}, Case{100000, "16.67"}, Case{9000, "1.5"}, Case{2.5, "0"}}) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(importMinutesText(c.rows), QString::fromLatin1(c.want));
    }
}

}

// An import gives the cards' word index its rows as one set: afterwards the
// index holds exactly what the cards give it, and a word anywhere finds every
// card the import added or changed, and no longer the name it changed.
TEST_F(CardWorkbookTest, AnImportKeepsTheWordIndexExact) {
    const qint64 five = group("Class 5");
    const qint64 ravi = card(4, "Ravi Zebrafinch", five, "Class 5");
    card(5, "Meera Quokkawala", five, "Class 5");
    QList<QStringList> rows;
    for (int i = 0; i < 30; ++i)
        rows << row({{1, QString::number(100 + i)}, {2, QStringLiteral("Quokka %1 Nair").arg(i)}, {4, "Class 6"},
                     {7, i % 2 ? "Kochi" : ""}});
    rows << row({{1, "4"}, {2, "Ravi Quokka"}, {4, "Class 5"}, {13, QString::number(ravi)}});
    // Thirty new cards plus one row that renames card number 4 through its CardID are all stored.
    EXPECT_EQ(importCards(db(), sheetOf(rows), options(rows.size())).stored, 31);
    // After the import, the word index holds exactly what the card rows give it.
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(db()));
    // Counts cards matched both by the word-search condition built from the typed text and by a
    // LIKE on the name.
    const auto found = [&](const QString& typed) {
        const auto holding = db::WordSearch::holding("Card", "CardID", {{"Name", typed}});
        EXPECT_TRUE(holding);
        return db().scalar("SELECT count(*) FROM Card WHERE " + holding->sql + " AND Name LIKE ?",
                           holding->params + QVariantList{typed + "*"})
            .toInt();
    };
    // The 32 are the 30 new cards, the renamed "Ravi Quokka" and the untouched "Meera Quokkawala";
    // the replaced word "Zebrafinch" finds nothing.
    EXPECT_EQ(found("*quokka"), 32);
    EXPECT_EQ(found("*zebrafinch"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Card"), 32);
}
