/*
 * The issue register screen. It adds the Year and "To be recd." (DueDate) columns and puts the
 * issued/receivable choice and the pending box in the date row; completeRequest turns these into
 * byDueDate and pendingOnly on every query.
 */
#include "registers/frmBookIssueRegister.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace registers {

frmBookIssueRegister::frmBookIssueRegister(QWidget* parent)
    : RegisterScreen(QStringLiteral("frmBookIssueRegister"), QStringLiteral("BOOK ISSUE REGISTER"), VoucherKind::Issue,
                     parent) {
    build(voucherColumns({
        {QStringLiteral("Year"), QStringLiteral("Year"), 1000},
        {QStringLiteral("To be recd."), QStringLiteral("DueDate"), 1440, Qt::AlignLeft, shownDate},
    }));
}

// Runs from build, before the list exists. "Books Issued Within" starts checked, so the range
// applies to the issue date until the user switches.
void frmBookIssueRegister::addOptions(QHBoxLayout* row) {
    optBooksIssued = new QRadioButton(QStringLiteral("Books Issued Within"), this);
    optBooksIssued->setObjectName(QStringLiteral("optBooksIssued"));
    optBooksIssued->setChecked(true);
    optReceivable = new QRadioButton(QStringLiteral("To be received within"), this);
    optReceivable->setObjectName(QStringLiteral("optReceivable"));
    chkPending = new QCheckBox(QStringLiteral("Show Pending Books Only"), this);
    chkPending->setObjectName(QStringLiteral("chkPending"));
    row->addSpacing(20);
    row->addWidget(optBooksIssued);
    row->addWidget(optReceivable);
    row->addSpacing(20);
    row->addWidget(chkPending);
}

void frmBookIssueRegister::completeRequest(RegisterRequest& request) const {
    // Both radio buttons share this widget as parent and so exclude each other; byDueDate is true
    // only while the second one is chosen.
    request.byDueDate = optReceivable->isChecked();
    request.pendingOnly = chkPending->isChecked();
}

}
