/*
 * Fills SMS template placeholders from database records for each message type. AllNames maps each
 * placeholder to a source and column. filledFor builds, per variant, a table of the names
 * offeredNames lists for its types, and namesOf keeps five such tables built once.
 * expandPlaceholders scans for {name} pairs and asks a callback for each value; fill answers
 * through valueOf, which reads card, group, book or voucher fields, the clock, or unsaved voucher
 * boxes. The public fill functions first resolve the record's keys.
 */
#include "sms/TemplateFill.h"

#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Lookups.h"
#include "core/Procedures.h"
#include "platform/db/Database.h"
#include "platform/system/Clock.h"
#include "sms/TemplateStore.h"

#include <QHash>

#include <array>

namespace sms {
namespace {

enum class Source { Card, Group, Book, Voucher, Clock, Boxes };
struct Name {
    const char* name;
    Source source;
    const char* column;   // column, or what of the clock or the boxes
};

// Every name a template may hold, and where its value comes from.
const Name AllNames[] = {
    {"Member Name", Source::Card, "Name"},      {"Card No.", Source::Card, "CardNo"},
    {"Group", Source::Card, "GroupName"},       {"Roll No.", Source::Card, "RollNo"},
    {"Valid Upto", Source::Card, "OD1"},        {"Father Name", Source::Card, "OT11"},
    {"Address", Source::Card, "OT12"},          {"City", Source::Card, "OT13"},
    {"Distt", Source::Card, "OT14"},            {"Contact No. 1", Source::Card, "Contact1"},
    {"Contact No. 2", Source::Card, "Contact2"}, {"Remarks", Source::Card, "Remarks"},
    {"Max Books", Source::Group, "MaxBooks"},   {"Max Days", Source::Group, "MaxDays"},
    {"Fine Per Day", Source::Group, "FinePerDay"}, {"Group Remarks", Source::Group, "Remarks"},
    {"Current Date", Source::Clock, "date"},    {"Current Time", Source::Clock, "time"},
    {"Date", Source::Voucher, "Date"},          {"Sr. No.", Source::Voucher, "SrNo"},
    {"No. of Days Delayed", Source::Voucher, "DaysDelayed"}, {"Total Fine", Source::Voucher, "TotalFine"},
    {"Fine Receipt No.", Source::Voucher, "FineReceiptNo"},  {"Book Receive Remarks", Source::Voucher, "Remarks"},
    {"Title", Source::Book, "Title"},   {"Author", Source::Book, "Author"}, {"Subject", Source::Book, "Subject"},
    {"Publisher", Source::Book, "Publisher"}, {"Edition", Source::Book, "Edition"}, {"Year", Source::Book, "Year"},
    {"Pages", Source::Book, "Pages"},   {"Vol", Source::Book, "Vol"},       {"Topic", Source::Book, "OT12"},
    {"ISBN", Source::Book, "OT13"},     {"Barcode", Source::Book, "OT14"},  {"Category", Source::Book, "OT15"},
    {"Stream", Source::Book, "OT16"},   {"AccessionNo", Source::Book, "AccessionNo"},
    {"Issue Date", Source::Book, "IssueDate"},
};

using NameTable = QHash<QString, const Name*>;

// What a variant fills is every name offered for the message types it sends,
// so a name the template screen offers never reaches a member as its bare name.
NameTable filledFor(std::initializer_list<const char*> messageTypes) {
    // A name left out of a variant's table is not filled: expandPlaceholders writes it without its
    // braces.
    NameTable all, table;
    for (const Name& n : AllNames)
        all.insert(QString::fromUtf8(n.name), &n);
    for (const char* type : messageTypes)
        for (const QString& name : offeredNames(QString::fromLatin1(type))) {
            // In debug builds every offered name must exist in AllNames. Otherwise value() stores
            // a null pointer, which fill treats as an unknown name.
            Q_ASSERT(all.contains(name));
            table.insert(name, all.value(name));
        }
    return table;
}

// Built on first call. The order of the five tables must match the Variant values declared below
// (Member 0 through Pending 4), and `variant` must be one of them.
const NameTable& namesOf(int variant) {
    static const std::array<NameTable, 5> tables{
        filledFor({NewMemberEntry, ListOfMembers}), filledFor({BookIssue}), filledFor({BookReceive}),
        filledFor({BookIssueRegister, BookReceiveRegister}), filledFor({PendingBooksList})};
    return tables[variant];
}
enum Variant { Member, Issue, Receipt, Register, Pending };

// Numbers in their plain form, dates as the message shows them, Null as "".
QString plain(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return core::plainNumber(value.toDouble());
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

// Voucher dates are read as ISO text and shown in the program's display form.
QString dateText(const QVariant& stored) { return core::displayDate(core::dateFromIso(stored)); }

// A key of 0 means it was not resolved. A non-null boxes pointer makes voucher names read from the
// screen's boxes instead of the database.
struct Record {
    qint64 cardId = 0;
    qint64 bookId = 0;
    qint64 voucherId = 0;
    const VoucherBoxes* boxes = nullptr;
};

// Only the columns OD1 and Date are treated as dates. For voucher names, boxes take precedence,
// and any column other than the first four matched there yields receiveRemarks.
QString valueOf(const Name& n, const Record& r) {
    const QString column = QString::fromUtf8(n.column);
    const bool isDate = column == QLatin1String("OD1") || column == QLatin1String("Date");
    switch (n.source) {
    case Source::Card: {
        const QVariant v = core::CardField(r.cardId, column);
        // Valid Upto may hold a date another tool wrote in its own shape.
        return isDate ? core::displayDate(values::dateFromStored(v)) : plain(v);
    }
    case Source::Group: return plain(core::CardGroupField(r.cardId, column));
    case Source::Book: return plain(core::BookField(r.bookId, column));
    // The date is formatted as dd-MM-yyyy and the time in twelve-hour form.
    case Source::Clock:
        return column == QLatin1String("date") ? core::FormatValue(sys::today(), QStringLiteral("dd-MM-yyyy"))
                                               : twelveHourTime(sys::now().time());
    case Source::Voucher:
    case Source::Boxes:
        break;
    }
    if (r.boxes) {
        const VoucherBoxes& b = *r.boxes;
        if (column == QLatin1String("Date"))
            return core::displayDate(b.date);
        if (column == QLatin1String("SrNo")) return b.srNo;
        if (column == QLatin1String("DaysDelayed")) return b.daysDelayed;
        if (column == QLatin1String("TotalFine")) return b.totalFine;
        if (column == QLatin1String("FineReceiptNo")) return b.fineReceiptNo;
        return b.receiveRemarks;
    }
    const QVariant v = core::VoucherField(r.voucherId, column);
    return isDate ? dateText(v) : plain(v);
}

// Returning false for an unknown name makes expandPlaceholders write the bare name.
QString fill(const QString& text, int variant, const Record& record) {
    const NameTable& names = namesOf(variant);
    return expandPlaceholders(text, [&](const QString& name, QString& value) {
        const Name* n = names.value(name);
        if (!n)
            return false;
        value = valueOf(*n, record);
        return true;
    });
}

bool cardExists(qint64 cardId) {
    return core::mainDb().scalar(QStringLiteral("SELECT count(*) FROM Card WHERE CardID = ?"), {cardId}).toLongLong() > 0;
}

// Null or empty values give 0; anything else is read as an integer.
qint64 idOf(const QVariant& v) { return plain(v).isEmpty() ? 0 : v.toLongLong(); }

// The first key (lowest) of a row whose column holds the value; 0 when none.
qint64 firstKeyWhere(const QString& sql, const QVariant& value) {
    return idOf(core::mainDb().scalar(sql, {value}));
}

}

// Filled values are not rescanned. A '}' in literal text is dropped, and a '{' followed by another
// '{' before any '}' is dropped. Trace for "A{B{C}D}": "A" is copied, the first '{' is dropped,
// "B" is copied, {C} is filled, then "D" is copied and the last '}' dropped, giving "AB" + value
// of C + "D".
QString expandPlaceholders(const QString& text, const std::function<bool(const QString&, QString&)>& value) {
    QString out;
    out.reserve(text.size());
    auto plainText = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (text[i] != QLatin1Char('}'))
                out += text[i];
    };
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        plainText(pos, open);
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        const qsizetype nextOpen = text.indexOf(QLatin1Char('{'), open + 1);
        if (close < 0 || (nextOpen >= 0 && nextOpen < close)) {
            pos = open + 1;   // a "{" without its "}" is dropped
            continue;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        QString filled;
        out += value(name, filled) ? filled : name;
        pos = close + 1;
    }
    plainText(pos, text.size());
    return out;
}

// Hour 0 shows as 12 AM and 12 as 12 PM. For example, 13:05:09 gives "01:05:09 PM" and 00:30:00
// gives "12:30:00 AM".
QString twelveHourTime(const QTime& time) {
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

// Returns "" when the card no longer exists, which the send panel treats as nothing to send.
QString fillMemberTemplate(const QString& text, qint64 cardId) {
    if (!cardExists(cardId))
        return {};
    return fill(text, Member, {cardId, 0, 0, nullptr});
}

// Voucher names come from the issue screen's boxes, so the voucher key stays 0.
QString fillIssueTemplate(const QString& text, qint64 cardId, qint64 bookId, const VoucherBoxes& boxes) {
    if (!cardExists(cardId))
        return {};
    return fill(text, Issue, {cardId, bookId, 0, &boxes});
}

QString fillReceiptTemplate(const QString& text, qint64 cardId, qint64 bookId, const VoucherBoxes& boxes) {
    if (!cardExists(cardId))
        return {};
    return fill(text, Receipt, {cardId, bookId, 0, &boxes});
}

// Unlike the member, issue and receipt fills, there is no card existence check here. Missing keys
// are found by card number or accession number, and the lowest matching key wins.
QString fillRegisterTemplate(const QString& text, qint64 voucherId) {
    Record r;
    r.voucherId = voucherId;
    r.cardId = idOf(core::VoucherField(voucherId, QStringLiteral("CardID")));
    r.bookId = idOf(core::VoucherField(voucherId, QStringLiteral("BookID")));
    // Vouchers of older data may carry only the card and accession numbers.
    if (r.cardId == 0)
        r.cardId = firstKeyWhere(QStringLiteral("SELECT CardID FROM Card WHERE CardNo = ? ORDER BY CardID LIMIT 1"),
                                 core::VoucherField(voucherId, QStringLiteral("CardNo")));
    if (r.bookId == 0)
        r.bookId = firstKeyWhere(QStringLiteral("SELECT BookID FROM Book WHERE AccessionNo = ? ORDER BY BookID LIMIT 1"),
                                 core::VoucherField(voucherId, QStringLiteral("AccessionNo")));
    return fill(text, Register, r);
}

// A book key of 0 gives "". The card key comes from the book's CardID field and is 0 when that
// field is empty.
QString fillPendingTemplate(const QString& text, qint64 bookId) {
    if (bookId == 0)
        return {};
    Record r;
    r.bookId = bookId;
    r.cardId = idOf(core::BookField(bookId, QStringLiteral("CardID")));
    return fill(text, Pending, r);
}

// The list order is the order the names are offered. Member types put "Card No." second, and
// member.mid(1) skips the already listed "Member Name". An unknown type gets an empty list, and so
// an empty fill table.
QStringList offeredNames(const QString& messageType) {
    const QStringList book{"Title", "Author", "Subject", "Publisher", "Edition", "Year", "Pages",
                           "Vol",   "Topic",  "ISBN",    "Barcode",   "Category", "Stream"};
    const QStringList member{"Member Name", "Group",   "Roll No.",      "Valid Upto",    "Father Name", "Address",
                             "City",        "Distt",   "Contact No. 1", "Contact No. 2", "Remarks"};
    const QStringList group{"Max Books", "Max Days", "Fine Per Day", "Group Remarks"};
    const QStringList clock{"Current Date", "Current Time"};
    const QStringList issue{"Date", "Sr. No.", "Card No."};
    const QStringList receipt{"No. of Days Delayed", "Total Fine", "Fine Receipt No.", "Book Receive Remarks"};

    if (messageType == QLatin1String(NewMemberEntry) || messageType == QLatin1String(ListOfMembers))
        return QStringList{"Member Name", "Card No."} + member.mid(1) + group + clock;
    if (messageType == QLatin1String(BookIssue) || messageType == QLatin1String(BookIssueRegister))
        return issue + book + member + group + clock;
    if (messageType == QLatin1String(BookReceive) || messageType == QLatin1String(BookReceiveRegister))
        return issue + receipt + book + member + group + clock;
    // The pending list's copy is out on loan: its number and issue date, and
    // the borrower's card, name the loan.
    if (messageType == QLatin1String(PendingBooksList))
        return QStringList{"AccessionNo", "Issue Date", "Card No."} + book + member + group + clock;
    return {};
}

}
