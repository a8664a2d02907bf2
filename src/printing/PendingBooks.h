#pragma once

#include "platform/db/Database.h"
#include "platform/ui/QueryListModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace printing {

// The Book columns the pending list may filter on, in the lists' order.
const QStringList& pendingFilterColumns();

struct PendingFilter {
    QString column;   // one of pendingFilterColumns()
    QString text;     // a prefix; no condition when empty
};

// The statement of the list: every copy that is not "Available" (of every
// session); each filter with text keeps the copies whose column starts with it.
// The order (accession number as text, then title) is the list model's.
ui::ListStatement pendingStatement(db::Database& main, const PendingFilter& first, const PendingFilter& second);

}
