#pragma once

// The one generator of a school's data that every benchmark measures on: a
// catalogue of varied titles (1 to 10 copies a title; the first letters
// spread as a school's titles do: "T" about 13% of the copies, "M" 11%,
// "A" 10%, "S" 9%, "H" 7%), members in class groups, and issue and receipt
// vouchers over ten school years. The rows depend only on the counts, so two
// runs (and the database and the workbook of one run) hold the same data.
#include "platform/db/Database.h"

#include <QString>

#include <vector>

namespace bench::school {

struct Shape {
    int copies = 100000;
    int cards = 20000;
    int groups = 50;
    int vouchers = 500000;
    int years = 10;           // the vouchers run over this many school years, the last ending in March 2026
    qint64 sessionId = 0;     // the session the library works in: stamped on copies, groups, cards and vouchers
    bool sessionPerYear = false;   // vouchers stamped with their school year's session 1..years instead (with Session rows)

    // A school of `copies` copies with a card for every five and five vouchers a copy.
    static Shape ofCopies(int copies) {
        Shape shape;
        shape.copies = copies;
        shape.cards = copies / 5;
        shape.vouchers = copies * 5;
        return shape;
    }
};

// One copy of the catalogue: every column the book screen and the book workbook know.
struct Copy {
    qint64 bookId = 0;
    QString accessionNo, title, author, subject, publisher, edition, year, pages, vol, source, billNo;
    double cost = 0;
    QString classNo, bookNo, withdrawlNo, remarks, location, topic, isbn, barcode, date, category, stream,
        publicationAt, callNo;
};

struct Group {
    qint64 groupId = 0;
    QString name;
    double finePerDay = 1;
    int maxBooks = 2;
    int maxDays = 14;
};

struct Member {
    qint64 cardId = 0, cardNo = 0, groupId = 0;
    QString groupName, rollNo, name, father, address, city, district, contact1, contact2, remarks;
    QString validUpto;   // ISO date
};

// The rows themselves, in key order (BookID, GroupID, CardID 1, 2, ...).
std::vector<Copy> copies(int count);
std::vector<Group> groups(int count);
std::vector<Member> members(int count, int groupCount);

// Fills Book, Group1, Card and Voucher (and Session when vouchers carry a
// session per year) of the open main database in one transaction, with
// statements prepared once. The copies out on loan at the end carry their
// open issue. The tables should be empty.
void fill(db::Database& db, const Shape& shape = {});

// Fresh databases in `folder` (made the program's folder, the main database
// open, as bench::openFreshDatabases does), filled with `shape`.
void makeSchool(const QString& folder, const Shape& shape = {});

// Authors as a school's catalogue holds them, written over the copies of the
// open main database: initials and a surname ("S. K. Sharma"), a full name,
// or a well-known writer, one author a title (all its copies). A few thousand
// authors at 100k copies; a letter like "S" or "A" begins a thousand or more
// of them, "Sh" a few dozen. The same authors for the same count of copies.
void giveSchoolAuthors(db::Database& db);

// The same copies and members as workbooks in the layouts the imports read:
// every row a new copy or card (its key cell empty). `isbnCaption` heads the
// ISBN column of the book sheet. With `after`, the rows are the ones that
// follow that many copies or members: new purchases and pupils of a filled school.
void writeBookWorkbook(const QString& path, int copies, const QString& isbnCaption = QStringLiteral("ISBN"), int after = 0);
void writeCardWorkbook(const QString& path, int cards, int groupCount = 50, int after = 0);

// Whether two workbooks hold the same texts in columns 1 to `columns` below
// their headers: what an export bench checks both sides wrote.
bool sameCells(const QString& one, const QString& other, int columns);

}
