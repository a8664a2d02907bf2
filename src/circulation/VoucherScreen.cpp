/*
 * Shared base of the issue and receipt screens; kind_ selects which kind of voucher it serves. The
 * build methods create the frames, boxes and buttons both screens carry, and connectSharedHandlers
 * and setUpSharedKeys wire them up. All of these must run before Form_Load, which uses fraSearch
 * and the frames. The caption of cmdAdd is the screen's mode: Add begins an entry, Save stores a
 * new voucher, and any other caption updates the shown one. cardTyped_ and copyTyped_ record a
 * hand edit of the card or accession box, and the look-ups for those boxes run when a box is left,
 * on a scan and before any save.
 */
#include "circulation/VoucherScreen.h"

#include "circulation/BookSearchPanel.h"
#include "circulation/CirculationSeams.h"
#include "circulation/IssueRules.h"
#include "circulation/MemberSearchPanel.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "members/ScreenHelpers.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QApplication>
#include <QAbstractButton>
#include <QPushButton>

namespace circulation {

VoucherScreen::VoucherScreen(const QString& kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

// Reads a box the way numericValue does: "12abc" gives 12 and an empty box gives 0.
qint64 VoucherScreen::num(const QLineEdit* box) { return numericValue(box->text()); }

void VoucherScreen::proposeSrNo() {
    // The proposal is cleared first, so that if nextSrNo throws, no stale proposal is left to be
    // compared at the save.
    proposedSrNo_.clear();
    proposedSrNo_ = nextSrNo(core::mainDb(), kind_);
    txtSrNo->setText(proposedSrNo_);
}

VoucherBoxes VoucherScreen::voucherBoxes() const {
    VoucherBoxes boxes = readVoucherBoxes(this, dtpDate);
    // The proposal travels with the boxes so that serialToStore can tell an untouched proposal
    // from a serial the user typed.
    boxes.proposedSrNo = proposedSrNo_;
    return boxes;
}

// Another desk may have saved a voucher under the proposed serial meanwhile:
// the slip, the message and the notice show the serial stored.
void VoucherScreen::showSavedVoucher(const VoucherResult& saved) {
    txtVoucherId->setText(QString::number(saved.voucherId));
    txtSrNo->setText(saved.srNo);
}

QGridLayout* VoucherScreen::buildEntryGrid(const QString& dateCaption) {
    // dateCaption_ is kept because the date warnings and the scan message name the date box by
    // this caption.
    dateCaption_ = dateCaption;
    fraForm = newFrame(QString(), QStringLiteral("fraForm"), this);
    // Adding fraForm to entryFrames_ lets LockEntry and UnlockEntry disable and enable it along
    // with the kind's other entry frames.
    entryFrames_ << fraForm;
    auto* grid = new QGridLayout(fraForm);
    dtpDate = new ui::DateBox(fraForm);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    txtSrNo = ui::namedBox(QStringLiteral("txtSrNo"), fraForm);
    txtCardNo = ui::namedBox(QStringLiteral("txtCardNo"), fraForm);
    txtAccessionNo = ui::namedBox(QStringLiteral("txtAccessionNo"), fraForm);
    lblLedger = new ClickLabel(QStringLiteral("(See Ledger)"), QStringLiteral("lblLedger"), fraForm);
    Label15 = new ClickLabel(QStringLiteral("(F4-Search)"), QStringLiteral("Label15"), fraForm);
    // Row 0 holds the captions and row 1 the boxes. The accession box in column 3 gets no caption
    // here; the grid is returned so the caller can add more.
    grid->addWidget(new QLabel(dateCaption, fraForm), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sr No."), fraForm), 0, 1);
    auto* cardCaption = new QHBoxLayout;
    cardCaption->addWidget(new QLabel(QStringLiteral("Card No."), fraForm));
    cardCaption->addWidget(Label15);
    cardCaption->addStretch();
    cardCaption->addWidget(lblLedger);
    grid->addLayout(cardCaption, 0, 2);
    grid->addWidget(dtpDate, 1, 0);
    grid->addWidget(txtSrNo, 1, 1);
    grid->addWidget(txtCardNo, 1, 2);
    grid->addWidget(txtAccessionNo, 1, 3);
    return grid;
}

void VoucherScreen::buildMemberAndBookFrames(QWidget* row) {
    // boxOf finds each box by object name inside row, so both frames must be built before the loop
    // below.
    Frame2 = newMemberFrame(row);
    Frame3 = newBookFrame(row);
    for (auto [box, name] : {std::pair{&txtName, "txtName"}, {&txtGroupName, "txtGroupName"}, {&txtRollNo, "txtRollNo"},
                             {&txtContact1, "txtContact1"}, {&txtContact2, "txtContact2"}, {&txtRemarks, "txtRemarks"},
                             {&txtTitle, "txtTitle"}, {&txtAuthor, "txtAuthor"}, {&txtSubject, "txtSubject"},
                             {&txtPublisher, "txtPublisher"}, {&txtEdition, "txtEdition"}, {&txtYear, "txtYear"},
                             {&txtPages, "txtPages"}, {&txtVol, "txtVol"}})
        *box = boxOf(row, name);
}

QGroupBox* VoucherScreen::buildKeyFrame(QWidget* row) {
    // This frame holds the keys of the voucher, card, group and copy shown. It is hidden but read
    // as text, and an empty box means no key is held (boxForScan and lblLedger_Click test this).
    Frame1 = newFrame(QString(), QStringLiteral("Frame1"), row);
    auto* keys = new QHBoxLayout(Frame1);
    for (auto [box, name] : {std::pair{&txtVoucherId, "txtVoucherId"}, {&txtCardID, "txtCardID"}, {&txtGroupID, "txtGroupID"},
                             {&txtBookID, "txtBookID"}}) {
        *box = ui::namedBox(QLatin1String(name), Frame1);
        keys->addWidget(*box);
    }
    Frame1->hide();
    return Frame1;
}

void VoucherScreen::buildSharedButtons(QWidget* bar) {
    auto button = [bar](const char* caption, const char* name) {
        return ui::namedButton(QLatin1String(name), QLatin1String(caption), bar);
    };
    cmdAdd = ui::namedButton(QStringLiteral("cmdAdd"), members::AddCaption, bar);
    cmdDelete = button("&Delete", "cmdDelete");
    cmdClose = button("&Close", "cmdClose");
    cmdFirst = button("First", "cmdFirst");
    cmdPrev = button("Previous", "cmdPrev");
    cmdNext = button("Next", "cmdNext");
    cmdLast = button("Last", "cmdLast");
    cmdBookIssueRegister = button("Book Issue Register", "cmdBookIssueRegister");
    cmdBookReceiptRegister = button("Book Receipt Register", "cmdBookReceiptRegister");
    // With Qt::NoFocus, Tab skips these two buttons, and clicking them does not take focus away
    // from the box being typed in.
    for (QPushButton* b : {cmdDelete, cmdPrev})
        b->setFocusPolicy(Qt::NoFocus);
}

void VoucherScreen::connectSharedHandlers() {
    connect(cmdAdd, &QPushButton::clicked, this, &VoucherScreen::cmdAdd_Click);
    connect(cmdFirst, &QPushButton::clicked, this, &VoucherScreen::cmdFirst_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &VoucherScreen::cmdPrev_Click);
    connect(cmdNext, &QPushButton::clicked, this, &VoucherScreen::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &VoucherScreen::cmdLast_Click);
    connect(cmdBookIssueRegister, &QPushButton::clicked, this, &VoucherScreen::cmdBookIssueRegister_Click);
    connect(cmdBookReceiptRegister, &QPushButton::clicked, this, &VoucherScreen::cmdBookReceiptRegister_Click);
    connect(lblLedger, &ClickLabel::clicked, this, &VoucherScreen::lblLedger_Click);
    // fraSearch must already exist when this connection is made.
    connect(fraSearch, &MemberSearchPanel::picked, this, &VoucherScreen::memberPicked);
}

void VoucherScreen::setUpSharedKeys() {
    keys_ = new ui::KeyHelper(this);
    // Return moves on as Tab would, and Escape presses Close.
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    fraSearch->installKeys(keys_);
    for (QLineEdit* box : {txtSrNo, txtCardNo})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressDecimal(k); });
    keys_->onScan([this](QWidget* control, const QString& scanned, const std::function<void()>& undo) {
        return takeScan(control, scanned, undo);
    });
    // textEdited fires only for the user's own edits, not for setText, so boxes filled by a
    // look-up or from a stored voucher are never marked for a look-up.
    connect(txtCardNo, &QLineEdit::textEdited, this, [this] { cardTyped_ = true; });
    connect(txtAccessionNo, &QLineEdit::textEdited, this, [this] { copyTyped_ = true; });
    // Tab or a click out of the box finds what was typed, as Return does.
    keys_->onLeave(txtCardNo, [this] { ui::errorTrap([&] { lookUpWhatWasTyped(true, false); }); });
    keys_->onLeave(txtAccessionNo, [this] { ui::errorTrap([&] { lookUpWhatWasTyped(false, true); }); });
}

bool VoucherScreen::lookUpWhatWasTyped(bool card, bool copy) {
    // The ui::boxSerial value is taken before the look-ups. If a look-up changes it, the remaining
    // look-up is skipped and false tells the caller to stop.
    const quint64 boxes = ui::boxSerial();
    if (card && cardTyped_) {
        // Each flag is cleared before its look-up runs, so a look-up that throws or refuses is not
        // repeated on the next leave.
        cardTyped_ = false;
        lookUpCard();
        if (ui::boxSerial() != boxes)
            return false;
    }
    // An emptied box has nothing to find; the save names it.
    if (copy && copyTyped_ && !txtAccessionNo->text().isEmpty()) {
        copyTyped_ = false;
        lookUpCopy();
        if (ui::boxSerial() != boxes)
            return false;
    }
    return true;
}

void VoucherScreen::forgetTyping() {
    cardTyped_ = false;
    copyTyped_ = false;
}

void VoucherScreen::chainTabOrder(const QList<QWidget*>& order) {
    // Each widget tabs to the next one in the list, so {a, b, c} gives a to b to c; the last does
    // not wrap back to the first.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void VoucherScreen::Form_Load() {
    ui::errorTrap([&] {
        ui::placeScreen(this, 12, 0);
        core::OpenMainDatabase();   // before the font: it is read from the settings row
        const QString font = core::LocalFontName();
        if (!font.isEmpty())
            txtTitle->setFont(ui::localTextFont(font, 15, txtTitle->font()));
        dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        // A new entry's date starts at today; datesAgreed warns when the date saved differs from
        // it.
        dtpDate->setDate(sys::today());
        // Entry stays locked until an entry begins or a voucher is shown.
        LockEntry();
        loadSearchPanels();
        fraSearch->hide();
        // With ModifyMode 1, the screen opens on the handed-over voucher, as navigate sets up;
        // otherwise it opens on an empty form.
        if (core::ModifyMode == 1)
            showModifiedVoucher();
        else
            clearVoucherForm();
    });
}

void VoucherScreen::LockEntry() {
    for (QGroupBox* frame : entryFrames_)
        frame->setEnabled(false);
    Frame2->setEnabled(false);
    Frame3->setEnabled(false);
}

void VoucherScreen::UnlockEntry() {
    for (QGroupBox* frame : entryFrames_)
        frame->setEnabled(true);
    // In both LockEntry and UnlockEntry, the member and book frames stay disabled; UnlockEntry
    // enables only the entry frames.
    Frame2->setEnabled(false);
    Frame3->setEnabled(false);
}

void VoucherScreen::cmdAdd_Click() {
    ui::errorTrap([&] {
        // A typed date that does not stand stops the click in every mode.
        if (!ui::typedDatesStand(this))
            return;
        const QString mode = cmdAdd->text();
        if (mode == members::AddCaption) {
            startNewVoucher();
            return;
        }
        // The SaveUnderWay guard lives until the save or update returns.
        const db::SaveUnderWay saving;
        // Boxes typed into but not yet left are looked up first, so the save uses the card and
        // copy the boxes name. A look-up that changes the boxes stops the save.
        if (!lookUpWhatWasTyped())
            return;
        else if (mode == members::SaveCaption)
            saveVoucher();
        else
            updateVoucher();
    });
}

bool VoucherScreen::showCardOfBox() {
    cardTyped_ = false;
    // The card is looked up by card number. If it is refused, the member already shown stays as it
    // was.
    const auto card = cardByNumber(core::mainDb(), num(txtCardNo));
    if (!card) {
        showNotice(this, cardNotValid());
        return false;
    }
    showMember(this, *card, false);
    copyToCheckAgain();
    return true;
}

void VoucherScreen::copyToCheckAgain() {
    // What a new voucher's look-up checked of the copy held for the card shown
    // before. A stored voucher's copy is checked against its own loan at the save.
    if (cmdAdd->text() == members::SaveCaption && !txtAccessionNo->text().isEmpty())
        copyTyped_ = true;
}

std::optional<CopyInfo> VoucherScreen::showCopyOfBox() {
    copyTyped_ = false;
    // The text is matched as either an accession number or a barcode, so a scanned label also
    // finds the copy.
    const auto copy = copyByAccessionOrBarcode(core::mainDb(), txtAccessionNo->text());
    if (!copy) {
        showNotice(this, accessionNotValid());
        return std::nullopt;
    }
    showCopy(this, *copy);
    return copy;
}

QString VoucherScreen::entryWord() const {
    return kind_ == ReceiptKind ? QStringLiteral("receipt") : QStringLiteral("issue");
}

// In Add mode, a scan first begins the entry as the button would; if that leaves the button on
// Save, the card box takes the scan. While saving, the card box takes scans until a card is held,
// then the accession box until a copy is held. With both held, or while updating, no box takes a
// scan.
QLineEdit* VoucherScreen::boxForScan() {
    const QString mode = cmdAdd->text();
    if (mode == members::AddCaption) {
        cmdAdd_Click();
        return cmdAdd->text() == members::SaveCaption ? txtCardNo : nullptr;
    }
    if (mode != members::SaveCaption)
        return nullptr;
    if (txtCardID->text().isEmpty())
        return txtCardNo;
    if (txtBookID->text().isEmpty())
        return txtAccessionNo;
    return nullptr;
}

bool VoucherScreen::takeScan(QWidget* control, const QString& scanned, const std::function<void()>& undo) {
    // Scanned into its own box, a card or a copy is typed there (a refusal
    // left the box's text selected, so it replaces it).
    if (control == txtCardNo || control == txtAccessionNo)
        return false;
    // A finder's box searches by what is scanned into it.
    for (QWidget* w = control; w && w != this; w = w->parentWidget())
        if (qobject_cast<MemberSearchPanel*>(w) || qobject_cast<BookSearchPanel*>(w))
            return false;
    // undo removes what the scanner typed into the focused control, before anything else runs.
    undo();
    ui::errorTrap([&] {
        const QString mode = cmdAdd->text();
        QLineEdit* box = boxForScan();
        if (!box) {
            if (mode == members::AddCaption)
                return;   // the entry could not begin; what stopped it has been said
            // A caption registered in scanCaptions_ names the control first; failing that, the
            // date caption, the serial's caption, or a button's text without its shortcut
            // ampersand is used.
            QString caption = scanCaptions_.value(control);
            if (caption.isEmpty()) {
                if (control == dtpDate)
                    caption = dateCaption_;
                else if (control == txtSrNo)
                    caption = QStringLiteral("Sr No.");
                else if (auto* button = qobject_cast<QAbstractButton*>(control))
                    caption = button->text().remove(QLatin1Char('&'));
                else
                    caption = QStringLiteral("This place");
            }
            // For example, a scan landing on Next while an issue is being saved reads "Next does
            // not take a scan. Save this issue first, then scan the next card or book."
            ui::msgBox(caption + QStringLiteral(" does not take a scan.\n%1 this %2 first, then scan the next card or book.")
                                     .arg(mode == members::SaveCaption ? QStringLiteral("Save") : QStringLiteral("Update"),
                                          entryWord()),
                       ui::Information);
            return;
        }
        // What the box's own filter would have let through of the keys.
        QString text;
        // Only the card box filters: each character is run through KeyPressDecimal and dropped
        // when it comes back as 0, just as typing it would be.
        for (const QChar c : scanned) {
            int key = c.unicode();
            if (box == txtCardNo)
                core::KeyPressDecimal(key);
            if (key != 0)
                text += c;
        }
        box->setFocus(Qt::OtherFocusReason);
        // setText does not fire textEdited, so the typed flag is set by hand on the next line.
        box->setText(text);
        (box == txtCardNo ? cardTyped_ : copyTyped_) = true;
        // Then the scanner's Return, as the box takes a typed one.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // sendEvent delivers the key synchronously, so the box handles this Return before takeScan
        // returns true.
        QApplication::sendEvent(box, &enter);
    });
    return true;
}

bool VoucherScreen::datesAgreed(const QDate& issuedOn) {
    const QDate date = dtpDate->date(), today = sys::today();
    const auto shown = [](const QDate& d) { return d.toString(QStringLiteral("dd-MM-yyyy")); };
    QStringList named;
    // An invalid issuedOn skips the first check, so only the check against today is made.
    if (issuedOn.isValid() && date < issuedOn)
        named << QStringLiteral("The Date Of Return, %1, is before the Date Of Issue, %2.").arg(shown(date), shown(issuedOn));
    if (date != today)
        named << QStringLiteral("The %1, %2, is not today's date, %3.").arg(dateCaption_, shown(date), shown(today));
    if (named.isEmpty())
        return true;
    // DefaultButton2 makes No the default, so a Return keeps the date under question; answering No
    // returns focus to the date box.
    if (ui::msgBox(named.join(QLatin1Char('\n')) + QStringLiteral("\n\nDo you want to Save this %1 with the date %2?")
                                                      .arg(entryWord(), shown(date)),
                   ui::YesNo | ui::Question | ui::DefaultButton2, dateCaption_) == ui::Yes)
        return true;
    dtpDate->setFocus();
    return false;
}

void VoucherScreen::openMemberSearch() {
    fraSearch->show();
    // The search opens with focus in its first search box.
    fraSearch->txtSrch(0)->setFocus();
}

// remove is the kind's delete function, called with the key in the id box. The result is true only
// when it was called, and false when the box was empty or the user answered No.
bool VoucherScreen::deleteShownVoucher(void (*remove)(db::Database&, qint64)) {
    if (txtVoucherId->text().isEmpty()) {
        members::notice(QStringLiteral("No Entry to delete."));
        return false;
    }
    const qint64 id = num(txtVoucherId);
    if (!members::askYesNo(deleteQuestion(core::mainDb(), id)))
        return false;
    remove(core::mainDb(), id);
    return true;
}

void VoucherScreen::showStoredVoucher(std::initializer_list<std::pair<const char*, const char*>> boxColumns) {
    showVoucherRow(this, dtpDate, boxColumns);
    // The boxes just filled are not looked up again on leave or at the save.
    forgetTyping();
    UnlockEntry();
}

void VoucherScreen::navigate(VoucherMove move) {
    ui::errorTrap([&] {
        // stepVoucher is given the id box's text; when it finds no voucher, the form stays as it
        // was.
        if (!stepVoucher(kind_, move, txtVoucherId->text()))
            return;
        // The form is cleared before the found voucher is shown, with ModifyMode set to 1, as when
        // the screen opens on a voucher.
        clearVoucherForm();
        UnlockEntry();
        core::ModifyMode = 1;
        showModifiedVoucher();
    });
}

void VoucherScreen::cmdFirst_Click() { navigate(VoucherMove::First); }
void VoucherScreen::cmdPrev_Click() { navigate(VoucherMove::Previous); }
void VoucherScreen::cmdNext_Click() { navigate(VoucherMove::Next); }
void VoucherScreen::cmdLast_Click() { navigate(VoucherMove::Last); }

void VoucherScreen::memberPicked(const QString& key) {
    ui::errorTrap([&] {
        // An empty key from the panel shows no member; the panel still closes and focus returns to
        // the card box.
        const auto card = key.isEmpty() ? std::nullopt : cardById(core::mainDb(), numericValue(key));
        if (card) {
            showMember(this, *card, true);
            cardTyped_ = false;   // the card picked, not the first of its number
            copyToCheckAgain();
        }
        fraSearch->hide();
        txtCardNo->setFocus();
    });
}

void VoucherScreen::lblLedger_Click() {
    // With no card held there is no ledger to open, so the click is ignored.
    if (txtCardID->text().isEmpty())
        return;
    ui::errorTrap([&] {
        // The ledger receives the member's key and details as the boxes show them.
        openMemberLedger({txtCardID->text(), txtCardNo->text(), txtName->text(), txtGroupName->text(), txtRollNo->text()});
    });
}

void VoucherScreen::cmdBookIssueRegister_Click() {
    // Each register opens by its form name, whichever kind this screen serves.
    ui::errorTrap([] { openRegister(QStringLiteral("frmBookIssueRegister")); });
}

void VoucherScreen::cmdBookReceiptRegister_Click() {
    ui::errorTrap([] { openRegister(QStringLiteral("frmBookReceiptRegister")); });
}

}
