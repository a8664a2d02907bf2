#include "circulation/frmBookIssue.h"

#include "circulation/CirculationSeams.h"
#include "circulation/VoucherRecord.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Procedures.h"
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
#include <QVBoxLayout>

namespace circulation {
namespace {
const QString Untitled = QStringLiteral("");   // the screen's own (empty) caption
qint64 num(const QLineEdit* box) { return qint64(db::Val(box->text())); }
}

frmBookIssue::frmBookIssue(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBookIssue"));
    setWindowTitle(QString());
    buildForm();
    connectHandlers();
    setKeyFilters();
    Form_Load();
}

void frmBookIssue::buildForm() {
    auto* layout = new QVBoxLayout(this);
    lblHeading = new QLabel(QStringLiteral("BOOK ISSUE ENTRY FORM"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont heading = lblHeading->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 4);
    lblHeading->setFont(heading);
    lblHeading->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblHeading);
    layout->addWidget(buildEntryFrame());
    layout->addWidget(buildDetailFrames());
    layout->addStretch(1);
    layout->addWidget(buildButtons());
}

QWidget* frmBookIssue::buildEntryFrame() {
    fraForm = newFrame(QString(), QStringLiteral("fraForm"), this);
    auto* grid = new QGridLayout(fraForm);
    dtpDate = new QDateEdit(fraForm);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setToolTip(QStringLiteral("Click to Choose Start Date"));
    txtSrNo = newBox(QStringLiteral("txtSrNo"), fraForm);
    txtCardNo = newBox(QStringLiteral("txtCardNo"), fraForm);
    txtAccessionNo = newBox(QStringLiteral("txtAccessionNo"), fraForm);
    lblLedger = new ClickLabel(QStringLiteral("(See Ledger)"), QStringLiteral("lblLedger"), fraForm);
    Label15 = new ClickLabel(QStringLiteral("(F4-Search)"), QStringLiteral("Label15"), fraForm);
    Label16 = new ClickLabel(QStringLiteral("(F4-Search)"), QStringLiteral("Label16"), fraForm);
    grid->addWidget(new QLabel(QStringLiteral("Date Of Issue"), fraForm), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sr No."), fraForm), 0, 1);
    auto* cardCaption = new QHBoxLayout;
    cardCaption->addWidget(new QLabel(QStringLiteral("Card No."), fraForm));
    cardCaption->addWidget(Label15);
    cardCaption->addStretch();
    cardCaption->addWidget(lblLedger);
    grid->addLayout(cardCaption, 0, 2);
    auto* bookCaption = new QHBoxLayout;
    bookCaption->addWidget(new QLabel(QStringLiteral("Accession No."), fraForm));
    bookCaption->addWidget(Label16);
    bookCaption->addStretch();
    grid->addLayout(bookCaption, 0, 3);
    grid->addWidget(dtpDate, 1, 0);
    grid->addWidget(txtSrNo, 1, 1);
    grid->addWidget(txtCardNo, 1, 2);
    grid->addWidget(txtAccessionNo, 1, 3);
    return fraForm;
}

QWidget* frmBookIssue::buildDetailFrames() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    Frame2 = newFrame(QStringLiteral("Student Details"), QStringLiteral("Frame2"), row);
    auto* member = new QFormLayout(Frame2);
    txtName = addBox(member, QStringLiteral("Name"), QStringLiteral("txtName"), Frame2);
    txtGroupName = addBox(member, QStringLiteral("Group"), QStringLiteral("txtGroupName"), Frame2);
    txtRollNo = addBox(member, QStringLiteral("Roll No."), QStringLiteral("txtRollNo"), Frame2);
    txtContact1 = addBox(member, QStringLiteral("Contact No. 1"), QStringLiteral("txtContact1"), Frame2);
    txtContact2 = addBox(member, QStringLiteral("Contact No. 2"), QStringLiteral("txtContact2"), Frame2);
    txtRemarks = addBox(member, QStringLiteral("Remarks"), QStringLiteral("txtRemarks"), Frame2);
    Frame3 = newFrame(QStringLiteral("Book Details"), QStringLiteral("Frame3"), row);
    auto* book = new QFormLayout(Frame3);
    txtTitle = addBox(book, QStringLiteral("Title"), QStringLiteral("txtTitle"), Frame3);
    txtAuthor = addBox(book, QStringLiteral("Author"), QStringLiteral("txtAuthor"), Frame3);
    txtSubject = addBox(book, QStringLiteral("Subject"), QStringLiteral("txtSubject"), Frame3);
    txtPublisher = addBox(book, QStringLiteral("Publisher"), QStringLiteral("txtPublisher"), Frame3);
    txtEdition = addBox(book, QStringLiteral("Edition"), QStringLiteral("txtEdition"), Frame3);
    txtYear = addBox(book, QStringLiteral("Year"), QStringLiteral("txtYear"), Frame3);
    txtPages = addBox(book, QStringLiteral("Pages"), QStringLiteral("txtPages"), Frame3);
    txtVol = addBox(book, QStringLiteral("Vol"), QStringLiteral("txtVol"), Frame3);
    Frame1 = newFrame(QString(), QStringLiteral("Frame1"), row);
    auto* keys = new QHBoxLayout(Frame1);
    txtBookID = newBox(QStringLiteral("txtBookID"), Frame1);
    txtCardID = newBox(QStringLiteral("txtCardID"), Frame1);
    txtVoucherId = newBox(QStringLiteral("txtVoucherId"), Frame1);
    txtGroupID = newBox(QStringLiteral("txtGroupID"), Frame1);
    for (QLineEdit* key : {txtBookID, txtCardID, txtVoucherId, txtGroupID})
        keys->addWidget(key);
    Frame1->hide();
    layout->addWidget(Frame2, 1);
    layout->addWidget(Frame3, 1);
    return row;
}

QWidget* frmBookIssue::buildButtons() {
    auto* bar = new QWidget(this);
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    auto button = [bar](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, bar);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    cmdAdd = button(QStringLiteral("&Add"), QStringLiteral("cmdAdd"));
    cmdDelete = button(QStringLiteral("&Delete"), QStringLiteral("cmdDelete"));
    cmdPrint = button(QStringLiteral("&Print"), QStringLiteral("cmdPrint"));
    cmdClose = button(QStringLiteral("&Close"), QStringLiteral("cmdClose"));
    cmdFirst = button(QStringLiteral("First"), QStringLiteral("cmdFirst"));
    cmdPrev = button(QStringLiteral("Previous"), QStringLiteral("cmdPrev"));
    cmdNext = button(QStringLiteral("Next"), QStringLiteral("cmdNext"));
    cmdLast = button(QStringLiteral("Last"), QStringLiteral("cmdLast"));
    cmdBookIssueRegister = button(QStringLiteral("Book Issue Register"), QStringLiteral("cmdBookIssueRegister"));
    cmdBookReceiptRegister = button(QStringLiteral("Book Receipt Register"), QStringLiteral("cmdBookReceiptRegister"));
    int column = 0;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdPrint, cmdClose})
        grid->addWidget(b, 0, column++);
    column = 0;
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNext, cmdLast})
        grid->addWidget(b, 1, column++);
    grid->addWidget(cmdBookIssueRegister, 0, 4);
    grid->addWidget(cmdBookReceiptRegister, 1, 4);
    for (QPushButton* b : {cmdDelete, cmdPrev, cmdPrint})
        b->setFocusPolicy(Qt::NoFocus);
    return bar;
}

void frmBookIssue::connectHandlers() {
    connect(cmdAdd, &QPushButton::clicked, this, &frmBookIssue::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmBookIssue::cmdDelete_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmBookIssue::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmBookIssue::cmdClose_Click);
    connect(cmdBookIssueRegister, &QPushButton::clicked, this, &frmBookIssue::cmdBookIssueRegister_Click);
    connect(cmdBookReceiptRegister, &QPushButton::clicked, this, &frmBookIssue::cmdBookReceiptRegister_Click);
    connect(Label15, &ClickLabel::clicked, this, &frmBookIssue::Label15_Click);
    connect(Label16, &ClickLabel::clicked, this, &frmBookIssue::Label16_Click);
    connect(lblLedger, &ClickLabel::clicked, this, &frmBookIssue::lblLedger_Click);
}

void frmBookIssue::setKeyFilters() {
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    keys_->onKeyDown(txtAccessionNo, [this](int& k, int s) { txtAccessionNo_KeyDown(k, s); });
    for (QLineEdit* box : {txtSrNo, txtCardNo})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressDecimal(k); });
    for (QLineEdit* box : {txtAccessionNo, txtTitle, txtAuthor, txtPublisher, txtEdition, txtYear, txtPages, txtVol, txtRemarks})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressNoSqlChars(k); });
}

void frmBookIssue::Form_Load() {
    ui::errorTrap([&] {
        ui::placeScreen(this, 12, 0);
        const QString font = core::LocalFontName();
        if (!font.isEmpty())
            txtTitle->setFont(QFont(font, 15));
        core::OpenMainDatabase();
        dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        dtpDate->setDate(sys::today());
        LockEntry();
        if (core::ModifyMode == 1)
            ShowIssueVoucher();
        else
            ClearIssueForm();
    });
}

void frmBookIssue::LockEntry() {
    for (QGroupBox* frame : {fraForm, Frame2, Frame3})
        frame->setEnabled(false);
}

void frmBookIssue::UnlockEntry() {
    fraForm->setEnabled(true);
    Frame2->setEnabled(false);
    Frame3->setEnabled(false);
}

void frmBookIssue::ClearIssueForm() {
    ui::errorTrap([&] {
        for (QLineEdit* box : findChildren<QLineEdit*>())
            if (box->objectName().startsWith(QLatin1String("txt")))
                box->clear();
    });
}

void frmBookIssue::NextIssueSrNo() { txtSrNo->setText(nextSrNo(mainDatabase(), IssueKind)); }

void frmBookIssue::cmdAdd_Click() {
    ui::errorTrap([&] {
        const QString mode = cmdAdd->text();
        if (mode == QLatin1String("&Add"))
            startNewVoucher();
        else if (mode == QLatin1String("&Save"))
            saveVoucher();
        else
            updateVoucher();
    });
}

void frmBookIssue::startNewVoucher() {
    UnlockEntry();
    cmdDelete->setEnabled(false);
    ClearIssueForm();
    dtpDate->setFocus();
    cmdAdd->setText(QStringLiteral("&Save"));
    NextIssueSrNo();
}

IssueForm frmBookIssue::readForm() const {
    IssueForm f;
    f.voucherId = txtVoucherId->text();
    f.cardId = txtCardID->text();
    f.cardNo = txtCardNo->text();
    f.accessionNo = txtAccessionNo->text();
    f.bookId = txtBookID->text();
    f.groupId = txtGroupID->text();
    f.srNo = txtSrNo->text();
    f.date = dtpDate->date();
    f.name = txtName->text();
    f.groupName = txtGroupName->text();
    f.rollNo = txtRollNo->text();
    f.contact1 = txtContact1->text();
    f.contact2 = txtContact2->text();
    f.remarks = txtRemarks->text();
    f.title = txtTitle->text();
    f.author = txtAuthor->text();
    f.subject = txtSubject->text();
    f.publisher = txtPublisher->text();
    f.edition = txtEdition->text();
    f.year = txtYear->text();
    f.pages = txtPages->text();
    f.vol = txtVol->text();
    return f;
}

bool frmBookIssue::showNotice(const std::optional<Notice>& notice) {
    if (!notice)
        return false;
    ui::msgBox(notice->text, notice->informationIcon ? ui::Information : ui::OKOnly);
    if (notice->focus == FocusBox::CardNo)
        txtCardNo->setFocus();
    else if (notice->focus == FocusBox::AccessionNo)
        txtAccessionNo->setFocus();
    return true;
}

void frmBookIssue::saveVoucher() {
    const IssueResult saved = saveIssue(mainDatabase(), readForm());
    if (showNotice(saved.refusal))
        return;
    txtVoucherId->setText(QString::number(saved.voucherId));
    SendToPrinting();
    const QString answer = SendIssueSms();
    ui::msgBox(QStringLiteral("Book has been issued successfully.\n") + answer, ui::Information, Untitled);
    ClearIssueForm();
    cmdAdd->setText(QStringLiteral("&Add"));
    cmdDelete->setEnabled(true);
    LockEntry();
    offerSlip();
}

void frmBookIssue::updateVoucher() {
    const IssueResult updated = updateIssue(mainDatabase(), readForm());
    if (showNotice(updated.refusal))
        return;
    cmdAdd->setText(QStringLiteral("&Add"));
    SendToPrinting();
    ClearIssueForm();
    LockEntry();
    ui::msgBox(QStringLiteral("Entry updated"), ui::Information, Untitled);
    offerSlip();
}

void frmBookIssue::offerSlip() {
    const db::Recordset options(mainDatabase(), QStringLiteral("SELECT * FROM Options LIMIT 1"));
    if (options.text(QStringLiteral("OT5")) != QLatin1String("Y"))
        return;
    if (ui::msgBox(QStringLiteral("Do You want to Print Slip"), ui::YesNo | ui::Question, QStringLiteral("Slip Print")) != ui::Yes)
        return;
    sys::delay(2500);
    showIssueSlip();
}

void frmBookIssue::SendToPrinting() {
    writeIssueSlip({num(txtCardID), num(txtBookID), num(txtGroupID), txtSrNo->text(), dtpDate->date()});
}

QString frmBookIssue::SendIssueSms() { return sendIssueSms(num(txtCardID), num(txtBookID)); }

void frmBookIssue::cmdPrint_Click() {
    ui::errorTrap([&] {
        SendToPrinting();
        sys::delay(2500);
        showIssueSlip();
    });
}

void frmBookIssue::cmdDelete_Click() {
    ui::errorTrap([&] {
        if (txtVoucherId->text().isEmpty()) {
            ui::msgBox(QStringLiteral("No Entry to delete."), ui::Information, Untitled);
            return;
        }
        const qint64 id = num(txtVoucherId);
        const db::Recordset row(mainDatabase(), QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {id});
        const QString question = QStringLiteral("Title: ") + row.text(QStringLiteral("Title")) + QStringLiteral("\nName: ") +
                                 row.text(QStringLiteral("Name")) +
                                 QStringLiteral("\n\nAre you sure you want to Delete this Contact?");
        if (ui::msgBox(question, ui::YesNo | ui::Question, Untitled) != ui::Yes)
            return;
        deleteIssue(mainDatabase(), id);
        ClearIssueForm();
        cmdAdd->setText(QStringLiteral("&Add"));
        LockEntry();
        ui::msgBox(QStringLiteral("Book Issue Entry Deleted."), ui::Information, Untitled);
    });
}

void frmBookIssue::cmdClose_Click() {
    ui::errorTrap([&] { closeScreenWindow(this); });
}

void frmBookIssue::txtAccessionNo_KeyDown(int& keyCode, int) {
    if (keyCode == ui::vbKeyReturn)
        LookupCardAndBook();
    else if (keyCode == ui::vbKeyF4)
        Label16_Click();
}

void frmBookIssue::fillMember(const members::Card& m) {
    txtCardID->setText(QString::number(m.cardId));
    txtName->setText(m.name);
    txtGroupID->setText(QString::number(m.groupId));
    txtGroupName->setText(m.groupName);
    txtRollNo->setText(m.rollNo);
    txtContact1->setText(m.contact1);
    txtContact2->setText(m.contact2);
    txtRemarks->setText(m.remarks);
}

void frmBookIssue::fillCopy(const CopyInfo& c) {
    txtBookID->setText(QString::number(c.bookId));
    txtTitle->setText(c.title);
    txtAuthor->setText(c.author);
    txtSubject->setText(c.subject);
    txtPublisher->setText(c.publisher);
    txtEdition->setText(c.edition);
    txtYear->setText(c.year);
    txtPages->setText(c.pages);
    txtVol->setText(c.vol);
    txtAccessionNo->setText(c.accessionNo);
}

void frmBookIssue::LookupCardAndBook() {
    ui::errorTrap([&] {
        const auto& db = mainDatabase();
        const qint64 cardNo = num(txtCardNo);
        if (cardNo != 0) {
            const auto card = cardByNumber(db, cardNo);
            if (!card) {
                showNotice(cardNotValid());
                return;
            }
            fillMember(*card);
        }
        if (txtAccessionNo->text().isEmpty())
            return;
        const auto copy = copyByAccessionOrBarcode(db, txtAccessionNo->text());
        if (!copy) {
            showNotice(accessionNotValid());
            return;
        }
        fillCopy(*copy);
        showNotice(availabilityAndLimit(db, *copy, num(txtGroupID), num(txtCardID)));
    });
}

void frmBookIssue::ShowIssueVoucher() {
    ui::errorTrap([&] {
        if (!core::ModifyVoucherRecordset)
            throw AppError(err::NoCurrentRecord, QStringLiteral("No current record."));
        const db::Recordset& rs = *core::ModifyVoucherRecordset;
        const std::pair<QLineEdit*, const char*> boxes[] = {
            {txtVoucherId, "VoucherID"}, {txtSrNo, "SrNo"}, {txtCardID, "CardID"}, {txtCardNo, "CardNo"},
            {txtAccessionNo, "AccessionNo"}, {txtName, "Name"}, {txtGroupID, "GroupID"}, {txtGroupName, "GroupName"},
            {txtRollNo, "RollNo"}, {txtContact1, "Contact1"}, {txtContact2, "Contact2"}, {txtRemarks, "Remarks"},
            {txtBookID, "BookID"}, {txtTitle, "Title"}, {txtAuthor, "Author"}, {txtSubject, "Subject"},
            {txtPublisher, "Publisher"}, {txtEdition, "Edition"}, {txtYear, "Year"}, {txtPages, "Pages"},
            {txtVol, "Vol"}};
        QStringList texts;
        for (const auto& [box, column] : boxes)
            texts << cellText(rs.field(QLatin1String(column)));
        const QDate date = core::dateFromIso(rs.field(QStringLiteral("Date")));
        // Only a voucher read whole reaches the screen.
        for (int i = 0; i < texts.size(); ++i)
            boxes[i].first->setText(texts[i]);
        dtpDate->setDate(date.isValid() ? date : sys::today());
        UnlockEntry();
        cmdDelete->setEnabled(true);
        cmdAdd->setText(QStringLiteral("&Update"));
    });
}

void frmBookIssue::Label15_Click() {}

void frmBookIssue::Label16_Click() {}

void frmBookIssue::lblLedger_Click() {
    if (txtCardID->text().isEmpty())
        return;
    ui::errorTrap([&] {
        openMemberLedger({txtCardID->text(), txtCardNo->text(), txtName->text(), txtGroupName->text(), txtRollNo->text()});
    });
}

void frmBookIssue::cmdBookIssueRegister_Click() {
    ui::errorTrap([] { openRegister(QStringLiteral("frmBookIssueRegister")); });
}

void frmBookIssue::cmdBookReceiptRegister_Click() {
    ui::errorTrap([] { openRegister(QStringLiteral("frmBookReceiptRegister")); });
}

}
