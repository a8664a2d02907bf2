/*
 * Runs the book issue screen on top of VoucherScreen, adding a book search panel, a Print button,
 * and the issue's own saving, updating, deleting and look-ups. The constructor builds the widgets,
 * wires them, sets the keys and tab order, and calls Form_Load only after that. A save runs the
 * issue checks, then the date question, then saveIssue. It then reads the slip and SMS data from
 * the boxes before it clears them and locks the entry. The success notice and the slip offer come
 * from the SMS reply callback, which can run after the screen has moved on.
 */
#include "circulation/frmBookIssue.h"

#include "catalogue/CatalogueRecords.h"
#include "circulation/BookSearchPanel.h"
#include "circulation/CirculationSeams.h"
#include "circulation/MemberSearchPanel.h"
#include "circulation/PanelOverlay.h"
#include "circulation/VoucherRecord.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "core/ScreenFrame.h"
#include "members/ScreenHelpers.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QDateEdit>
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

// Offered after the success box, which may come well after the save.
void offerSlip(const IssueSlip& slip) {
    // With slips turned off in the settings, no question is asked.
    if (!offersIssueSlip(core::mainDb()))
        return;
    if (ui::msgBox(QStringLiteral("Do You want to Print Slip"), ui::YesNo | ui::Question, QStringLiteral("Slip Print")) != ui::Yes)
        return;
    // Written again: a print since the save may have refilled the print table.
    if (!writeIssueSlip(slip))
        return;
    showIssueSlip();
}

}

// Form_Load comes last because it works on the widgets, handlers and search panels set up by the
// calls before it.
frmBookIssue::frmBookIssue(QWidget* parent) : VoucherScreen(IssueKind, parent) {
    setObjectName(QStringLiteral("frmBookIssue"));
    setWindowTitle(QString());
    buildForm();
    connectHandlers();
    setKeyFilters();
    setTabOrder();
    Form_Load();
}

// Both search panels are laid over the details row, so opening either one covers the member and
// book frames instead of growing the window.
void frmBookIssue::buildForm() {
    auto* layout = new QVBoxLayout(this);
    lblHeading = newHeading(QStringLiteral("BOOK ISSUE ENTRY FORM"), this);
    layout->addWidget(lblHeading);
    layout->addWidget(buildEntryFrame());
    QWidget* details = buildDetailFrames();
    layout->addWidget(details);
    fraSearch = new MemberSearchPanel(this);
    fraSearch1 = new BookSearchPanel(this);
    overlayPanel(fraSearch, details);
    overlayPanel(fraSearch1, details);
    layout->addStretch(0);
    layout->addWidget(buildButtons());
}

// buildEntryGrid leaves row 0, column 3 to the screen. Here it holds the Accession No. caption and
// the F4-Search link that opens the book search.
QWidget* frmBookIssue::buildEntryFrame() {
    QGridLayout* grid = buildEntryGrid(QStringLiteral("Date Of Issue"));
    dtpDate->setToolTip(QStringLiteral("Click to Choose Start Date"));
    Label16 = new ClickLabel(QStringLiteral("(F4-Search)"), QStringLiteral("Label16"), fraForm);
    auto* bookCaption = new QHBoxLayout;
    bookCaption->addWidget(new QLabel(QStringLiteral("Accession No."), fraForm));
    bookCaption->addWidget(Label16);
    bookCaption->addStretch();
    grid->addLayout(bookCaption, 0, 3);
    return fraForm;
}

// The hidden key frame is created under the row but never added to its layout. Frame2 and Frame3
// get stretch 1 each, so they share the width equally.
QWidget* frmBookIssue::buildDetailFrames() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMemberAndBookFrames(row);
    buildKeyFrame(row);
    layout->addWidget(Frame2, 1);
    layout->addWidget(Frame3, 1);
    return row;
}

// Print takes no focus, so it is left out of the tab chain, and clicking it does not pull the
// focus from a box. Row 0 is Add, Delete, Print and Close; row 1 is navigation; column 4 holds the
// two registers.
QWidget* frmBookIssue::buildButtons() {
    auto* bar = new QWidget(this);
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    buildSharedButtons(bar);
    cmdPrint = ui::namedButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), bar);
    cmdPrint->setFocusPolicy(Qt::NoFocus);
    int column = 0;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdPrint, cmdClose})
        grid->addWidget(b, 0, column++);
    column = 0;
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNext, cmdLast})
        grid->addWidget(b, 1, column++);
    grid->addWidget(cmdBookIssueRegister, 0, 4);
    grid->addWidget(cmdBookReceiptRegister, 1, 4);
    return bar;
}

// Only the issue screen's own buttons, links and book panel are wired here; the rest comes from
// connectSharedHandlers.
void frmBookIssue::connectHandlers() {
    connectSharedHandlers();
    connect(cmdDelete, &QPushButton::clicked, this, &frmBookIssue::cmdDelete_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmBookIssue::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmBookIssue::cmdClose_Click);
    connect(Label15, &ClickLabel::clicked, this, &frmBookIssue::Label15_Click);
    connect(Label16, &ClickLabel::clicked, this, &frmBookIssue::Label16_Click);
    connect(fraSearch->closeMark(), &ClickLabel::clicked, this, &frmBookIssue::lblClose_Click);
    connect(fraSearch1->closeMark(), &ClickLabel::clicked, this, &frmBookIssue::lblClose1_Click);
    connect(fraSearch1, &BookSearchPanel::picked, this, &frmBookIssue::bookPicked);
}

// The shared filters go first, then this screen's Return and F4 handling for the two entry boxes.
void frmBookIssue::setKeyFilters() {
    setUpSharedKeys();
    keys_->onKeyDown(txtAccessionNo, [this](int& k, int s) { txtAccessionNo_KeyDown(k, s); });
    keys_->onKeyDown(txtCardNo, [this](int& k, int s) { txtCardNo_KeyDown(k, s); });
}

// The five member search boxes follow the book panel's two text boxes, then the lists and combos,
// so Tab runs through both panels after the entry row.
void frmBookIssue::setTabOrder() {
    QList<QWidget*> order{dtpDate, txtSrNo, txtCardNo, txtAccessionNo, cmdAdd, cmdFirst,
                          fraSearch1->findChild<QWidget*>(QStringLiteral("txtSearch1")),
                          fraSearch1->findChild<QWidget*>(QStringLiteral("txtSearch"))};
    for (int i = 0; i < 5; ++i)
        order << fraSearch->txtSrch(i);
    order << fraSearch->list() << fraSearch1->findChild<QWidget*>(QStringLiteral("cboSearch1"))
          << fraSearch1->findChild<QWidget*>(QStringLiteral("cboSearch")) << fraSearch1->list() << cmdNext << cmdLast
          << cmdBookIssueRegister << cmdBookReceiptRegister << cmdClose;
    chainTabOrder(order);
}

// The book search's ISBN caption comes from the catalogue options. The panel stays hidden until F4
// or the link shows it.
void frmBookIssue::loadSearchPanels() {
    fraSearch1->setUp(catalogue::readOptions(core::mainDb()).isbnCaption);
    fraSearch1->hide();
}

// The typed flags are dropped after the boxes empty, so the now-empty boxes do not count as typed
// and waiting for a look-up.
void frmBookIssue::ClearIssueForm() {
    ui::errorTrap([&] { clearBoxes(this); });
    forgetTyping();
}

void frmBookIssue::NextIssueSrNo() { proposeSrNo(); }

// proposeSrNo has to run after the clearing, because clearBoxes also empties txtSrNo. Delete stays
// off because nothing is stored yet.
void frmBookIssue::startNewVoucher() {
    UnlockEntry();
    cmdDelete->setEnabled(false);
    ClearIssueForm();
    dtpDate->setFocus();
    cmdAdd->setText(members::SaveCaption);
    NextIssueSrNo();
}

IssueForm frmBookIssue::readForm() const { return voucherBoxes(); }

void frmBookIssue::saveVoucher() {
    const IssueForm form = readForm();
    // A refused issue is said before any question about its date.
    if (showNotice(this, issueChecks(core::mainDb(), form)) || !datesAgreed())
        return;
    // saveIssue may still refuse after the checks passed; the form then stays as typed.
    const IssueResult saved = saveIssue(core::mainDb(), form);
    if (showNotice(this, saved.refusal))
        return;
    showSavedVoucher(saved);
    // The slip and the SMS are read from the boxes before ClearIssueForm empties them. The
    // callback captures the slip by value because it may run long after the clear.
    const IssueSlip slip = slipOfForm();
    const bool slipWritten = SendToPrinting();
    const IssueSms sms = smsOfForm();
    // An answer known at once is shown before the screen empties; a gateway
    // still answering leaves the desk free, and its box follows.
    SendIssueSms(sms, [slip, slipWritten](const QString& answer) {
        members::notice(QStringLiteral("Book has been issued successfully.\n") + answer);
        smsNoticeFollowUp();
        if (slipWritten)
            offerSlip(slip);
    });
    ClearIssueForm();
    cmdAdd->setText(members::AddCaption);
    cmdDelete->setEnabled(true);
    LockEntry();
}

// A refused update leaves the form and its caption unchanged so it can be corrected. The slip is
// read before the boxes are cleared.
void frmBookIssue::updateVoucher() {
    const IssueResult updated = updateIssue(core::mainDb(), readForm());
    if (showNotice(this, updated.refusal))
        return;
    cmdAdd->setText(members::AddCaption);
    const IssueSlip slip = slipOfForm();
    const bool slipWritten = SendToPrinting();
    ClearIssueForm();
    LockEntry();
    members::notice(QStringLiteral("Entry updated"));
    if (slipWritten)
        offerSlip(slip);
}

IssueSlip frmBookIssue::slipOfForm() const {
    // The hidden key boxes supply the card, book and group keys; num turns their text into
    // numbers.
    return {num(txtCardID), num(txtBookID), num(txtGroupID), txtSrNo->text(), dtpDate->date()};
}

bool frmBookIssue::SendToPrinting() { return writeIssueSlip(slipOfForm()); }

IssueSms frmBookIssue::smsOfForm() const { return {dtpDate->date(), txtSrNo->text(), num(txtCardID), num(txtBookID)}; }

void frmBookIssue::SendIssueSms(const IssueSms& sms, const SmsReply& reply) { sendIssueSms(sms, reply); }

void frmBookIssue::cmdPrint_Click() {
    ui::errorTrap([&] {
        // A slip that could not be written has been reported; an older one must not show.
        if (SendToPrinting())
            showIssueSlip();
    });
}

// The screen clears only when deleteShownVoucher reports the voucher deleted; a No answer leaves
// everything shown.
void frmBookIssue::cmdDelete_Click() {
    ui::errorTrap([&] {
        if (!deleteShownVoucher(deleteIssue))
            return;
        ClearIssueForm();
        cmdAdd->setText(members::AddCaption);
        LockEntry();
        members::notice(QStringLiteral("Book Issue Entry Deleted."));
    });
}

// Each press closes one layer: the book search first, then the member search, and only with
// neither open the screen itself.
void frmBookIssue::cmdClose_Click() {
    ui::errorTrap([&] {
        if (fraSearch1->isVisible())
            fraSearch1->hide();
        else if (fraSearch->isVisible())
            fraSearch->hide();
        else
            core::unloadScreen(this);
    });
}

// Return looks up the card and then the copy, so a card typed but not yet looked up is shown
// before the copy is checked against it.
void frmBookIssue::txtAccessionNo_KeyDown(int& keyCode, int) {
    if (keyCode == ui::vbKeyReturn)
        LookupCardAndBook();
    else if (keyCode == ui::vbKeyF4)
        Label16_Click();
}

void frmBookIssue::lookUpCard() {
    // A Card No. box that reads as 0 is not looked up.
    if (num(txtCardNo) != 0)
        showCardOfBox();
}

void frmBookIssue::lookUpCopy() {
    if (txtAccessionNo->text().isEmpty())
        return;
    // A found copy is checked for availability and for the member's limit, using the card and
    // group keys currently in the hidden boxes.
    if (const auto copy = showCopyOfBox())
        showNotice(this, availabilityAndLimit(core::mainDb(), *copy, num(txtGroupID), num(txtCardID)));
}

void frmBookIssue::LookupCardAndBook() {
    ui::errorTrap([&] {
        // A card refused stops here so that no copy is checked against it; a zero card number
        // skips straight to the copy.
        if (num(txtCardNo) != 0 && !showCardOfBox())
            return;
        lookUpCopy();
    });
}

void frmBookIssue::ShowIssueVoucher() {
    ui::errorTrap([&] {
        // Pairs of box name and stored column, filled all at once by showStoredVoucher.
        showStoredVoucher({
            {"txtVoucherId", "VoucherID"}, {"txtSrNo", "SrNo"}, {"txtCardID", "CardID"}, {"txtCardNo", "CardNo"},
            {"txtAccessionNo", "AccessionNo"}, {"txtName", "Name"}, {"txtGroupID", "GroupID"}, {"txtGroupName", "GroupName"},
            {"txtRollNo", "RollNo"}, {"txtContact1", "Contact1"}, {"txtContact2", "Contact2"}, {"txtRemarks", "Remarks"},
            {"txtBookID", "BookID"}, {"txtTitle", "Title"}, {"txtAuthor", "Author"}, {"txtSubject", "Subject"},
            {"txtPublisher", "Publisher"}, {"txtEdition", "Edition"}, {"txtYear", "Year"}, {"txtPages", "Pages"},
            {"txtVol", "Vol"}});
        // A stored voucher can be deleted, and cmdAdd now updates it instead of adding a new one.
        cmdDelete->setEnabled(true);
        cmdAdd->setText(members::UpdateCaption);
    });
}

void frmBookIssue::Label15_Click() { fraSearch->show(); }

void frmBookIssue::Label16_Click() { fraSearch1->show(); }

void frmBookIssue::lblClose_Click() { fraSearch->hide(); }

void frmBookIssue::lblClose1_Click() { fraSearch1->hide(); }

void frmBookIssue::txtCardNo_KeyDown(int& keyCode, int) {
    // Only F4 is handled in this box here.
    if (keyCode == ui::vbKeyF4)
        openMemberSearch();
}

void frmBookIssue::bookPicked(const QString& key) {
    ui::errorTrap(
        [&] {
            // An empty key gives no copy, so the panel simply closes.
            const auto copy = key.isEmpty() ? std::nullopt : copyById(core::mainDb(), numericValue(key));
            if (copy) {
                showCopy(this, *copy);
                copyTyped_ = false;   // the copy picked, not the first of its number
                // A refused copy keeps the panel open so another copy can be picked.
                if (showNotice(this, availabilityAndLimit(core::mainDb(), *copy, num(txtGroupID), num(txtCardID))))
                    return;
            }
            fraSearch1->hide();
            txtAccessionNo->setFocus();
        },
        ui::ErrorBox::TrailingBlank);
}

}
