#include "circulation/frmBookIssue.h"

#include "circulation/BookSearchPanel.h"
#include "circulation/CirculationSeams.h"
#include "circulation/MemberSearchPanel.h"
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

frmBookIssue::frmBookIssue(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBookIssue"));
    setWindowTitle(QString());
    buildForm();
    connectHandlers();
    setKeyFilters();
    setTabOrder();
    Form_Load();
}

void frmBookIssue::buildForm() {
    auto* layout = new QVBoxLayout(this);
    lblHeading = newHeading(QStringLiteral("BOOK ISSUE ENTRY FORM"), this);
    layout->addWidget(lblHeading);
    layout->addWidget(buildEntryFrame());
    layout->addWidget(buildDetailFrames());
    fraSearch = new MemberSearchPanel(this);
    fraSearch1 = new BookSearchPanel(this);
    layout->addWidget(fraSearch, 1);
    layout->addWidget(fraSearch1, 1);
    layout->addStretch(0);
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
    Frame2 = newMemberFrame(row);
    Frame3 = newBookFrame(row);
    for (auto [box, name] : {std::pair{&txtName, "txtName"}, {&txtGroupName, "txtGroupName"}, {&txtRollNo, "txtRollNo"},
                             {&txtContact1, "txtContact1"}, {&txtContact2, "txtContact2"}, {&txtRemarks, "txtRemarks"},
                             {&txtTitle, "txtTitle"}, {&txtAuthor, "txtAuthor"}, {&txtSubject, "txtSubject"},
                             {&txtPublisher, "txtPublisher"}, {&txtEdition, "txtEdition"}, {&txtYear, "txtYear"},
                             {&txtPages, "txtPages"}, {&txtVol, "txtVol"}})
        *box = boxOf(row, name);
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
    auto button = [bar](const QString& caption, const QString& name) { return newButton(caption, name, bar); };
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
    connect(cmdFirst, &QPushButton::clicked, this, &frmBookIssue::cmdFirst_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmBookIssue::cmdPrev_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmBookIssue::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &frmBookIssue::cmdLast_Click);
    connect(fraSearch->closeMark(), &ClickLabel::clicked, this, &frmBookIssue::lblClose_Click);
    connect(fraSearch1->closeMark(), &ClickLabel::clicked, this, &frmBookIssue::lblClose1_Click);
    connect(fraSearch, &MemberSearchPanel::picked, this, &frmBookIssue::memberPicked);
    connect(fraSearch1, &BookSearchPanel::picked, this, &frmBookIssue::bookPicked);
}

void frmBookIssue::setKeyFilters() {
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    keys_->onKeyDown(txtAccessionNo, [this](int& k, int s) { txtAccessionNo_KeyDown(k, s); });
    keys_->onKeyDown(txtCardNo, [this](int& k, int s) { txtCardNo_KeyDown(k, s); });
    fraSearch->installKeys(keys_);
    for (QLineEdit* box : {txtSrNo, txtCardNo})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressDecimal(k); });
    for (QLineEdit* box : {txtAccessionNo, txtTitle, txtAuthor, txtPublisher, txtEdition, txtYear, txtPages, txtVol, txtRemarks})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressNoSqlChars(k); });
}

void frmBookIssue::setTabOrder() {
    QList<QWidget*> order{dtpDate, txtSrNo, txtCardNo, txtAccessionNo, cmdAdd, cmdFirst,
                          fraSearch1->findChild<QWidget*>(QStringLiteral("txtSearch1")),
                          fraSearch1->findChild<QWidget*>(QStringLiteral("txtSearch"))};
    for (int i = 0; i < 5; ++i)
        order << fraSearch->txtSrch(i);
    order << fraSearch->list() << fraSearch1->findChild<QWidget*>(QStringLiteral("cboSearch1"))
          << fraSearch1->findChild<QWidget*>(QStringLiteral("cboSearch")) << fraSearch1->list() << cmdNext << cmdLast
          << cmdBookIssueRegister << cmdBookReceiptRegister << cmdClose;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmBookIssue::Form_Load() {
    ui::errorTrap([&] {
        ui::placeScreen(this, 12, 0);
        core::OpenMainDatabase();   // before the font: it is read from the settings row
        const QString font = core::LocalFontName();
        if (!font.isEmpty())
            txtTitle->setFont(QFont(font, 15));
        dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        dtpDate->setDate(sys::today());
        LockEntry();
        const db::Recordset options(mainDatabase(), QStringLiteral("SELECT * FROM Options LIMIT 1"));
        fraSearch1->setUp(options.isEmpty() ? QString() : options.text(QStringLiteral("OT4")));
        fraSearch->hide();
        fraSearch1->hide();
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
    ui::errorTrap([&] { clearBoxes(this); });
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

IssueForm frmBookIssue::readForm() const { return readVoucherBoxes(this, dtpDate); }

void frmBookIssue::saveVoucher() {
    const IssueResult saved = saveIssue(mainDatabase(), readForm());
    if (showNotice(this, saved.refusal))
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
    if (showNotice(this, updated.refusal))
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
        if (ui::msgBox(deleteQuestion(mainDatabase(), id), ui::YesNo | ui::Question, Untitled) != ui::Yes)
            return;
        deleteIssue(mainDatabase(), id);
        ClearIssueForm();
        cmdAdd->setText(QStringLiteral("&Add"));
        LockEntry();
        ui::msgBox(QStringLiteral("Book Issue Entry Deleted."), ui::Information, Untitled);
    });
}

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

void frmBookIssue::txtAccessionNo_KeyDown(int& keyCode, int) {
    if (keyCode == ui::vbKeyReturn)
        LookupCardAndBook();
    else if (keyCode == ui::vbKeyF4)
        Label16_Click();
}

void frmBookIssue::LookupCardAndBook() {
    ui::errorTrap([&] {
        const auto& db = mainDatabase();
        const qint64 cardNo = num(txtCardNo);
        if (cardNo != 0) {
            const auto card = cardByNumber(db, cardNo);
            if (!card) {
                showNotice(this, cardNotValid());
                return;
            }
            showMember(this, *card, false);
        }
        if (txtAccessionNo->text().isEmpty())
            return;
        const auto copy = copyByAccessionOrBarcode(db, txtAccessionNo->text());
        if (!copy) {
            showNotice(this, accessionNotValid());
            return;
        }
        showCopy(this, *copy);
        showNotice(this, availabilityAndLimit(db, *copy, num(txtGroupID), num(txtCardID)));
    });
}

void frmBookIssue::ShowIssueVoucher() {
    ui::errorTrap([&] {
        if (!core::ModifyVoucherRecordset)
            throw AppError(err::NoCurrentRecord, QStringLiteral("No current record."));
        showVoucherRow(this, dtpDate, *core::ModifyVoucherRecordset, {
            {"txtVoucherId", "VoucherID"}, {"txtSrNo", "SrNo"}, {"txtCardID", "CardID"}, {"txtCardNo", "CardNo"},
            {"txtAccessionNo", "AccessionNo"}, {"txtName", "Name"}, {"txtGroupID", "GroupID"}, {"txtGroupName", "GroupName"},
            {"txtRollNo", "RollNo"}, {"txtContact1", "Contact1"}, {"txtContact2", "Contact2"}, {"txtRemarks", "Remarks"},
            {"txtBookID", "BookID"}, {"txtTitle", "Title"}, {"txtAuthor", "Author"}, {"txtSubject", "Subject"},
            {"txtPublisher", "Publisher"}, {"txtEdition", "Edition"}, {"txtYear", "Year"}, {"txtPages", "Pages"},
            {"txtVol", "Vol"}});
        UnlockEntry();
        cmdDelete->setEnabled(true);
        cmdAdd->setText(QStringLiteral("&Update"));
    });
}

void frmBookIssue::Label15_Click() { fraSearch->show(); }

void frmBookIssue::Label16_Click() { fraSearch1->show(); }

void frmBookIssue::lblClose_Click() { fraSearch->hide(); }

void frmBookIssue::lblClose1_Click() { fraSearch1->hide(); }

void frmBookIssue::txtCardNo_KeyDown(int& keyCode, int) {
    if (keyCode != ui::vbKeyF4)
        return;
    fraSearch->show();
    fraSearch->txtSrch(0)->setFocus();
}

void frmBookIssue::memberPicked(const QString& key) {
    ui::errorTrap([&] {
        const auto card = key.isEmpty() ? std::nullopt : cardById(mainDatabase(), qint64(db::Val(key)));
        if (card)
            showMember(this, *card, true);
        fraSearch->hide();
        txtCardNo->setFocus();
    });
}

void frmBookIssue::bookPicked(const QString& key) {
    ui::errorTrap(
        [&] {
            const auto copy = key.isEmpty() ? std::nullopt : copyById(mainDatabase(), qint64(db::Val(key)));
            if (copy) {
                showCopy(this, *copy);
                if (showNotice(this, availabilityAndLimit(mainDatabase(), *copy, num(txtGroupID), num(txtCardID))))
                    return;
            }
            fraSearch1->hide();
            txtAccessionNo->setFocus();
        },
        ui::ErrorBox::TrailingBlank);
}

void frmBookIssue::navigate(VoucherMove move) {
    ui::errorTrap([&] {
        if (!stepVoucher(IssueKind, move, txtVoucherId->text()))
            return;
        ClearIssueForm();
        UnlockEntry();
        core::ModifyMode = 1;
        ShowIssueVoucher();
    });
}

void frmBookIssue::cmdFirst_Click() { navigate(VoucherMove::First); }
void frmBookIssue::cmdPrev_Click() { navigate(VoucherMove::Previous); }
void frmBookIssue::cmdNext_Click() { navigate(VoucherMove::Next); }
void frmBookIssue::cmdLast_Click() { navigate(VoucherMove::Last); }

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
