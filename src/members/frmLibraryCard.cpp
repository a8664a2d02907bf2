/*
 * Builds and runs the library card screen. Its parts are an entry frame for one card, a hidden
 * frame holding the card key, group key and photo path, a button bar, the validity and import
 * panes and the card list. The constructor builds every widget, then the key helper and signal
 * wiring, then Form_Load, which locks entry and fills the list. The Add button's caption is the
 * screen's mode: Add opens a blank form, Save stores a new card, and any other caption (Update,
 * set by ShowCard) rewrites the shown card; backToIdle returns it to Add. SMS and both print
 * actions go through cardScreenHooks, and the print buttons fall back to the printing module when
 * no hook is set.
 */
#include "members/frmLibraryCard.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/ScreenFrame.h"
#include "members/CardImportPane.h"
#include "members/CardRecord.h"
#include "members/CardScreenHooks.h"
#include "members/ScreenHelpers.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/Clock.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/QueryListModel.h"
#include "printing/CardPrints.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace members {
namespace {

// Sizes both the imgPhoto label and the placeholder pixmap, so the placeholder fills the label
// exactly. The head and shoulder coordinates in placeholderPhoto are laid out for 120 by 140 and
// must move with this size.
const QSize PhotoSize(120, 140);
// How long after the screen opens the card prints get ready.
constexpr int PrintPrepareDelayMs = 400;

// Draws the picture kept in the hidden imgHappy, which ShowPhoto copies into imgPhoto whenever the
// photo path is empty.
QPixmap placeholderPhoto() {
    QPixmap p(PhotoSize);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
    // pixmap.
    painter.drawRect(p.rect().adjusted(0, 0, -1, -1));
    painter.drawEllipse(QRect(35, 20, 50, 50));
    // Qt angles count sixteenths of a degree, so 180 * 16 = 2880 draws the upper half-ellipse used
    // as shoulders.
    painter.drawArc(QRect(15, 80, 90, 80), 0, 180 * 16);
    painter.setPen(Qt::darkGray);
    painter.drawText(p.rect().adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("No Photo"));
    return p;
}

}

// The order matters: buildForm creates every widget pointer that setCancelButton, the connect
// steps and the key setup use, and Form_Load comes last because it fills the list and locks entry.
frmLibraryCard::frmLibraryCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmLibraryCard"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ui::oleColor(0xC0FFC0));
    setPalette(p);
    buildForm();
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    connectEntry();
    connectList();
    setUpEntryKeys();
    setUpListKeys();
    // The same 1000 by 720 size that buildForm resizes to.
    fitOnFirstShow(this, QSize(1000, 720));
    ui::errorTrap([&] { Form_Load(); });
    // While the librarian picks the cards, their prints get ready: the first
    // click then costs what any later one does. Not at once, so the screen
    // itself opens no slower.
    QTimer::singleShot(PrintPrepareDelayMs, this, [] { printing::prepareCardPrints(); });
}

void frmLibraryCard::buildForm() {
    QLabel* heading = newHeading(QStringLiteral("LIBRARY CARD ENTRY FORM"), this);
    // The hidden boxes must exist before connectEntry wires txtGroupName's edits to clear
    // txtGroupID.
    buildHiddenFrame();

    // The group pick-list shown beside the entry frame. Only its first column is visible.
    lvwTemp = new QTreeWidget(this);
    lvwTemp->setObjectName(QStringLiteral("lvwTemp"));
    lvwTemp->setRootIsDecorated(false);
    lvwTemp->setColumnCount(2);
    lvwTemp->setHeaderLabels({QString(), QString()});
    lvwTemp->setHeaderHidden(true);
    lvwTemp->setColumnHidden(1, true);
    lvwTemp->setFixedWidth(ui::twipsToPixels(3700));
    // Retaining its size when hidden keeps the entry frame from widening and narrowing each time
    // the pick-list is shown or hidden.
    QSizePolicy keep = lvwTemp->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lvwTemp->setSizePolicy(keep);
    lvwTemp->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(buildEntryFrame(), 1);
    top->addWidget(lvwTemp);

    // Outside the layout: the SMS panel lays this frame over the screen.
    fraSMS = new QGroupBox(this);
    fraSMS->setObjectName(QStringLiteral("fraSMS"));
    fraSMS->hide();
    // The import pane gets two callbacks: one empties the card model and one refills it through
    // FillCardList. cards_ is made in buildListFrame later in this method, so neither may run
    // before buildForm returns.
    fraImport = new CardImportPane({[this] { cards_->clear(); }, [this] { FillCardList(); }}, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(buildButtons());
    layout->addWidget(buildValidityPane());
    layout->addWidget(fraImport);
    layout->addWidget(buildListFrame(), 1);
    resize(1000, 720);
}

// Every entry box, the date box and imgPhoto are children of fraForm, so LockEntry's single
// setEnabled(false) disables them all, and imgPhoto_Click checks the same flag.
QWidget* frmLibraryCard::buildEntryFrame() {
    fraForm = new QGroupBox(this);
    fraForm->setObjectName(QStringLiteral("fraForm"));
    txtCardNo = ui::namedBox(QStringLiteral("txtCardNo"), fraForm);
    txtGroupName = ui::namedBox(QStringLiteral("txtGroupName"), fraForm);
    txtRollNo = ui::namedBox(QStringLiteral("txtRollNo"), fraForm);
    txtName = ui::namedBox(QStringLiteral("txtName"), fraForm);
    txtFatherName = ui::namedBox(QStringLiteral("txtFatherName"), fraForm);
    txtAddress = ui::namedBox(QStringLiteral("txtAddress"), fraForm);
    txtCity = ui::namedBox(QStringLiteral("txtCity"), fraForm);
    txtDistt = ui::namedBox(QStringLiteral("txtDistt"), fraForm);
    txtContact1 = ui::namedBox(QStringLiteral("txtContact1"), fraForm);
    txtContact2 = ui::namedBox(QStringLiteral("txtContact2"), fraForm);
    txtRemarks = ui::namedBox(QStringLiteral("txtRemarks"), fraForm);
    dtpDate = datePicker(QStringLiteral("dtpDate"), QStringLiteral("Click to Choose Start Date"), fraForm);
    imgPhoto = new QLabel(fraForm);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setFixedSize(PhotoSize);
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setFrameShape(QFrame::Box);
    // Mouse tracking lets MouseMove reach imgPhoto without a button held; connectEntry uses it to
    // refresh the tooltip.
    imgPhoto->setMouseTracking(true);
    imgPhoto->setCursor(Qt::PointingHandCursor);

    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Card No."), txtCardNo);
    left->addRow(QStringLiteral("Group"), txtGroupName);
    left->addRow(QStringLiteral("Roll No."), txtRollNo);
    left->addRow(QStringLiteral("Name"), txtName);
    left->addRow(QStringLiteral("Father's Name"), txtFatherName);
    left->addRow(QStringLiteral("Address"), txtAddress);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("City / Village"), txtCity);
    right->addRow(QStringLiteral("Distt. / Tehsil"), txtDistt);
    right->addRow(QStringLiteral("Contact No. 1"), txtContact1);
    right->addRow(QStringLiteral("Contact No. 2"), txtContact2);
    right->addRow(QStringLiteral("Remarks"), txtRemarks);
    right->addRow(QStringLiteral("Valid Upto"), dtpDate);
    auto* row = new QHBoxLayout(fraForm);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    row->addWidget(imgPhoto, 0, Qt::AlignTop);
    return fraForm;
}

QWidget* frmLibraryCard::buildButtons() {
    auto* bar = new QWidget(this);
    cmdAdd = ui::namedButton(QStringLiteral("cmdAdd"), AddCaption, bar);
    cmdDelete = ui::namedButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), bar);
    // Delete takes focus only by a click, so tabbing through the form never stops on it;
    // connectEntry also leaves it out of the tab chain.
    cmdDelete->setFocusPolicy(Qt::ClickFocus);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), bar);
    cmdValidity = ui::namedButton(QStringLiteral("cmdValidity"), QStringLiteral("Validity"), bar);
    cmdIdentityCard = ui::namedButton(QStringLiteral("cmdIdentityCard"), QStringLiteral("Print Identity Cards"), bar);
    cmdPrintList = ui::namedButton(QStringLiteral("cmdPrintList"), QStringLiteral("Print List"), bar);
    cmdExport = ui::namedButton(QStringLiteral("cmdExport"), QStringLiteral("Export to Excel"), bar);
    cmdImport = ui::namedButton(QStringLiteral("cmdImport"), QStringLiteral("Import From Excel"), bar);
    // The SMS panel answers this button (it plugs in through the screen's hooks).
    cmdSMS = ui::namedButton(QStringLiteral("cmdSMS"), QStringLiteral("SMS"), bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Add, Delete and Close sit at the left; the stretch pushes the list and export buttons to the
    // right edge.
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdClose})
        row->addWidget(b);
    row->addStretch();
    for (QPushButton* b : {cmdValidity, cmdIdentityCard, cmdPrintList, cmdExport, cmdImport, cmdSMS})
        row->addWidget(b);
    return bar;
}

// These boxes hold the screen's state. An empty txtCardID means no stored card is shown, which
// update and delete both check; txtGroupID is the picked group; txtPhoto is the photo path.
void frmLibraryCard::buildHiddenFrame() {
    // Values the screen carries but never shows.
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("fraHidden"));
    txtCardID = ui::namedBox(QStringLiteral("txtCardID"), hidden);
    txtGroupID = ui::namedBox(QStringLiteral("txtGroupID"), hidden);
    txtPhoto = ui::namedBox(QStringLiteral("txtPhoto"), hidden);
    imgHappy = new QLabel(hidden);
    imgHappy->setObjectName(QStringLiteral("imgHappy"));
    imgHappy->setPixmap(placeholderPhoto());
    hidden->hide();
}

void frmLibraryCard::connectEntry() {
    connect(cmdAdd, &QPushButton::clicked, this, &frmLibraryCard::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmLibraryCard::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLibraryCard::cmdClose_Click);
    connect(cmdIdentityCard, &QPushButton::clicked, this, &frmLibraryCard::SendToPrinting);
    connect(cmdPrintList, &QPushButton::clicked, this, &frmLibraryCard::SendToPrinting1);
    connect(cmdExport, &QPushButton::clicked, this, &frmLibraryCard::cmdExport_Click);
    connect(cmdImport, &QPushButton::clicked, this, &frmLibraryCard::cmdImport_Click);
    // A release over the photo acts as its click.
    onEvent(imgPhoto, QEvent::MouseButtonRelease, [this] { imgPhoto_Click(); });
    // Hovering replaces the tooltip that ShowPhoto set with the bare text of txtPhoto.
    onEvent(imgPhoto, QEvent::MouseMove, [this] { imgPhoto->setToolTip(txtPhoto->text()); });

    // Every change of the group box offers the matching groups; a change the
    // user makes (typing, pasting) also drops the picked group, so a card never
    // shows one group's name with another group's rules.
    connect(txtGroupName, &QLineEdit::textChanged, this, &frmLibraryCard::txtGroupName_Change);
    // textEdited fires only for the user's own edits, not for setText, so ShowCard can set
    // txtGroupID and then txtGroupName without losing the key.
    connect(txtGroupName, &QLineEdit::textEdited, txtGroupID, &QLineEdit::clear);
    // Entering the box also offers the groups, before anything is typed.
    onFocusIn(txtGroupName, [this] { txtGroupName_Change(); });
    connect(lvwTemp, &QTreeWidget::itemDoubleClicked, this, [this] { lvwTemp_DblClick(); });

    QWidget* order[] = {txtCardNo, txtGroupName, txtRollNo, txtName, txtFatherName, txtAddress, txtCity,
                        txtDistt, txtContact1, txtContact2, txtRemarks, dtpDate, cmdAdd, cmdClose};
    // Each widget is chained after the one before it, so the 14 entries give 13 setTabOrder calls
    // ending at dtpDate, cmdAdd, cmdClose.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Card, group and roll number take at most 50 characters and the personal fields at most 255.
// txtRemarks is given no limit here.
void frmLibraryCard::setUpEntryKeys() {
    keys_->onKeyPress(txtCardNo, [](int& k) { core::KeyPressNumberList(k); });
    for (QLineEdit* box : {txtCardNo, txtGroupName, txtRollNo})
        keys_->setMaxLength(box, 50);
    for (QLineEdit* box : {txtName, txtFatherName, txtAddress, txtCity, txtDistt, txtContact1, txtContact2})
        keys_->setMaxLength(box, 255);
    for (QLineEdit* box : {txtCardNo, txtGroupName, txtRollNo, txtName, txtContact1, txtContact2, txtRemarks})
        keys_->setSelectOnFocus(box);
    // Keys pressed in the group box go to the type-ahead handler, which works with the lvwTemp
    // pick-list.
    keys_->onKeyDown(txtGroupName, [this](int& k, int) { TypeAheadKeyDown(k); });
    keys_->onKeyDown(lvwTemp, [this](int& k, int) { lvwTemp_KeyDown(k); });
}

// The default Valid Upto is 365 days ahead, so across a 29 February it lands one day before the
// same calendar day next year. The validity range runs from 30 days back to 30 days ahead.
void frmLibraryCard::Form_Load() {
    ui::placeScreen(this, 12, 0);
    core::OpenMainDatabase();
    const QDate today = sys::today();
    dtpDate->setDate(today.addDays(365));
    dtpFromDate->setDate(today.addDays(-30));
    dtpToDate->setDate(today.addDays(30));
    fraSMS->hide();
    LoadSmsTemplates();
    cboSearch->setCurrentIndex(0);
    cboSearch1->setCurrentIndex(1);
    // Locking comes before the list is filled and the form cleared, so the screen opens with entry
    // disabled.
    LockEntry();
    FillCardList();
    ClearCardForm();
}

void frmLibraryCard::cmdAdd_Click() {
    ui::errorTrap([&] {
        // A typed date that does not pass ui::typedDatesStand stops every mode of this button.
        if (!ui::typedDatesStand(this))
            return;
        if (cmdAdd->text() == AddCaption) {
            UnlockEntry();
            cmdDelete->setEnabled(false);
            // The form is cleared before the proposed number is written; the other order would
            // erase the number.
            ClearCardForm();
            txtCardNo->setFocus();
            cmdAdd->setText(SaveCaption);
            cmdClose->setText(QStringLiteral("&Cancel"));
            // The number is only a proposal shown to the user. saveNewCard zeroes the card key and
            // takes the one addCard returns.
            txtCardNo->setText(QString::number(proposedCardNo(core::mainDb())));
            return;
        }
        // The guard is made only after the Add branch, so opening a blank form starts no save. It
        // lives until the save or update returns.
        const db::SaveUnderWay saving;
        if (!entryChecksPass())
            return;
        if (cmdAdd->text() == SaveCaption)
            saveNewCard();
        else
            updateShownCard();
    });
}

// The checks run in order; the first that fails shows its notice, focuses its box and stops the
// save.
bool frmLibraryCard::entryChecksPass() {
    if (txtCardNo->text().isEmpty()) {
        notice(QStringLiteral("Fill up CardNo"));
        txtCardNo->setFocus();
        return false;
    }
    if (txtGroupName->text().isEmpty()) {
        notice(QStringLiteral("Fill up Group Name"));
        txtGroupName->setFocus();
        return false;
    }
    // With no group picked from the list, a name typed exactly as a group's own is accepted
    // through takeGroupNamedInBox.
    if (txtGroupID->text().isEmpty() && !takeGroupNamedInBox()) {
        notice(QStringLiteral("Group Name is not valid"));
        txtGroupName->setFocus();
        return false;
    }
    if (txtName->text().isEmpty()) {
        notice(QStringLiteral("Fill up Name"));
        txtName->setFocus();
        return false;
    }
    // Paths longer than MaxPhotoPathLength are refused before any write, and focus goes back to
    // the name box.
    if (txtPhoto->text().size() > MaxPhotoPathLength) {
        ui::msgBox(QStringLiteral("Card Holder's Photo is stored at \n") + txtPhoto->text() +
                   QStringLiteral("\n\nThis Path is too Long\nKindly Select Photo from a location where Total Path "
                                  "length becomes less than 255 characters long"));
        txtName->setFocus();
        return false;
    }
    return true;
}

void frmLibraryCard::saveNewCard() {
    // The card is stored whole or not at all, under a key taken where it is
    // inserted (another desk may add a card meanwhile); only then does the
    // screen move on.
    Card card = WriteCardFields();
    // Zero leaves the key to addCard, whatever txtCardID held before.
    card.cardId = 0;
    const qint64 newKey = addCard(core::mainDb(), card);
    // The new key goes into the hidden box at once, so the following steps see the stored card.
    txtCardID->setText(QString::number(newKey));
    // What follows the stored card reports its failure and carries on, so
    // nothing invites a second Save of the same card.
    core::reportedStep([&] { cards_->refreshKey(newKey); });
    const NewMember member{newKey, txtContact1->text(), txtContact2->text()};
    // An answer known at once is shown before the screen empties; a gateway
    // still answering leaves the desk free, and its box follows.
    SendNewMemberSms(member, [](const QString& answer) {
        notice(QStringLiteral("New Card has been Added.\n") + answer);
        if (const auto& followUp = cardScreenHooks().afterNewMemberNotice)
            core::reportedStep([&] { followUp(); });
    });
    core::reportedStep([&] { backToIdle(); });
    // Repeated after backToIdle because reportedStep passes over a failure, and the button must
    // leave the Save caption in any case.
    cmdAdd->setText(AddCaption);
    cmdDelete->setEnabled(true);
}

// Unlike saveNewCard, none of these steps runs under reportedStep, so an exception from updateCard
// skips the row refresh, the notice and backToIdle.
void frmLibraryCard::updateShownCard() {
    if (txtCardID->text().isEmpty()) {
        notice(QStringLiteral("No Card has been Selected to Update\nPlease Double Click on the Card which you wish to Update"));
        return;
    }
    // The key comes from txtCardID, set by ShowCard, so the stored row with that key is the one
    // rewritten.
    const Card card = WriteCardFields();
    updateCard(core::mainDb(), card);
    cards_->refreshKey(card.cardId);
    notice(QStringLiteral("Card has been Updated Successfully"));
    backToIdle();
    cmdDelete->setEnabled(true);
}

// Called after a save, an update and a delete. It leaves the button at Add, Close at Close and the
// entry frame disabled.
void frmLibraryCard::backToIdle() {
    ClearCardForm();
    cmdAdd->setText(AddCaption);
    cmdClose->setText(QStringLiteral("&Close"));
    LockEntry();
}

// Vouchers are checked before the user is asked, so a card with transactions never reaches the
// question.
void frmLibraryCard::cmdDelete_Click() {
    ui::errorTrap([&] {
        const db::SaveUnderWay saving;
        if (txtCardID->text().isEmpty()) {
            notice(QStringLiteral("No Card to delete."));
            return;
        }
        const qint64 id = qint64(db::Val(txtCardID->text()));
        if (cardHasVouchers(core::mainDb(), id)) {
            ui::msgBox(QStringLiteral("This Card has been used in Transactions and can not be deleted"), ui::Critical);
            return;
        }
        const auto card = findCard(core::mainDb(), id);
        // A key in the box with no card behind it is raised as an error instead of being deleted.
        if (!card)
            throw err::noCurrentRecord();
        // The question names the card by number and name read back from the database, not from the
        // boxes.
        const QString question = QStringLiteral("Card No: ") + QString::number(card->cardNo) + QStringLiteral("\nName: ") +
                                 card->name + QStringLiteral("\n\nAre you sure you want to Delete this Card?");
        if (!askYesNo(question))
            return;
        // Another desk may have issued a book on the card since the question.
        if (!deleteCard(core::mainDb(), id)) {
            ui::msgBox(QStringLiteral("This Card has been used in Transactions and can not be deleted"), ui::Critical);
            return;
        }
        // Only the deleted row leaves the list model; the rest of the list is not reloaded.
        cards_->removeKey(id);
        backToIdle();
        notice(QStringLiteral("Card deleted."));
    });
}

// One click closes one layer: the import pane if shown, else the validity pane, and only with both
// hidden the screen itself.
void frmLibraryCard::cmdClose_Click() {
    ui::errorTrap([&] {
        if (fraImport->isVisible())
            fraImport->hide();
        else if (fraValidity->isVisible())
            fraValidity->hide();
        else
            core::unloadScreen(this);
    });
}

void frmLibraryCard::cmdExport_Click() { exportCardsToWorkbook(); }

void frmLibraryCard::cmdImport_Click() { fraImport->show(); }

// Each Card built here carries the current session from core, for an update as well as a new card.
Card frmLibraryCard::WriteCardFields() const {
    Card c;
    c.cardId = qint64(db::Val(txtCardID->text()));
    // cardNumberOf turns the box text into the card number, the same number ShowCard writes back
    // with QString::number.
    c.cardNo = cardNumberOf(txtCardNo->text());
    c.groupId = qint64(db::Val(txtGroupID->text()));
    c.groupName = txtGroupName->text();
    c.rollNo = txtRollNo->text();
    c.name = txtName->text();
    c.fatherName = txtFatherName->text();
    c.address = txtAddress->text();
    c.city = txtCity->text();
    c.distt = txtDistt->text();
    c.contact1 = txtContact1->text();
    c.contact2 = txtContact2->text();
    c.remarks = txtRemarks->text();
    c.sessionId = core::CurrentSessionID;
    c.sessionName = core::CurrentSessionName;
    c.photoPath = txtPhoto->text();
    c.validUpto = dtpDate->storedDate();
    return c;
}

// Puts the screen in Update mode with the card's values. The group key is set before the group
// name so that the textEdited wiring leaves it alone.
void frmLibraryCard::ShowCard(const Card& card) {
    ui::errorTrap([&] {
        UnlockEntry();
        cmdClose->setText(QStringLiteral("&Cancel"));
        cmdAdd->setText(UpdateCaption);
        txtCardID->setText(QString::number(card.cardId));
        txtCardNo->setText(QString::number(card.cardNo));
        txtGroupID->setText(QString::number(card.groupId));
        txtGroupName->setText(card.groupName);
        txtRollNo->setText(card.rollNo);
        txtName->setText(card.name);
        txtContact1->setText(card.contact1);
        txtContact2->setText(card.contact2);
        txtRemarks->setText(card.remarks);
        txtFatherName->setText(card.fatherName);
        txtAddress->setText(card.address);
        txtCity->setText(card.city);
        txtDistt->setText(card.distt);
        txtPhoto->setText(card.photoPath);
        // A date stored before the box's range was kept shows as stored, and an update keeps it.
        dtpDate->showStored(card.validUpto.isValid() ? card.validUpto : sys::today().addDays(365));
        // Reads the path back from txtPhoto, so the picture always matches the box that a later
        // save writes.
        ShowPhoto(txtPhoto->text());
        // Focus and selection land on the card number, ready to be overtyped.
        txtCardNo->setFocus();
        txtCardNo->selectAll();
    });
}

void frmLibraryCard::ClearCardForm() {
    ui::errorTrap([&] {
        // The SMS panel's message and the import pane's boxes too.
        clearFormKeepingSearch(this, txtSearch, txtSearch1);
        // Saves change their one row in place; only a list of expiring cards
        // falls back to the plain search here.
        if (validityListed_)
            FillCardList();
        // The pick-list is hidden with each clear; it keeps its space through the size policy set
        // in buildForm.
        lvwTemp->hide();
        resetTextBoxColors();
        // ShowPhoto reads txtPhoto after the clear, so the picture follows what the box now holds:
        // the placeholder when it is empty.
        ShowPhoto(txtPhoto->text());
    });
}

// LockEntry and UnlockEntry both hide the import and validity panes; they differ only in whether
// the form is enabled.
void frmLibraryCard::LockEntry() {
    fraForm->setEnabled(false);
    fraImport->hide();
    fraValidity->hide();
}

void frmLibraryCard::UnlockEntry() {
    fraForm->setEnabled(true);
    fraImport->hide();
    fraValidity->hide();
}

void frmLibraryCard::resetTextBoxColors() {
    ui::errorTrap([&] { members::resetTextBoxColors(this); });
}

// Clicks are ignored while the form is locked. The file dialog starts from the current photo path,
// and an empty choice means the user cancelled.
void frmLibraryCard::imgPhoto_Click() {
    if (!fraForm->isEnabled())
        return;
    try {
        const QString chosen = ui::openFileName(QString(), QString(), txtPhoto->text(), ui::FileUse::Photo);
        if (chosen.isEmpty())
            return;
        txtPhoto->setText(chosen);
        ShowPhoto(chosen);
    } catch (const AppError& e) {
        ui::msgBox(QStringLiteral("Information Message No. : ") + QString::number(e.number()) + QLatin1Char('\n') + e.description(),
                   ui::Information);
    }
}

// A loaded picture is scaled to fit inside 120 by 140 with its aspect ratio kept: a 600 by 600
// photo takes the smaller factor, 120 / 600 = 0.2, and shows at 120 by 120.
void frmLibraryCard::ShowPhoto(const QString& path) {
    if (path.isEmpty()) {
        imgPhoto->setPixmap(imgHappy->pixmap());
        imgPhoto->setToolTip(QStringLiteral("No Picture has been selected, Click here to select"));
        return;
    }
    imgPhoto->setToolTip(QStringLiteral("Picture located at : ") + path);
    // The photo stays where the member's file is; a file that is gone or no
    // picture leaves the previous picture in place.
    const QPixmap photo(path);
    if (!photo.isNull())
        imgPhoto->setPixmap(photo.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmLibraryCard::LoadSmsTemplates() {
    // With no loadSmsTemplates hook nothing is loaded, and the screen works without the SMS panel.
    if (const auto& hook = cardScreenHooks().loadSmsTemplates)
        core::reportedStep([&] { hook(*this); });
}

void frmLibraryCard::SendNewMemberSms(const NewMember& member, const SmsReply& reply) {
    const auto& hook = cardScreenHooks().sendNewMemberSms;
    // With no sendNewMemberSms hook, startSms receives an empty function together with the reply.
    startSms(hook ? [&](const SmsReply& once) { hook(member, once); } : std::function<void(const SmsReply&)>(), reply);
}

void frmLibraryCard::SendToPrinting() {
    // A printIdentityCards hook replaces the built-in print. Either way the checked card keys are
    // printed, and a failure is reported without leaving the screen.
    if (const auto& hook = cardScreenHooks().printIdentityCards)
        core::reportedStep([&] { hook(checkedCardIds()); });
    else
        core::reportedStep([&] { printing::PrintIdentityCards(checkedCardIds()); });
}

void frmLibraryCard::SendToPrinting1() {
    // Works like SendToPrinting, but for the card list: a printCardList hook, if set, takes the
    // place of printing::PrintCardList.
    if (const auto& hook = cardScreenHooks().printCardList)
        core::reportedStep([&] { hook(checkedCardIds()); });
    else
        core::reportedStep([&] { printing::PrintCardList(checkedCardIds()); });
}

}
