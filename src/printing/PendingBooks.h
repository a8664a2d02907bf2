#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QTreeWidget;
class QGroupBox;

namespace printing {

// The Book columns the pending list may filter on, in the lists' order.
const QStringList& pendingFilterColumns();

struct PendingFilter {
    QString column;   // one of pendingFilterColumns()
    QString text;     // a prefix; no condition when empty
};

// One copy that is out, as the list shows it (Null as empty text).
struct PendingCopy {
    qint64 bookId = 0;
    QString accessionNo, title, author, subject, name, cardNo, issueDate;
    qint64 issueId = 0;
};

// Every copy that is not "Available" (of every session), by accession number
// as text, then title; each filter keeps the copies whose column starts with
// its text. Throws AppError.
QList<PendingCopy> pendingCopies(db::Database& main, const PendingFilter& first, const PendingFilter& second);

// The print rows of the list as shown: one per row, "PENDING BOOKS LIST" in
// T16, the BookID in N1 and the seven shown columns in T1-T7.
void writePendingBooks(QTreeWidget* list);

// The SMS part of the program fills the pending list's SMS panel here; the
// list offers its rows (BookID as the row's text, a check box on each).
using PendingSmsPanel = std::function<void(QGroupBox* fraSMS, QTreeWidget* LV1)>;
void setPendingSmsPanel(PendingSmsPanel panel);
const PendingSmsPanel& pendingSmsPanel();

}
