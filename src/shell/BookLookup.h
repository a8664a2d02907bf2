#pragma once

#include "platform/db/Database.h"
#include "platform/ui/QueryListModel.h"

#include <QList>
#include <QString>

namespace shell {

// The home screen's quick look-up of copies.
enum class LookupBy { AccessionNo, Title, Author, Barcode };

// The list of the look-up: its hidden key column first, then what it shows.
QList<ui::ListColumn> lookupColumns();

// Puts into `list` the copies whose column begins with `text` (letter case not
// counted; the old wildcards keep their meaning), in the order of that
// look-up; every copy of every session when the text is empty. The list reads
// its rows as they are shown, so a look-up costs one page however many match.
void lookUpBooks(ui::QueryListModel& list, db::Database& db, LookupBy by, const QString& text);

struct StatusLine {
    QString name;
    QString value;
};

// The circulation state of a copy: "Available", or whom it is issued to, since
// when and until when. Empty for a copy that is gone or has another status.
// Throws AppError 3021 when the loan's issue voucher exists but the card's
// member group does not; `lines` then keeps what was found before.
void bookStatus(db::Database& db, qint64 bookId, QList<StatusLine>& lines);

// The number at the start of a list row's text (0 when it starts with none).
qint64 leadingNumber(const QString& text);

}
