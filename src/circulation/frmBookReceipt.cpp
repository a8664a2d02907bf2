/*
 * Takes a lent copy back from the card that holds it, on the shared voucher screen. A card number
 * or an accession number confirmed with Return fills the member and book frames, and a copy that
 * may be returned fills the hidden issue ID and the issued-on label. Each copy lookup recomputes
 * the overdue days and fine and records them in shownDays_ and shownFine_ as the program's own
 * values. Save and Update read the form, show any refusal, ask about the dates and the fine, and
 * then write the receipt; a save also sends the receipt SMS. Every finished save, update, delete
 * or cancel ends in backToIdle, which empties the form and locks the entry.
 */
#include "circulation/frmBookReceipt.h"

#include "circulation/CirculationSeams.h"
#include "circulation/MemberSearchPanel.h"
#include "circulation/OverdueFine.h"
#include "circulation/PanelOverlay.h"
#include "circulation/VoucherRecord.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "core/Procedures.h"
#include "core/ScreenFrame.h"
#include "members/ScreenHelpers.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>


namespace circulation {

// Widgets are built first because connectHandlers, setKeys and setTabOrder take their pointers;
// Form_Load runs last, on the finished form.
frmBookReceipt::frmBookReceipt(QWidget* parent) : VoucherScreen(ReceiptKind, parent) {
    setObjectName(QStringLiteral("frmBookReceipt"));
    setWindowTitle(QString());
    buildForm();
    connectHandlers();
    setKeys();
    setTabOrder();
    Form_Load();
}

// The member search panel is not added to the column: it is handed to overlayPanel together with
// the detail row.
void frmBookReceipt::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(newHeading(QStringLiteral("BOOK RECEIPT ENTRY FORM"), this));
    layout->addWidget(buildEntryFrame());
    QWidget* details = buildDetailFrames();
    layout->addWidget(details);
    fraSearch = new MemberSearchPanel(this);
    overlayPanel(fraSearch, details);
    layout->addStretch(0);
    layout->addWidget(buildButtons());
}

// buildEntryGrid fills fraForm. This form adds the accession caption at row 0, column 3, and the
// issued-on label across all four columns of row 2.
QWidget* frmBookReceipt::buildEntryFrame() {
    QGridLayout* grid = buildEntryGrid(QStringLiteral("Date Of Return"));
    lblIssuedOn = new QLabel(fraForm);
    lblIssuedOn->setObjectName(QStringLiteral("lblIssuedOn"));
    // Shown or cleared, the issue date never changes the widths of the boxes
    // above it: it takes the row's width, ending under the accession number.
    lblIssuedOn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblIssuedOn->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(new QLabel(QStringLiteral("Accession No."), fraForm), 0, 3);
    grid->addWidget(lblIssuedOn, 2, 0, 1, 4);
    return fraForm;
}

// Frame2 sits above the fine frame on the left, and Frame3 sits on the right, aligned to the top;
// both sides take stretch 1 and so get equal width. The fine frame joins entryFrames_ next to the
// shared entry frames.
QWidget* frmBookReceipt::buildDetailFrames() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMemberAndBookFrames(row);
    Frame6 = newFrame(QStringLiteral("Fine Calculation"), QStringLiteral("Frame6"), row);
    entryFrames_ << Frame6;
    auto* fine = new QFormLayout(Frame6);
    txtDaysDelayed = addBox(fine, QStringLiteral("No. of Days Delayed"), QStringLiteral("txtDaysDelayed"), Frame6);
    txtTotalFine = addBox(fine, QStringLiteral("Total Fine"), QStringLiteral("txtTotalFine"), Frame6);
    txtFineReceiptNo = addBox(fine, QStringLiteral("Fine Receipt No."), QStringLiteral("txtFineReceiptNo"), Frame6);
    txtRemarks1 = addBox(fine, QStringLiteral("Remarks"), QStringLiteral("txtRemarks1"), Frame6);
    QGroupBox* keys = buildKeyFrame(row);
    txtIssueID = ui::namedBox(QStringLiteral("txtIssueID"), keys);
    keys->layout()->addWidget(txtIssueID);
    auto* left = new QVBoxLayout;
    left->addWidget(Frame2);
    left->addWidget(Frame6);
    left->addStretch();
    layout->addLayout(left, 1);
    layout->addWidget(Frame3, 1, Qt::AlignTop);
    return row;
}

// The shared buttons are laid out in two rows, four on row 0 and five on row 1; the column counter
// starts again at 0 for the second row.
QWidget* frmBookReceipt::buildButtons() {
    auto* bar = new QWidget(this);
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    buildSharedButtons(bar);
    int column = 0;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdClose, cmdBookIssueRegister})
        grid->addWidget(b, 0, column++);
    column = 0;
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNext, cmdLast, cmdBookReceiptRegister})
        grid->addWidget(b, 1, column++);
    return bar;
}

void frmBookReceipt::connectHandlers() {
    connectSharedHandlers();
    connect(cmdDelete, &QPushButton::clicked, this, &frmBookReceipt::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmBookReceipt::cmdClose_Click);
    // Label15 shows the member search panel, and the panel's own close mark hides it again.
    connect(Label15, &ClickLabel::clicked, fraSearch, &QWidget::show);
    connect(fraSearch->closeMark(), &ClickLabel::clicked, fraSearch, &QWidget::hide);
}

void frmBookReceipt::setKeys() {
    setUpSharedKeys();
    keys_->onKeyDown(txtCardNo, [this](int& k, int s) { txtCardNo_KeyDown(k, s); });
    keys_->onKeyDown(txtAccessionNo, [this](int& k, int s) { txtAccessionNo_KeyDown(k, s); });
    for (QLineEdit* box : {txtDaysDelayed, txtTotalFine, txtFineReceiptNo, txtRemarks})
        keys_->setSelectOnFocus(box);
    // Pairs each fine box with its on-screen caption.
    scanCaptions_ = {{txtDaysDelayed, QStringLiteral("No. of Days Delayed")},
                     {txtTotalFine, QStringLiteral("Total Fine")},
                     {txtFineReceiptNo, QStringLiteral("Fine Receipt No.")},
                     {txtRemarks1, QStringLiteral("Remarks")}};
}

void frmBookReceipt::setTabOrder() {
    QList<QWidget*> order{dtpDate, txtSrNo, txtCardNo, txtAccessionNo, txtDaysDelayed, txtTotalFine, txtFineReceiptNo,
                          txtRemarks1, cmdAdd, cmdClose, cmdFirst, cmdNext, cmdLast};
    // The five search boxes join the tab order from index 4 down to 0, after the navigation
    // buttons and before the result list.
    for (int i = 4; i >= 0; --i)
        order << fraSearch->txtSrch(i);
    order << fraSearch->list() << cmdBookReceiptRegister << cmdBookIssueRegister;
    chainTabOrder(order);
}

// shownDays_ and shownFine_ are cleared along with the boxes, so a value left from the previous
// voucher cannot pass for the program's own on the next update. forgetTyping runs outside the
// trap.
void frmBookReceipt::ClearReceiptForm() {
    ui::errorTrap([&] {
        clearBoxes(this);
        lblIssuedOn->clear();
        shownDays_.clear();
        shownFine_.clear();
    });
    forgetTyping();
}

// The shown values are stored so that fineAgreed(form, true) can tell the program's figures from
// figures typed over them.
void frmBookReceipt::showFine(const QString& days, const QString& fine) {
    txtDaysDelayed->setText(days);
    txtTotalFine->setText(fine);
    shownDays_ = days;
    shownFine_ = fine;
}

// Days are compared as numbers. The fine counts as different only from 0.005 up: due 12.5 against
// "12.50" gives a difference of 0 and no question, while against "12.49" it gives 0.01 and the
// person is asked. With typedOnly, text equal to what showFine last put there is never asked
// about.
bool frmBookReceipt::fineAgreed(ReceiptForm& form, bool typedOnly) {
    const OverdueFine due = dueFine(core::mainDb(), form);
    const QString dueDays = QString::number(due.daysDelayed);
    const QString dueAmount = core::plainNumber(due.totalFine);
    const bool daysDiffer = numericValue(form.daysDelayed) != due.daysDelayed && !(typedOnly && form.daysDelayed == shownDays_);
    const bool fineDiffers =
        std::abs(db::Val(form.totalFine) - due.totalFine) >= 0.005 && !(typedOnly && form.totalFine == shownFine_);
    if (!daysDiffer && !fineDiffers)
        return true;
    QStringList named;
    if (daysDiffer)
        named << QStringLiteral("No. of Days Delayed on the screen: %1\nby the dates and the group's rule: %2")
                     .arg(form.daysDelayed, dueDays);
    if (fineDiffers)
        named << QStringLiteral("Total Fine on the screen: %1\nby the dates and the group's rule: %2")
                     .arg(form.totalFine, dueAmount);
    const int answer = ui::msgBox(named.join(QStringLiteral("\n\n")) +
                                      QStringLiteral("\n\nDo you want to Save the values on the screen?\n"
                                                     "No saves those of the dates and the group's rule."),
                                  ui::YesNoCancel | ui::Question | ui::DefaultButton2, QStringLiteral("Fine Calculation"));
    if (answer == ui::Yes)
        return true;
    if (answer != ui::No) {
        (daysDiffer ? txtDaysDelayed : txtTotalFine)->setFocus();
        return false;
    }
    // On No, the computed figures replace both the boxes and the form, so the save and the SMS
    // read from the screen both carry them.
    showFine(dueDays, dueAmount);
    form.daysDelayed = dueDays;
    form.totalFine = dueAmount;
    return true;
}

// Looks up the issue voucher named by the form's issue ID; an empty QDate comes back when no
// voucher is found.
QDate frmBookReceipt::issuedOn(const ReceiptForm& form) {
    const auto issue = voucherById(core::mainDb(), numericValue(form.issueId));
    return issue ? issue->date : QDate();
}

void frmBookReceipt::NextReceiptSrNo() { proposeSrNo(); }

// The serial number is proposed after ClearReceiptForm, since clearing the boxes would otherwise
// wipe it.
void frmBookReceipt::startNewVoucher() {
    UnlockEntry();
    cmdDelete->setEnabled(false);
    ClearReceiptForm();
    dtpDate->setFocus();
    cmdAdd->setText(members::SaveCaption);
    cmdClose->setText(QStringLiteral("&Cancel"));
    NextReceiptSrNo();
}

ReceiptForm frmBookReceipt::WriteReceiptFields() const {
    ReceiptForm f;
    // Copies the shared voucher boxes into the VoucherBoxes base part of the form; the receipt's
    // own fields are then set, and remarks is replaced by the receipt's remark.
    static_cast<VoucherBoxes&>(f) = voucherBoxes();
    f.remarks = txtRemarks1->text();   // the member's own remark is not kept with a receipt
    f.issueId = txtIssueID->text();
    f.daysDelayed = txtDaysDelayed->text();
    f.totalFine = txtTotalFine->text();
    f.fineReceiptNo = txtFineReceiptNo->text();
    return f;
}

// Restores the Add and Close captions that the rest of the screen tests, empties the form and
// locks entry; every finished action goes through here.
void frmBookReceipt::backToIdle() {
    cmdAdd->setText(members::AddCaption);
    cmdClose->setText(QStringLiteral("&Close"));
    ClearReceiptForm();
    LockEntry();
}

void frmBookReceipt::saveVoucher() {
    ReceiptForm form = WriteReceiptFields();
    // A refused receipt is said before any question about its fine.
    if (showNotice(this, saveRefusal(core::mainDb(), form)) || !datesAgreed(issuedOn(form)) || !fineAgreed(form, false))
        return;
    const ReceiptResult saved = saveReceipt(core::mainDb(), form);
    if (showNotice(this, saved.refusal))
        return;
    showSavedVoucher(saved);
    // The SMS is read from the boxes now, because backToIdle empties them below.
    const ReceiptSms sms = smsOfForm();
    cmdDelete->setEnabled(true);
    // An answer known at once is shown before the screen empties; a gateway
    // still answering leaves the desk free, and its box follows.
    SendReceiptSms(sms, [](const QString& answer) {
        members::notice(QStringLiteral("Book has been received successfully\n") + answer);
        smsNoticeFollowUp();
    });
    backToIdle();
}

void frmBookReceipt::updateVoucher() {
    ReceiptForm form = WriteReceiptFields();
    // A stored receipt's days and fine were meant when it was saved: only
    // those typed over since are asked about.
    if (showNotice(this, updateRefusal(core::mainDb(), form)) || !fineAgreed(form, true))
        return;
    const ReceiptResult updated = updateReceipt(core::mainDb(), form);
    if (showNotice(this, updated.refusal))
        return;
    backToIdle();
    members::notice(QStringLiteral("Entry updated"));
}

ReceiptSms frmBookReceipt::smsOfForm() const {
    // The SMS carries the receipt remark from txtRemarks1, not the member's remark.
    return {dtpDate->date(), txtSrNo->text(), num(txtCardID), num(txtBookID), txtDaysDelayed->text(),
            txtTotalFine->text(), txtFineReceiptNo->text(), txtRemarks1->text()};
}

void frmBookReceipt::SendReceiptSms(const ReceiptSms& sms, const SmsReply& reply) { sendReceiptSms(sms, reply); }

void frmBookReceipt::cmdDelete_Click() {
    ui::errorTrap([&] {
        // When deleteShownVoucher returns false, the voucher stays on screen and no notice is
        // shown.
        if (!deleteShownVoucher(deleteReceipt))
            return;
        backToIdle();
        members::notice(QStringLiteral("Book Receipt Entry Deleted."));
    });
}

void frmBookReceipt::cmdClose_Click() {
    ui::errorTrap([&] {
        // The caption tells the state: "&Close" means idle and unloads the screen. Any other
        // caption is Cancel, which asks for confirmation first and then returns the screen to
        // idle.
        if (cmdClose->text() == QLatin1String("&Close")) {
            core::unloadScreen(this);
            return;
        }
        if (!members::askYesNo(QStringLiteral("Do you want to Cancel Transaction?")))
            return;
        cmdDelete->setEnabled(true);
        backToIdle();
    });
}

void frmBookReceipt::txtCardNo_KeyDown(int& keyCode, int) {
    // F4 opens the member search instead of looking up a card.
    if (keyCode == ui::vbKeyF4) {
        openMemberSearch();
        return;
    }
    if (keyCode == ui::vbKeyReturn)
        ui::errorTrap([&] { lookUpCard(); });
}

void frmBookReceipt::lookUpCard() {
    // A card number that num reads as 0 leaves the screen unchanged.
    if (num(txtCardNo) != 0)
        showCardOfBox();
}

void frmBookReceipt::txtAccessionNo_KeyDown(int& keyCode, int) {
    if (keyCode == ui::vbKeyReturn)
        ui::errorTrap([&] { lookUpCopy(); });
}

void frmBookReceipt::lookUpCopy() {
    auto& db = core::mainDb();
    // With an empty accession number, the copy lookup is skipped but the fine below is still
    // recomputed from what the form holds.
    if (!txtAccessionNo->text().isEmpty()) {
        const auto copy = showCopyOfBox();
        // When no copy is found, the function returns before the fine is recomputed.
        if (!copy)
            return;
        // When returnable gives a refusal, the notice is shown and the issue ID and date are left
        // as they were; the fine is still recomputed from them.
        if (!showNotice(this, returnable(*copy, num(txtCardID)))) {
            txtIssueID->setText(QString::number(copy->issueId));
            lblIssuedOn->setText(QStringLiteral("Issued On: ") + copy->issueDate);
        }
    }
    // A stored receipt counts from the loan it closed, even when the card has
    // the copy out again since.
    const OverdueFine fine = dueFine(db, WriteReceiptFields());
    showFine(QString::number(fine.daysDelayed), core::plainNumber(fine.totalFine));
}

void frmBookReceipt::ShowReceiptVoucher() {
    ui::errorTrap([&] {
        // Maps each box name to its stored column; txtRemarks1 and txtRemarks both read the
        // Remarks column.
        showStoredVoucher({
            {"txtVoucherId", "VoucherID"}, {"txtSrNo", "SrNo"}, {"txtCardID", "CardID"}, {"txtCardNo", "CardNo"},
            {"txtAccessionNo", "AccessionNo"}, {"txtDaysDelayed", "DaysDelayed"}, {"txtTotalFine", "TotalFine"},
            {"txtFineReceiptNo", "FineReceiptNo"}, {"txtRemarks1", "Remarks"}, {"txtIssueID", "IssueID"}, {"txtName", "Name"},
            {"txtGroupID", "GroupID"}, {"txtGroupName", "GroupName"}, {"txtRollNo", "RollNo"}, {"txtContact1", "Contact1"},
            {"txtContact2", "Contact2"}, {"txtRemarks", "Remarks"}, {"txtBookID", "BookID"}, {"txtTitle", "Title"},
            {"txtAuthor", "Author"}, {"txtSubject", "Subject"}, {"txtPublisher", "Publisher"}, {"txtEdition", "Edition"},
            {"txtYear", "Year"}, {"txtPages", "Pages"}, {"txtVol", "Vol"}});
        // The stored days and fine count as the program's own values, so a later update asks only
        // about figures typed over them.
        shownDays_ = txtDaysDelayed->text();
        shownFine_ = txtTotalFine->text();
        cmdClose->setText(QStringLiteral("&Cancel"));
        cmdDelete->setEnabled(true);
        cmdAdd->setText(members::UpdateCaption);
    });
}

}
