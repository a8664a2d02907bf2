#include "registers/frmBookIssueRegister.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace registers {

namespace {
enum Col { VoucherID, Date, SrNo, CardNo, AccessionNo, Name, RollNo, Title, Author, Subject, Publisher, Edition, Year, ON1 };
}

frmBookIssueRegister::frmBookIssueRegister(QWidget* parent)
    : RegisterScreen(QStringLiteral("frmBookIssueRegister"), QStringLiteral("BOOK ISSUE REGISTER"), VoucherKind::Issue,
                     parent) {
    const Qt::Alignment right = Qt::AlignRight, centre = Qt::AlignHCenter;
    std::vector<ListColumn> columns = {
        {QStringLiteral("VoucherID"), 260},   {QStringLiteral("Date"), 1300, centre},
        {QStringLiteral("Sr No."), 1000},     {QStringLiteral("Card No."), 1000},
        {QStringLiteral("Acc No."), 1200},    {QStringLiteral("Name"), 3000},
        {QStringLiteral("Roll No."), 1000},   {QStringLiteral("Title"), 3000},
        {QStringLiteral("Author"), 2000},     {QStringLiteral("Subject"), 1500},
        {QStringLiteral("Publisher"), 1500, right}, {QStringLiteral("Edition"), 1400, right},
        {QStringLiteral("Year"), 1000},       {QStringLiteral("To be recd."), 1440},
    };
    build(std::move(columns), [](const Row& row, int column) {
        switch (column) {
        case Date: return shownDate(row[Date]);
        case Year + 1: return dueDate(row[Date], row[ON1]);
        default: return shownValue(row[column]);
        }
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
