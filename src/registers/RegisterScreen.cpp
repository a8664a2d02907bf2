/*
 * Builds the shared register screen and drives its refresh cycle. The constructor only names the
 * window and makes the heading; the subclass then calls build, which lays out the pickers,
 * filters, buttons and list, wires them and runs the load. Each refresh goes through cmdOK_Click:
 * it checks the typed dates, turns the widgets into a RegisterRequest (the subclass adds its own
 * choices in completeRequest), keeps the resulting statement and fills the list from it. The
 * queried and listed date ranges are kept apart, so the print heads its report with the range that
 * produced the rows on screen.
 */
#include "registers/RegisterScreen.h"

#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "core/ScreenFrame.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/Stillness.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/NamedWidgets.h"
#include "printing/ListPrint.h"
#include "registers/RegisterSmsHooks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace registers {

namespace {
// Both filter boxes offer the same list of filterColumns() entries and cannot be typed into, so a
// request can only name one of those columns.
QComboBox* filterList(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->addItems(filterColumns());
    return box;
}
}

// Only the heading label exists after construction. Every other widget comes from build, which the
// subclass calls once its own part is constructed.
RegisterScreen::RegisterScreen(const QString& name, const QString& heading, VoucherKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setObjectName(name);
    setWindowTitle(QString());
    // Each activation of the window runs Form_Activate, which is a full refresh.
    activation_ = new ui::ScreenActivation(this, [this] { Form_Activate(); });
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 12, 0, [this] { activation_->watchChildWindow(); });
    Label11 = ui::namedLabel(QStringLiteral("Label11"), heading, this);
}

RegisterScreen::~RegisterScreen() = default;

// Gives the twelve shared columns in the order registerStatement's rows carry them, then appends
// the subclass's own. Each entry holds a header, the field it reads, a width in twips, and
// optionally an alignment and a formatter; Date goes through shownDate so it shows as dd-MM-yyyy.
QList<ui::ListColumn> RegisterScreen::voucherColumns(std::initializer_list<ui::ListColumn> own) {
    const Qt::Alignment right = Qt::AlignRight, centre = Qt::AlignHCenter;
    QList<ui::ListColumn> columns = {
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
    };
    // The issue register adds Year and DueDate and the receipt register adds DaysDelayed,
    // TotalFine and FineReceiptNo, giving 14 or 15 columns.
    columns.append(own);
    return columns;
}

// Called at the end of a subclass constructor. By then the subclass part is built, so the
// addOptions call below reaches the subclass's override.
void RegisterScreen::build(const QList<ui::ListColumn>& columns) {
    QFont headingFont = Label11->font();
    headingFont.setPointSize(16);
    headingFont.setBold(true);
    Label11->setFont(headingFont);
    Label11->setAlignment(Qt::AlignCenter);

    dtpFromDate = newDatePicker(QStringLiteral("dtpFromDate"), this);
    dtpToDate = newDatePicker(QStringLiteral("dtpToDate"), this);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("From"), this));
    range->addWidget(dtpFromDate);
    range->addWidget(new QLabel(QStringLiteral("To"), this));
    range->addWidget(dtpToDate);
    // The subclass's extra choices sit after the To picker, ahead of the stretch.
    addOptions(range);
    range->addStretch();

    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    cboSearch = filterList(QStringLiteral("cboSearch"), search);
    txtSearch = ui::namedBox(QStringLiteral("txtSearch"), search);
    cboSearch1 = filterList(QStringLiteral("cboSearch1"), search);
    txtSearch1 = ui::namedBox(QStringLiteral("txtSearch1"), search);
    cmdOK = ui::namedButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), search);
    cmdPrint = ui::namedButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), search);
    cmdSMS = ui::namedButton(QStringLiteral("cmdSMS"), QStringLiteral("&SMS"), search);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), search);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->addWidget(cboSearch);
    searchRow->addWidget(txtSearch, 1);
    searchRow->addWidget(cboSearch1);
    searchRow->addWidget(txtSearch1, 1);
    for (QPushButton* b : {cmdOK, cmdPrint, cmdSMS, cmdClose})
        searchRow->addWidget(b);

    model_ = newListModel(columns, true, this);
    LV1 = ui::newRowListView(QStringLiteral("LV1"), model_, this, false);

    fraSMS = new QGroupBox(this);
    fraSMS->setObjectName(QStringLiteral("fraSMS"));
    fraSMS->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label11);
    layout->addLayout(range);
    layout->addWidget(search);
    layout->addWidget(LV1, 1);
    resize(ui::listScreenSize());

    connect(cmdOK, &QPushButton::clicked, this, &RegisterScreen::cmdOK_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &RegisterScreen::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &RegisterScreen::cmdClose_Click);
    connect(cmdSMS, &QPushButton::clicked, this, &RegisterScreen::cmdSMS_Click);
    // Every keystroke in either filter box reruns the whole query, the same as pressing OK.
    // FillRegisterGrid merges the current-row updates these keystrokes cause.
    connect(txtSearch, &QLineEdit::textChanged, this, &RegisterScreen::cmdOK_Click);
    connect(txtSearch1, &QLineEdit::textChanged, this, &RegisterScreen::cmdOK_Click);
    connect(LV1, &QTreeView::doubleClicked, this, [this] { LV1_DblClick(); });

    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    keys_->onKeyDown(LV1, [this](int& k, int) { LV1_KeyDown(k); });

    // The load runs last, once every widget and connection exists, with its errors caught.
    ui::errorTrap([&] { Form_Load(); });
}

void RegisterScreen::Form_Load() {
    ui::placeScreen(this, 12, 0);
    core::OpenMainDatabase();
    showSessionRange(dtpFromDate, dtpToDate);
    // Setting the combo indexes starts no query: only the text boxes and the buttons are
    // connected.
    cboSearch1->setCurrentIndex(0);
    cboSearch->setCurrentIndex(1);
    LoadSmsTemplates();
}

// When the typed dates are refused, the refresh stops here and neither the statement nor the list
// changes.
void RegisterScreen::cmdOK_Click() {
    if (!ui::typedDatesStand(this))
        return;
    OpenRegisterQuery();
    FillRegisterGrid();
}

void RegisterScreen::OpenRegisterQuery() {
    // The old statement is dropped first. If building the new one throws, statement_ stays empty
    // and the fill that follows empties the list instead of relisting stale rows.
    statement_.reset();
    ui::errorTrap([&] {
        RegisterRequest r;
        r.kind = kind_;
        r.sessionId = core::CurrentSessionID;
        r.from = dtpFromDate->date();
        r.to = dtpToDate->date();
        r.first = {cboSearch->currentText(), txtSearch->text()};
        r.second = {cboSearch1->currentText(), txtSearch1->text()};
        completeRequest(r);
        statement_ = registerStatement(r, &core::mainDb());
        // The range is recorded only after the statement has been built; it becomes the listed
        // range during the fill.
        queriedFrom_ = r.from;
        queriedTo_ = r.to;
    });
}

void RegisterScreen::FillRegisterGrid() {
    // A refused statement empties the list rather than keeping rows that no
    // longer answer the filters; its one box has been shown.
    fillList(*model_, statement_, QStringLiteral("VoucherID"), {{QStringLiteral("Date")}, {QStringLiteral("SrNo")}},
             [&] {
                 // The range moves from queried to listed inside the callback handed to fillList;
                 // cmdPrint_Click takes its heading from these values.
                 listedFrom_ = queriedFrom_;
                 listedTo_ = queriedTo_;
             });
    // The first row becomes current when the event loop next turns, before the
    // list paints: set at once, it would lay the view out (and read its next
    // page) inside every keystroke; typed quickly, several keystrokes share one.
    if (currentRowPending_)
        return;
    // While a deferred step is pending, later calls return early. Three keystrokes in one turn of
    // the event loop therefore queue a single setCurrentIndex.
    currentRowPending_ = true;
    sys::later(this, [this] {
        currentRowPending_ = false;
        // Rows may have changed by the time this runs, so the count is checked again.
        if (model_->rowCount() > 0)
            LV1->setCurrentIndex(model_->index(0, 0));
    });
}

// An empty list prints nothing.
void RegisterScreen::cmdPrint_Click() {
    if (model_->rowCount() == 0)
        return;
    ui::errorTrap(
        [&] {
            // The heading reads like "BOOKS ISSUE REGISTER FROM <from> TO <to>". The dates come
            // from listedFrom_ and listedTo_, not from the pickers.
            const QString heading = printTitle() + QStringLiteral(" FROM ") + core::displayDate(listedFrom_) +
                                    QStringLiteral(" TO ") + core::displayDate(listedTo_);
            printing::printToViewer(reportNumber(), printing::listedRows(*model_, heading));
        },
        ui::ErrorBox::TrailingBlank);
}

void RegisterScreen::LV1_DblClick() {
    if (model_->rowCount() == 0)
        return;
    ui::errorTrap([&] {
        const QModelIndex current = LV1->currentIndex();
        // With no current row, the first row's voucher is opened.
        const int row = current.isValid() ? current.row() : 0;
        core::ModifyVoucher(model_->keyAt(row));
    });
}

void RegisterScreen::LV1_KeyDown(int keyCode) {
    // Return always opens the current voucher. Space does so only where the subclass's spaceOpens
    // returns true: the issue register yes, the receipt register no.
    if (keyCode == ui::vbKeyReturn || (keyCode == ui::vbKeySpace && spaceOpens()))
        LV1_DblClick();
}

void RegisterScreen::cmdClose_Click() { core::unloadScreen(this); }

// Every activation refreshes the list, including the first one.
void RegisterScreen::Form_Activate() { cmdOK_Click(); }

// This only shows the frame; its contents come from the SMS hook run at load.
void RegisterScreen::cmdSMS_Click() { fraSMS->show(); }
void RegisterScreen::LoadSmsTemplates() {
    // An unset hook is skipped, so the screen works without the SMS part.
    if (const auto& hook = registerSmsHooks().loadSmsTemplates)
        hook(*this);
}

QSize RegisterScreen::sizeHint() const { return ui::listScreenSize(); }

}
