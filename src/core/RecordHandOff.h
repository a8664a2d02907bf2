#pragma once

#include <QString>

// Screens never pass arguments to each other: a list that wants an entry screen
// on an existing record, or a print command that wants the report viewer, sets
// the shared values in core/Globals.h through these and shows the screen, which
// reads them while it loads.
namespace core {

// Shows a screen a menu item or a launcher names; with `newRecord` it opens on a
// new record. Errors show the standard error box.
void OpenFromCommand(const QString& screen, bool newRecord);

// Opens the issue or the receipt screen on the voucher, by its kind. A voucher
// that no longer exists (or is of another kind) opens nothing and says nothing;
// database errors show the standard error box.
void ModifyVoucher(qint64 voucherId);

// Opens the book entry screen on the copy; a copy that no longer exists opens
// nothing.
void ModifyBook(qint64 bookId);

// Shows the report viewer on ReportNo. A viewer that is already open is
// replaced, so the report just asked for is the one shown.
void ShowReportViewer();
// The same for `reportNo`, which goes into ReportNo for the viewer to read.
void ShowReportViewer(int reportNo);

}
