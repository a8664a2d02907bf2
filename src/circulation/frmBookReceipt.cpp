#include "circulation/frmBookReceipt.h"

#include "circulation/CirculationSeams.h"
#include "circulation/MemberSearchPanel.h"
#include "circulation/OverdueFine.h"
#include "circulation/VoucherRecord.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/ScreenFrame.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/Clock.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace circulation {
namespace {
const QString Untitled = QStringLiteral("");   // the screen's own (empty) caption
qint64 num(const QLineEdit* box) { return qint64(db::Val(box->text())); }
}

frmBookReceipt::frmBookReceipt(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBookReceipt"));
    setWindowTitle(QString());
    buildForm();
    connectHandlers();
    setKeys();
    setTabOrder();
    Form_Load();
}

void frmBookReceipt::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(newHeading(QStringLiteral("BOOK RECEIPT ENTRY FORM"), this));
    layout->addWidget(buildEntryFrame());
    layout->addWidget(buildDetailFrames());
    fraSearch = new MemberSearchPanel(this);
    layout->addWidget(fraSearch, 1);
    layout->addStretch(0);
    layout->addWidget(buildButtons());
}

QWidget* frmBookReceipt::buildEntryFrame() {
    fraForm = newFrame(QString(), QStringLiteral("fraForm"), this);
    auto* grid = new QGridLayout(fraForm);
    dtpDate = new QDateEdit(fraForm);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    txtSrNo = newBox(QStringLiteral("txtSrNo"), fraForm);
    txtCardNo = newBox(QStringLiteral("txtCardNo"), fraForm);
    txtAccessionNo = newBox(QStringLiteral("txtAccessionNo"), fraForm);
    lblLedger = new ClickLabel(QStringLiteral("(See Ledger)"), QStringLiteral("lblLedger"), fraForm);
    Label15 = new ClickLabel(QStringLiteral("(F4-Search)"), QStringLiteral("Label15"), fraForm);
    lblIssuedOn = new QLabel(fraForm);
    lblIssuedOn->setObjectName(QStringLiteral("lblIssuedOn"));
    grid->addWidget(new QLabel(QStringLiteral("Date Of Return"), fraForm), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sr No."), fraForm), 0, 1);
    auto* cardCaption = new QHBoxLayout;
    cardCaption->addWidget(new QLabel(QStringLiteral("Card No."), fraForm));
    cardCaption->addWidget(Label15);
    cardCaption->addStretch();
    cardCaption->addWidget(lblLedger);
    grid->addLayout(cardCaption, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Accession No."), fraForm), 0, 3);
    grid->addWidget(dtpDate, 1, 0);
    grid->addWidget(txtSrNo, 1, 1);
    grid->addWidget(txtCardNo, 1, 2);
    grid->addWidget(txtAccessionNo, 1, 3);
    grid->addWidget(lblIssuedOn, 2, 3);
    return fraForm;
}

QWidget* frmBookReceipt::buildDetailFrames() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    Frame2 = newMemberFrame(row);
    Frame3 = newBookFrame(row);
    Frame6 = newFrame(QStringLiteral("Fine Calculation"), QStringLiteral("Frame6"), row);
    auto* fine = new QFormLayout(Frame6);
    txtDaysDelayed = addBox(fine, QStringLiteral("No. of Days Delayed"), QStringLiteral("txtDaysDelayed"), Frame6);
    txtTotalFine = addBox(fine, QStringLiteral("Total Fine"), QStringLiteral("txtTotalFine"), Frame6);
    txtFineReceiptNo = addBox(fine, QStringLiteral("Fine Receipt No."), QStringLiteral("txtFineReceiptNo"), Frame6);
    txtRemarks1 = addBox(fine, QStringLiteral("Remarks"), QStringLiteral("txtRemarks1"), Frame6);
    Frame1 = newFrame(QString(), QStringLiteral("Frame1"), row);
    auto* keys = new QHBoxLayout(Frame1);
    for (auto [box, name] : {std::pair{&txtVoucherId, "txtVoucherId"}, {&txtCardID, "txtCardID"}, {&txtGroupID, "txtGroupID"},
                             {&txtBookID, "txtBookID"}, {&txtIssueID, "txtIssueID"}}) {
        *box = newBox(QLatin1String(name), Frame1);
        keys->addWidget(*box);
    }
    Frame1->hide();
    for (auto [box, name] : {std::pair{&txtName, "txtName"}, {&txtGroupName, "txtGroupName"}, {&txtRollNo, "txtRollNo"},
                             {&txtContact1, "txtContact1"}, {&txtContact2, "txtContact2"}, {&txtRemarks, "txtRemarks"},
                             {&txtTitle, "txtTitle"}, {&txtAuthor, "txtAuthor"}, {&txtSubject, "txtSubject"},
                             {&txtPublisher, "txtPublisher"}, {&txtEdition, "txtEdition"}, {&txtYear, "txtYear"},
                             {&txtPages, "txtPages"}, {&txtVol, "txtVol"}})
        *box = boxOf(row, name);
    auto* left = new QVBoxLayout;
    left->addWidget(Frame2);
    left->addWidget(Frame6);
    left->addStretch();
    layout->addLayout(left, 1);
    layout->addWidget(Frame3, 1, Qt::AlignTop);
    return row;
}

QWidget* frmBookReceipt::buildButtons() {
    auto* bar = new QWidget(this);
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    auto button = [bar](const char* caption, const char* name) {
        return newButton(QLatin1String(caption), QLatin1String(name), bar);
    };
    cmdAdd = button("&Add", "cmdAdd");
    cmdDelete = button("&Delete", "cmdDelete");
    cmdClose = button("&Close", "cmdClose");
    cmdFirst = button("First", "cmdFirst");
    cmdPrev = button("Previous", "cmdPrev");
    cmdNext = button("Next", "cmdNext");
    cmdLast = button("Last", "cmdLast");
    cmdBookIssueRegister = button("Book Issue Register", "cmdBookIssueRegister");
    cmdBookReceiptRegister = button("Book Receipt Register", "cmdBookReceiptRegister");
    int column = 0;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdClose, cmdBookIssueRegister})
        grid->addWidget(b, 0, column++);
    column = 0;
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNext, cmdLast, cmdBookReceiptRegister})
        grid->addWidget(b, 1, column++);
    for (QPushButton* b : {cmdDelete, cmdPrev})
        b->setFocusPolicy(Qt::NoFocus);
    return bar;
}

void frmBookReceipt::connectHandlers() {
    connect(cmdAdd, &QPushButton::clicked, this, &frmBookReceipt::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmBookReceipt::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmBookReceipt::cmdClose_Click);
    connect(cmdFirst, &QPushButton::clicked, this, &frmBookReceipt::cmdFirst_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmBookReceipt::cmdPrev_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmBookReceipt::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &frmBookReceipt::cmdLast_Click);
    connect(cmdBookIssueRegister, &QPushButton::clicked, this, &frmBookReceipt::cmdBookIssueRegister_Click);
    connect(cmdBookReceiptRegister, &QPushButton::clicked, this, &frmBookReceipt::cmdBookReceiptRegister_Click);
    connect(lblLedger, &ClickLabel::clicked, this, &frmBookReceipt::lblLedger_Click);
    connect(Label15, &ClickLabel::clicked, fraSearch, &QWidget::show);
    connect(fraSearch->closeMark(), &ClickLabel::clicked, fraSearch, &QWidget::hide);
    connect(fraSearch, &MemberSearchPanel::picked, this, &frmBookReceipt::memberPicked);
}

void frmBookReceipt::setKeys() {
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    keys_->onKeyDown(txtCardNo, [this](int& k, int s) { txtCardNo_KeyDown(k, s); });
    keys_->onKeyDown(txtAccessionNo, [this](int& k, int s) { txtAccessionNo_KeyDown(k, s); });
    for (QLineEdit* box : {txtSrNo, txtCardNo})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressDecimal(k); });
    for (QLineEdit* box : {txtAccessionNo, txtTitle, txtAuthor, txtPublisher, txtEdition, txtYear, txtPages, txtVol, txtRemarks})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressNoSqlChars(k); });
    for (QLineEdit* box : {txtDaysDelayed, txtTotalFine, txtFineReceiptNo, txtRemarks})
        keys_->setSelectOnFocus(box);
    fraSearch->installKeys(keys_);
}

void frmBookReceipt::setTabOrder() {
    QList<QWidget*> order{dtpDate, txtSrNo, txtCardNo, txtAccessionNo, txtDaysDelayed, txtTotalFine, txtFineReceiptNo,
                          txtRemarks1, cmdAdd, cmdClose, cmdFirst, cmdNext, cmdLast};
    for (int i = 4; i >= 0; --i)
        order << fraSearch->txtSrch(i);
    order << fraSearch->list() << cmdBookReceiptRegister << cmdBookIssueRegister;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmBookReceipt::Form_Load() {
    ui::errorTrap([&] {
        ui::placeScreen(this, 12, 0);
        core::OpenMainDatabase();
        const QString font = core::LocalFontName();
        if (!font.isEmpty())
            txtTitle->setFont(QFont(font, 15));
        dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        dtpDate->setDate(sys::today());
        LockEntry();
        fraSearch->hide();
        if (core::ModifyMode == 1)
            ShowReceiptVoucher();
        else
            ClearReceiptForm();
    });
}

void frmBookReceipt::LockEntry() {
    for (QGroupBox* frame : {fraForm, Frame2, Frame3, Frame6})
        frame->setEnabled(false);
}

void frmBookReceipt::UnlockEntry() {
    fraForm->setEnabled(true);
    Frame6->setEnabled(true);
    Frame2->setEnabled(false);
    Frame3->setEnabled(false);
}

void frmBookReceipt::ClearReceiptForm() {
    ui::errorTrap([&] {
        clearBoxes(this);
        lblIssuedOn->clear();
    });
}

void frmBookReceipt::NextReceiptSrNo() { txtSrNo->setText(nextSrNo(mainDatabase(), ReceiptKind)); }

void frmBookReceipt::cmdAdd_Click() {
    ui::errorTrap([&] {
        const QString mode = cmdAdd->text();
        if (mode == QLatin1String("&Add"))
            startNewReceipt();
        else if (mode == QLatin1String("&Save"))
            saveReceiptVoucher();
        else
            updateReceiptVoucher();
    });
}

void frmBookReceipt::startNewReceipt() {
    UnlockEntry();
    cmdDelete->setEnabled(false);
    ClearReceiptForm();
    dtpDate->setFocus();
    cmdAdd->setText(QStringLiteral("&Save"));
    cmdClose->setText(QStringLiteral("&Cancel"));
    NextReceiptSrNo();
}

ReceiptForm frmBookReceipt::WriteReceiptFields() const {
    ReceiptForm f;
    static_cast<VoucherBoxes&>(f) = readVoucherBoxes(this, dtpDate);
    f.remarks = txtRemarks1->text();   // the member's own remark is not kept with a receipt
    f.issueId = txtIssueID->text();
    f.daysDelayed = txtDaysDelayed->text();
    f.totalFine = txtTotalFine->text();
    f.fineReceiptNo = txtFineReceiptNo->text();
    return f;
}

void frmBookReceipt::backToIdle() {
    cmdAdd->setText(QStringLiteral("&Add"));
    cmdClose->setText(QStringLiteral("&Close"));
    ClearReceiptForm();
    LockEntry();
}

void frmBookReceipt::saveReceiptVoucher() {
    const ReceiptResult saved = saveReceipt(mainDatabase(), WriteReceiptFields());
    if (showNotice(this, saved.refusal))
        return;
    txtVoucherId->setText(QString::number(saved.voucherId));
    const QString answer = SendReceiptSms();
    ui::msgBox(QStringLiteral("Book has been received successfully\n") + answer, ui::Information, Untitled);
    cmdDelete->setEnabled(true);
    backToIdle();
}

void frmBookReceipt::updateReceiptVoucher() {
    const ReceiptResult updated = updateReceipt(mainDatabase(), WriteReceiptFields());
    if (showNotice(this, updated.refusal))
        return;
    backToIdle();
    ui::msgBox(QStringLiteral("Entry updated"), ui::Information, Untitled);
}

QString frmBookReceipt::SendReceiptSms() {
    return sendReceiptSms({dtpDate->date(), txtSrNo->text(), num(txtCardID), num(txtBookID), txtDaysDelayed->text(),
                           txtTotalFine->text(), txtFineReceiptNo->text(), txtRemarks1->text()});
}

void frmBookReceipt::cmdDelete_Click() {
    ui::errorTrap([&] {
        if (txtVoucherId->text().isEmpty()) {
            ui::msgBox(QStringLiteral("No Entry to delete."), ui::Information, Untitled);
            return;
        }
        const qint64 id = num(txtVoucherId);
        if (ui::msgBox(deleteQuestion(mainDatabase(), id), ui::YesNo | ui::Question, Untitled) != ui::Yes)
            return;
        deleteReceipt(mainDatabase(), id);
        backToIdle();
        ui::msgBox(QStringLiteral("Book Receipt Entry Deleted."), ui::Information, Untitled);
    });
}

void frmBookReceipt::cmdClose_Click() {
    ui::errorTrap([&] {
        if (cmdClose->text() == QLatin1String("&Close")) {
            core::unloadScreen(this);
            return;
        }
        if (ui::msgBox(QStringLiteral("Do you want to Cancel Transaction?"), ui::YesNo | ui::Question, Untitled) != ui::Yes)
            return;
        cmdDelete->setEnabled(true);
        backToIdle();
    });
}

void frmBookReceipt::txtCardNo_KeyDown(int& keyCode, int) {
    if (keyCode == ui::vbKeyF4) {
        fraSearch->show();
        fraSearch->txtSrch(0)->setFocus();
        return;
    }
    if (keyCode != ui::vbKeyReturn || num(txtCardNo) == 0)
        return;
    ui::errorTrap([&] {
        const auto card = cardByNumber(mainDatabase(), num(txtCardNo));
        if (!card)
            showNotice(this, cardNotValid());
        else
            showMember(this, *card, false);
    });
}

void frmBookReceipt::txtAccessionNo_KeyDown(int& keyCode, int) {
    if (keyCode == ui::vbKeyReturn)
        ui::errorTrap([&] { lookUpCopy(); });
}

void frmBookReceipt::lookUpCopy() {
    const auto& db = mainDatabase();
    if (!txtAccessionNo->text().isEmpty()) {
        const auto copy = copyByAccessionOrBarcode(db, txtAccessionNo->text());
        if (!copy) {
            showNotice(this, accessionNotValid());
            return;
        }
        showCopy(this, *copy);
        if (!showNotice(this, returnable(*copy, num(txtCardID)))) {
            txtIssueID->setText(QString::number(copy->issueId));
            lblIssuedOn->setText(QStringLiteral("Issued On: ") + copy->issueDate);
        }
    }
    const OverdueFine fine = computeOverdueFine(db, num(txtCardID), num(txtBookID), num(txtGroupID), dtpDate->date());
    txtDaysDelayed->setText(QString::number(fine.daysDelayed));
    txtTotalFine->setText(plainNumber(fine.totalFine));
}

void frmBookReceipt::ShowReceiptVoucher() {
    ui::errorTrap([&] {
        if (!core::ModifyVoucherRecordset)
            throw AppError(err::NoCurrentRecord, QStringLiteral("No current record."));
        showVoucherRow(this, dtpDate, *core::ModifyVoucherRecordset, {
            {"txtVoucherId", "VoucherID"}, {"txtSrNo", "SrNo"}, {"txtCardID", "CardID"}, {"txtCardNo", "CardNo"},
            {"txtAccessionNo", "AccessionNo"}, {"txtDaysDelayed", "DaysDelayed"}, {"txtTotalFine", "TotalFine"},
            {"txtFineReceiptNo", "FineReceiptNo"}, {"txtRemarks1", "Remarks"}, {"txtIssueID", "IssueID"}, {"txtName", "Name"},
            {"txtGroupID", "GroupID"}, {"txtGroupName", "GroupName"}, {"txtRollNo", "RollNo"}, {"txtContact1", "Contact1"},
            {"txtContact2", "Contact2"}, {"txtRemarks", "Remarks"}, {"txtBookID", "BookID"}, {"txtTitle", "Title"},
            {"txtAuthor", "Author"}, {"txtSubject", "Subject"}, {"txtPublisher", "Publisher"}, {"txtEdition", "Edition"},
            {"txtYear", "Year"}, {"txtPages", "Pages"}, {"txtVol", "Vol"}});
        UnlockEntry();
        cmdClose->setText(QStringLiteral("&Cancel"));
        cmdDelete->setEnabled(true);
        cmdAdd->setText(QStringLiteral("&Update"));
    });
}

void frmBookReceipt::memberPicked(const QString& key) {
    ui::errorTrap([&] {
        const auto card = key.isEmpty() ? std::nullopt : cardById(mainDatabase(), qint64(db::Val(key)));
        if (card)
            showMember(this, *card, true);
        fraSearch->hide();
        txtCardNo->setFocus();
    });
}

void frmBookReceipt::lblLedger_Click() {
    if (txtCardID->text().isEmpty())
        return;
    ui::errorTrap([&] {
        openMemberLedger({txtCardID->text(), txtCardNo->text(), txtName->text(), txtGroupName->text(), txtRollNo->text()});
    });
}

void frmBookReceipt::cmdBookIssueRegister_Click() {
    ui::errorTrap([] { openRegister(QStringLiteral("frmBookIssueRegister")); });
}

void frmBookReceipt::cmdBookReceiptRegister_Click() {
    ui::errorTrap([] { openRegister(QStringLiteral("frmBookReceiptRegister")); });
}

void frmBookReceipt::navigate(VoucherMove move) {
    ui::errorTrap([&] {
        if (!stepVoucher(ReceiptKind, move, txtVoucherId->text()))
            return;
        ClearReceiptForm();
        UnlockEntry();
        core::ModifyMode = 1;
        ShowReceiptVoucher();
    });
}

void frmBookReceipt::cmdFirst_Click() { navigate(VoucherMove::First); }
void frmBookReceipt::cmdPrev_Click() { navigate(VoucherMove::Previous); }
void frmBookReceipt::cmdNext_Click() { navigate(VoucherMove::Next); }
void frmBookReceipt::cmdLast_Click() { navigate(VoucherMove::Last); }

}
