/*
 * Lists book copies from pendingStatement, filtered by two column-and-text pairs, in a checkable
 * QueryListModel keyed by BookID. The grid is refilled on each activation, on OK, and on every
 * keystroke in either search box. Double-click, Enter or Space on a row reads that copy's IssueID
 * as it now stands and opens the voucher. Print sends the listed rows to "Pending Books.rpt".
 * fraSMS starts hidden, and cmdSMS shows it only when no SMS hook has taken the form over.
 */
#include "printing/frmPendingBooks.h"

#include "core/Databases.h"
#include "core/RecordHandOff.h"
#include "core/ScreenFrame.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/QueryListModel.h"
#include "printing/PendingBooks.h"
#include "printing/PendingBooksHooks.h"
#include "printing/ListPrint.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Gives each button the object name it is stored under, as the other controls get theirs.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}

frmPendingBooks::frmPendingBooks() {
    setObjectName(QStringLiteral("frmPendingBooks"));
    setWindowTitle(QStringLiteral("Pending Books"));
    // Activation calls Form_Activate, which refills the grid. It is created before the frame
    // callback, which tells it to watch child windows once the form is first shown.
    activation_ = new ui::ScreenActivation(this, [this] { Form_Activate(); });
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 12, 0, [this] { activation_->watchChildWindow(); });
    buildControls();
    // Form_Load needs the combos built, so it runs after buildControls. Any failure is caught by
    // errorTrap rather than thrown out of the constructor.
    ui::errorTrap([&] { Form_Load(); });
}

void frmPendingBooks::buildControls() {
    auto* layout = new QVBoxLayout(this);
    Label11 = new QLabel(QStringLiteral("PENDING / ISSUED BOOKS LIST"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    QFont heading = Label11->font();
    heading.setPointSize(14);
    heading.setBold(true);
    Label11->setFont(heading);
    Label11->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label11);

    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    auto* row = new QHBoxLayout(search);
    // Both filter pairs get the same column list; the pointer members are taken by reference so
    // that this lambda sets them.
    auto filterPair = [&](QComboBox*& combo, QLineEdit*& text, const char* comboName, const char* textName) {
        combo = new QComboBox(search);
        combo->setObjectName(QLatin1String(comboName));
        combo->addItems(printing::pendingFilterColumns());
        text = new QLineEdit(search);
        text->setObjectName(QLatin1String(textName));
        row->addWidget(combo);
        row->addWidget(text, 1);
    };
    // The two pairs are combined in pendingStatement in this order: the first pair, then the
    // second.
    filterPair(cboSearch, txtSearch, "cboSearch", "txtSearch");
    row->addSpacing(20);
    filterPair(cboSearch1, txtSearch1, "cboSearch1", "txtSearch1");
    layout->addWidget(search);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdSMS = button(this, "cmdSMS", QStringLiteral("&SMS"));
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));
    for (QPushButton* b : {cmdOK, cmdPrint, cmdSMS, cmdClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    model_ = new ui::QueryListModel(this);
    // Every value as the database holds it; a Null shows empty.
    model_->setColumns({{QStringLiteral("BookID"), QStringLiteral("BookID"), 260},
                        {QStringLiteral("Acc. No."), QStringLiteral("AccessionNo"), 1300, Qt::AlignHCenter},
                        {QStringLiteral("Title"), QStringLiteral("Title"), 3000},
                        {QStringLiteral("Author"), QStringLiteral("Author"), 2000},
                        {QStringLiteral("Subject"), QStringLiteral("Subject"), 1500},
                        {QStringLiteral("Name"), QStringLiteral("Name"), 2000},
                        {QStringLiteral("Card No."), QStringLiteral("CardNo"), 1000},
                        {QStringLiteral("Issued on"), QStringLiteral("IssueDate"), 1440}});
    // Rows carry check boxes, which sit in column 0 beside the BookID.
    model_->setCheckable(true);
    LV1 = ui::newRowListView(QStringLiteral("LV1"), model_, this);
    // The BookID column is narrow on purpose, but the check box must still show.
    LV1->setColumnWidth(0, std::max(LV1->columnWidth(0), 60));
    layout->addWidget(LV1, 1);

    fraSMS = new QGroupBox(QStringLiteral("SEND SMS"), this);
    fraSMS->setObjectName(QStringLiteral("fraSMS"));
    // fraSMS gets an empty vertical layout and starts hidden.
    new QVBoxLayout(fraSMS);
    fraSMS->hide();

    connect(cmdOK, &QPushButton::clicked, this, &frmPendingBooks::cmdOK_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPendingBooks::cmdPrint_Click);
    connect(cmdSMS, &QPushButton::clicked, this, &frmPendingBooks::cmdSMS_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPendingBooks::cmdClose_Click);
    // Each keystroke in either box reruns the whole query with both filters.
    connect(txtSearch, &QLineEdit::textChanged, this, &frmPendingBooks::FillPendingGrid);
    connect(txtSearch1, &QLineEdit::textChanged, this, &frmPendingBooks::FillPendingGrid);
    connect(LV1, &QTreeView::doubleClicked, this, [this] { LV1_DblClick(); });

    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    keys_->setMaxLength(txtSearch, 50);
    keys_->setMaxLength(txtSearch1, 50);
    // On the list, Return and Space open the current row, just as a double-click does.
    keys_->onKeyDown(LV1, [this](int& keyCode, int) {
        if (keyCode == ui::vbKeyReturn || keyCode == ui::vbKeySpace)
            LV1_DblClick();
    });
    resize(ui::listScreenSize());
}

void frmPendingBooks::Form_Load() {
    core::OpenMainDatabase();
    // The first filter starts on the second listed column and the second filter on the first.
    cboSearch1->setCurrentIndex(0);
    cboSearch->setCurrentIndex(1);
    // The SMS part of the program takes over fraSMS and answers cmdSMS itself.
    if (const auto& attach = printing::pendingBooksHooks().attachSmsPanel)
        attach(*this);
}

QSize frmPendingBooks::sizeHint() const { return ui::listScreenSize(); }

// Every activation refills the list, so it shows the copies as they stand each time the form comes
// forward.
void frmPendingBooks::Form_Activate() { cmdOK_Click(); }

void frmPendingBooks::cmdOK_Click() { FillPendingGrid(); }

void frmPendingBooks::FillPendingGrid() {
    // A failed query is shown in an information box, and the grid keeps what it last held.
    ui::errorTrap(
        [&] {
            const ui::ListStatement statement =
                printing::pendingStatement(core::mainDb(), {cboSearch->currentText(), txtSearch->text()},
                                           {cboSearch1->currentText(), txtSearch1->text()});
            // BookID is the key column that keyAt later reads for a row.
            model_->setQuery(core::mainDb(), statement.select, statement.params, QStringLiteral("BookID"),
                             {{QStringLiteral("AccessionNo")}, {QStringLiteral("Title")}});
        },
        ui::ErrorBox::Information);
}

void frmPendingBooks::cmdPrint_Click() {
    // With no rows, nothing is printed and no report file is opened.
    if (model_->rowCount() == 0)
        return;
    ui::errorTrap(
        [&] {
            printing::printToReportFile(QStringLiteral("Pending Books.rpt"),
                                        printing::listedRows(*model_, QStringLiteral("PENDING BOOKS LIST")));
        },
        ui::ErrorBox::TrailingBlank);
}

void frmPendingBooks::LV1_DblClick() {
    if (model_->rowCount() == 0)
        return;
    const QModelIndex current = LV1->currentIndex();
    if (!current.isValid())
        return;
    // keyAt gives the BookID of the selected row, not its row number.
    const qint64 bookId = model_->keyAt(current.row());
    ui::errorTrap([&] {
        // The copy as it stands now: one received since the list was filled opens nothing.
        const qint64 issueId =
            core::mainDb().scalar(QStringLiteral("SELECT IssueID FROM Book WHERE BookID = ?"), {bookId}).toLongLong();
        // A Null IssueID converts to 0, so a copy that is not out opens no voucher.
        if (issueId != 0)
            core::ModifyVoucher(issueId);
    });
}

void frmPendingBooks::cmdSMS_Click() {
    // Once the SMS part has taken the frame over, its panel answers the button.
    if (printing::pendingBooksHooks().attachSmsPanel)
        return;
    fraSMS->show();
}

void frmPendingBooks::cmdClose_Click() { core::unloadScreen(this); }
