#pragma once

#include "platform/db/Database.h"

#include <QList>
#include <QString>

namespace shell {

// The home screen's quick look-up of copies.
enum class LookupBy { AccessionNo, Title, Author, Barcode };

struct BookHit {
    QString bookId;   // as text: the list row's own text
    QString accessionNo;
    QString title;
    QString author;
    QString subject;
    QString status;
};

// The copies whose column begins with `text` (letter case not counted; the
// old wildcards keep their meaning), in the order of that look-up. Every copy
// of every session when the text is empty.
QList<BookHit> lookUpBooks(const db::DatabasePtr& db, LookupBy by, const QString& text);

struct StatusLine {
    QString name;
    QString value;
};

// The circulation state of a copy: "Available", or whom it is issued to, since
// when and until when. Empty for a copy that is gone or has another status.
// Throws AppError 3021 when the loan's issue voucher exists but the card's
// member group does not; `lines` then keeps what was found before.
void bookStatus(const db::DatabasePtr& db, qint64 bookId, QList<StatusLine>& lines);

// The number at the start of a list row's text (0 when it starts with none).
qint64 leadingNumber(const QString& text);

}
