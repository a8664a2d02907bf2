#include "registers/frmBookIssueRegister.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace registers {

frmBookIssueRegister::frmBookIssueRegister(QWidget* parent)
    : RegisterScreen(QStringLiteral("frmBookIssueRegister"), QStringLiteral("BOOK ISSUE REGISTER"), VoucherKind::Issue,
                     parent) {
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    build({
        {QStringLiteral("VoucherID"), QStringLiteral("VoucherID"), 260},
        {QStringLiteral("Date"), QStringLiteral("Date"), 1300, centre, shownDate},
        {QStringLiteral("Sr No."), QStringLiteral("SrNo"), 1000},
        {QStringLiteral("Card No."), QStringLiteral("CardNo"), 1000},
        {QStringLiteral("Acc No."), QStringLiteral("AccessionNo"), 1200},
        {QStringLiteral("Name"), QStringLiteral("Name"), 3000},
        {QStringLiteral("Roll No."), QStringLiteral("RollNo"), 1000},
        {QStringLiteral("Title"), QStringLiteral("Title"), 3000},
        {QStringLiteral("Author"), QStringLiteral("Author"), 2000},
        {QStringLiteral("Subject"), QStringLiteral("Subject"), 1500},
        {QStringLiteral("Publisher"), QStringLiteral("Publisher"), 1500, right},
        {QStringLiteral("Edition"), QStringLiteral("Edition"), 1400, right},
        {QStringLiteral("Year"), QStringLiteral("Year"), 1000},
        {QStringLiteral("To be recd."), QStringLiteral("DueDate"), 1440, left, shownDate},
    });
}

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
    request.byDueDate = optReceivable->isChecked();
    request.pendingOnly = chkPending->isChecked();
}

}
