/*
 * Shows one member's ledger. A card is found by its number (Enter) or through a member finder
 * (F4); the card's hidden ID and the two dates build a statement, and OK fills the list with that
 * member's issues. The finder frame floats over the list's top-left corner and is filled on first
 * use. It re-queries on every keystroke in its five boxes, and a double click copies the picked
 * card into the member boxes. Print sends every row, each carrying the member line fixed at the
 * last OK, to report 26.
 */
#include "registers/frmLedger.h"

#include "circulation/CirculationSearch.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "core/Dates.h"
#include "core/ScreenFrame.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/StandardIcons.h"
#include "printing/ListPrint.h"
#include "registers/ListView.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace registers {

namespace {
// Makes one of the frame's three large buttons: a 32-pixel icon above the caption, a fixed 1245 by
// 1110 twip size, and strong focus so Tab can reach it.
QToolButton* bigButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(ui::standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(ui::twipsToPixels(1245), ui::twipsToPixels(1110));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// Makes a read-only box with a grey background, for member details that only a card lookup fills.
QLineEdit* shownBox(const QString& name, QWidget* parent) {
    QLineEdit* box = ui::namedBox(name, parent);
    box->setReadOnly(true);
    box->setStyleSheet(QStringLiteral("QLineEdit { background: #d4d0c8; }"));
    return box;
}

// Captions of the finder's five boxes; the boxes' texts reach ledgerMemberStatement in this same
// order.
const char* const kSearchCaptions[] = {"Name", "Group", "Father ", "Roll No.", "City"};
}

// Widgets are built before the tab chain, the key helper and Form_Load, because each of these uses
// the boxes, buttons and date pickers.
frmLedger::frmLedger(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::NoTitleBar, 12, 0);
    setObjectName(QStringLiteral("frmLedger"));
    setWindowTitle(QString());
    QFont boxes = font();
    boxes.setFamily(QStringLiteral("Trebuchet MS"));
    boxes.setBold(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTitleBand());
    layout->addWidget(buildMemberFrame());

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    // Receipt columns hold "---" while the issue has no receipt.
    auto returned = [](const QVariant& v) {
        // Any other value is shown as a date.
        return v.toString() == QLatin1String("---") ? v.toString() : shownDate(v);
    };
    // The ID column has zero width, yet its VoucherID is the list's row key and fills N4 on the
    // printout.
    const QList<ui::ListColumn> columns = {
        {QStringLiteral("Sr No."), QStringLiteral("SrNo"), 800},
        {QStringLiteral("ID"), QStringLiteral("VoucherID"), 0},
        {QStringLiteral("Author"), QStringLiteral("Author"), 1500, right},
        {QStringLiteral("Title"), QStringLiteral("Title"), 2500, right},
        {QStringLiteral("Acc. No."), QStringLiteral("AccessionNo"), 1500, right},
        {QStringLiteral("Cost"), QStringLiteral("Cost"), 1440, right},
        {QStringLiteral("Issue Dt."), QStringLiteral("IssueDate"), 1500, left, shownDate},
        {QStringLiteral("Ret. Dt."), QStringLiteral("RetDate"), 1500, right, returned},
        {QStringLiteral("Days Del."), QStringLiteral("DaysDelayed"), 1500, right},
        {QStringLiteral("Fine"), QStringLiteral("TotalFine"), 1500, right},
        {QStringLiteral("Rec, No."), QStringLiteral("FineReceiptNo"), 1200},
        {QStringLiteral("Remarks"), QStringLiteral("Remarks"), 2000},
    };
    model_ = newListModel(columns, false, this);
    LV1 = ui::newRowListView(QStringLiteral("LV1"), model_, this, false);
    // The list is given at least half of 7140 twips of height; the layout's stretch of 1 lets it
    // take the rest.
    LV1->setMinimumHeight(ui::twipsToPixels(7140) / 2);
    LV1->setFont(boxes);
    layout->addWidget(LV1, 1);
    buildSearchPanel();
    resize(ui::listScreenSize());

    setTabOrder(txtCardNo, txtName);
    setTabOrder(txtName, txtGroupName);
    setTabOrder(txtGroupName, txtRollNo);
    setTabOrder(txtRollNo, dtpFromDate);
    setTabOrder(dtpFromDate, dtpToDate);
    setTabOrder(dtpToDate, cmdOK);
    setTabOrder(cmdOK, LV1);
    setTabOrder(LV1, cmdPrint);
    setTabOrder(cmdPrint, cmdClose);

    connect(cmdOK, &QAbstractButton::clicked, this, &frmLedger::cmdOK_Click);
    connect(cmdPrint, &QAbstractButton::clicked, this, &frmLedger::cmdPrint_Click);
    connect(cmdClose, &QAbstractButton::clicked, this, &frmLedger::cmdClose_Click);
    setUpKeys();
    // Errors while loading go to the error trap, so the constructor still returns a built window.
    ui::errorTrap([&] { Form_Load(); });
}

QWidget* frmLedger::buildTitleBand() {
    auto* band = new QFrame(this);
    band->setFrameShape(QFrame::Box);
    band->setFixedHeight(ui::twipsToPixels(780));
    auto* title = new QLabel(QStringLiteral("LEDGER"), band);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont f(QStringLiteral("Courier New"), 18);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(band);
    row->addWidget(title);
    return band;
}

QWidget* frmLedger::buildMemberFrame() {
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraMember"));
    frame->setFixedHeight(ui::twipsToPixels(1590));
    QFont boxes = font();
    boxes.setFamily(QStringLiteral("Trebuchet MS"));
    boxes.setBold(true);
    txtCardNo = ui::namedBox(QStringLiteral("txtCardNo"), frame);
    txtName = shownBox(QStringLiteral("txtName"), frame);
    txtGroupName = shownBox(QStringLiteral("txtGroupName"), frame);
    txtRollNo = shownBox(QStringLiteral("txtRollNo"), frame);
    // The card ID box is a hidden child of the window, outside the member frame; it holds the key
    // that OpenLedgerQuery reads.
    txtCardID = ui::namedBox(QStringLiteral("txtCardID"), this);
    txtCardID->setReadOnly(true);
    txtCardID->hide();
    dtpFromDate = newDatePicker(QStringLiteral("dtpFromDate"), frame);
    dtpToDate = newDatePicker(QStringLiteral("dtpToDate"), frame);
    for (QWidget* w : std::initializer_list<QWidget*>{txtCardNo, txtName, txtGroupName, txtRollNo, dtpFromDate, dtpToDate})
        w->setFont(boxes);

    auto* grid = new QGridLayout;
    const std::pair<const char*, QWidget*> cells[] = {{"Card No.", txtCardNo},   {"Name", txtName},
                                                      {"Class / Group", txtGroupName}, {"Roll No.", txtRollNo},
                                                      {"From", dtpFromDate},     {"To", dtpToDate}};
    int column = 0;
    // Each caption goes in row 0 above its box in row 1, and the Name column stretches three times
    // as wide as the others.
    for (const auto& [caption, box] : cells) {
        grid->addWidget(new QLabel(QLatin1String(caption), frame), 0, column);
        grid->addWidget(box, 1, column);
        grid->setColumnStretch(column, box == txtName ? 3 : 1);
        ++column;
    }
    cmdOK = bigButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), QStyle::SP_DialogApplyButton, frame);
    cmdPrint = bigButton(QStringLiteral("cmdPrint"), QStringLiteral("P&rint"), QStyle::SP_FileDialogDetailedView, frame);
    cmdClose = bigButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), QStyle::SP_DialogCloseButton, frame);
    auto* row = new QHBoxLayout(frame);
    row->addLayout(grid, 1);
    row->addWidget(cmdOK);
    row->addWidget(cmdPrint);
    row->addWidget(cmdClose);
    return frame;
}

// The frame stands hidden from the start; its boxes and list are built when
// it first shows, as most openings never search.
void frmLedger::buildSearchPanel() {
    fraSearch = new QFrame(this);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    fraSearch->setAutoFillBackground(true);
    QPalette green = fraSearch->palette();
    green.setColor(QPalette::Window, QColor(0, 255, 0));
    fraSearch->setPalette(green);
    fraSearch->setFrameShape(QFrame::Box);
    fraSearch->resize(ui::twipsToPixels(8775), ui::twipsToPixels(4575));
    fraSearch->hide();
}

// The finder is built only once; lvSearch is set at the end of the first call and stops later
// calls at the guard.
void frmLedger::fillSearchPanel() {
    if (lvSearch)
        return;
    auto* grid = new QGridLayout(fraSearch);
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QLatin1String(kSearchCaptions[i]), fraSearch), 0, i);
        txtSrch[i] = ui::namedBox(QStringLiteral("txtSrch_%1").arg(i), fraSearch);
        grid->addWidget(txtSrch[i], 1, i);
        // Every keystroke in any of the five boxes runs a fresh member search.
        connect(txtSrch[i], &QLineEdit::textChanged, this, &frmLedger::SearchMembers);
    }
    auto* close = new circulation::ClickLabel(QStringLiteral("X"), QStringLiteral("lblClose"), fraSearch);
    grid->addWidget(close, 0, 5, Qt::AlignRight | Qt::AlignTop);
    connect(close, &circulation::ClickLabel::clicked, fraSearch, &QWidget::hide);
    hits_ = newListModel(circulation::memberFinderColumns(), false, this);
    lvSearch = circulation::newSearchList(QStringLiteral("lvSearch"), hits_, fraSearch);
    // Column 0 keeps its default width, as the loop starts at 1.
    const int widths[] = {0, 1600, 800, 500, 900, 1700, 1000, 1440};
    for (int c = 1; c < 8; ++c)
        lvSearch->setColumnWidth(c, ui::twipsToPixels(widths[c]));
    grid->addWidget(lvSearch, 2, 0, 1, 6);
    connect(lvSearch, &QTreeView::doubleClicked, this, [this] { lvSearch_DblClick(); });
    for (QLineEdit* box : txtSrch) {
        keys_->setMaxLength(box, 50);
        keys_->onKeyDown(box, [this](int& k, int) {
            // Down moves into the hit list only when the search found rows.
            if (k == ui::vbKeyDown && hits_->rowCount() > 0)
                lvSearch->setFocus();
        });
    }
    keys_->onKeyDown(lvSearch, [this](int& k, int) {
        if (k == ui::vbKeyReturn || k == ui::vbKeySpace)
            lvSearch_DblClick();
    });
}

// Enter moves focus like Tab, and the cancel key acts through the Close button, which must already
// exist here.
void frmLedger::setUpKeys() {
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    // A card number is a whole number; typing takes digits only.
    keys_->onKeyPress(txtCardNo, [](int& k) {
        // Setting the key to 0 drops it; Backspace and the digits 0 to 9 pass.
        if (k != ui::vbKeyBack && (k < '0' || k > '9'))
            k = 0;
    });
    keys_->onKeyDown(txtCardNo, [this](int& k, int) {
        // Enter looks the typed number up; F4 opens the member finder instead.
        if (k == ui::vbKeyReturn)
            lookUpCard();
        else if (k == ui::vbKeyF4)
            showSearchPanel();
    });
}

// Opens the main database, then shows the session's date range in the two pickers.
void frmLedger::Form_Load() {
    ui::placeScreen(this, 12, 0);
    core::OpenMainDatabase();
    showSessionRange(dtpFromDate, dtpToDate);
}

// Unlike showCard, this also sets the card number and lists the ledger at once.
void frmLedger::showMemberLedger(const circulation::LedgerCard& card) {
    txtCardID->setText(card.cardId);
    txtCardNo->setText(card.cardNo);
    txtName->setText(card.name);
    txtGroupName->setText(card.groupName);
    txtRollNo->setText(card.rollNo);
    cmdOK_Click();
}

void frmLedger::cmdOK_Click() {
    // When a typed date does not stand, nothing is queried and the list keeps its rows.
    if (!ui::typedDatesStand(this))
        return;
    OpenLedgerQuery();
    FillLedgerGrid();
}

void frmLedger::OpenLedgerQuery() {
    // The statement is only built here; FillLedgerGrid runs it.
    statement_ = ledgerStatement(qint64(db::Val(txtCardID->text())), dtpFromDate->date(), dtpToDate->date());
}

void frmLedger::FillLedgerGrid() {
    // The list is cleared and the member line rebuilt before the card check, so an empty card ID
    // leaves an empty list.
    model_->clear();
    memberLine_ = QStringLiteral(" Name : ") + txtName->text() + QStringLiteral(" Roll No. ") + txtRollNo->text() +
                  QStringLiteral(" CLASS : ") + txtGroupName->text() + QStringLiteral(" Card No. ") + txtCardNo->text();
    if (txtCardID->text().isEmpty())
        return;
    // Rows are keyed by VoucherID and ordered by IssueDate.
    fillList(*model_, statement_, QStringLiteral("VoucherID"), {{QStringLiteral("IssueDate")}});
}

void frmLedger::cmdPrint_Click() {
    // An empty list prints nothing.
    if (model_->rowCount() == 0)
        return;
    ui::errorTrap(
        [&] {
            // All rows are fetched first, so the loop's row count covers the whole ledger and not
            // only the part loaded so far.
            model_->fetchAll();
            QList<printing::PrintRow> rows;
            for (int r = 0; r < model_->rowCount(); ++r) {
                auto cell = [&](int c) { return model_->text(r, c); };
                // Every row carries the same member line in T16; the N fields take db::Val of the
                // Sr No., Cost, Fine and hidden voucher ID cells.
                rows.emplace_back()
                    .set(QStringLiteral("T16"), memberLine_).set(QStringLiteral("N1"), db::Val(cell(0)))
                    .set(QStringLiteral("T1"), cell(2)).set(QStringLiteral("T2"), cell(3))
                    .set(QStringLiteral("T3"), cell(4)).set(QStringLiteral("N2"), db::Val(cell(5)))
                    .set(QStringLiteral("T4"), cell(6)).set(QStringLiteral("T5"), cell(7))
                    .set(QStringLiteral("T6"), cell(8)).set(QStringLiteral("T7"), cell(9))
                    .set(QStringLiteral("N3"), db::Val(cell(9))).set(QStringLiteral("T8"), cell(10))
                    .set(QStringLiteral("T9"), cell(11)).set(QStringLiteral("N4"), db::Val(cell(1)));
            }
            printing::printToViewer(26, rows);
        },
        ui::ErrorBox::TrailingBlank);
}

void frmLedger::cmdClose_Click() { core::unloadScreen(this); }

void frmLedger::lookUpCard() {
    // With no number typed, focus simply returns to the box.
    if (txtCardNo->text().isEmpty()) {
        txtCardNo->setFocus();
        return;
    }
    ui::errorTrap([&] {
        const std::optional<LedgerCard> card = cardByNumber(core::mainDb(), txtCardNo->text());
        if (!card) {
            ui::msgBox(QStringLiteral("Card No. does not exist"), ui::OKOnly);
            txtCardNo->setFocus();
            return;
        }
        // The typed number is kept; only the ID and the three detail boxes change.
        showCard(*card, false);
    });
}

void frmLedger::showCard(const LedgerCard& card, bool withNumber) {
    txtCardID->setText(card.cardId);
    // Only the finder passes true, since there the user typed no card number.
    if (withNumber)
        txtCardNo->setText(card.cardNo);
    txtName->setText(card.name);
    txtGroupName->setText(card.groupName);
    txtRollNo->setText(card.rollNo);
}

void frmLedger::showSearchPanel() {
    // Built on first use, then placed over the list and raised so it sits above it.
    fillSearchPanel();
    placeSearchPanel();
    fraSearch->show();
    fraSearch->raise();
    txtSrch[0]->setFocus();
}

// Both the list and the frame are children of this window, so the list's geometry can be used
// directly as the frame's position.
void frmLedger::placeSearchPanel() { fraSearch->move(LV1->geometry().topLeft()); }

void frmLedger::SearchMembers() {
    ui::errorTrap(
        [&] {
            QStringList texts;
            // The texts go in box order, matching kSearchCaptions.
            for (QLineEdit* box : txtSrch)
                texts << box->text();
            const ui::ListStatement st = ledgerMemberStatement(texts);
            // A failed search leaves the list empty.
            hits_->setQuery(core::mainDb(), st.select, st.params, QStringLiteral("CardID"), {{QStringLiteral("Name")}});
        },
        ui::ErrorBox::Information);
}

void frmLedger::lvSearch_DblClick() {
    const QString key = circulation::pickedKey(lvSearch);
    // An empty key, as when no row is picked, just closes the finder.
    if (key.isEmpty()) {
        fraSearch->hide();
        return;
    }
    ui::errorTrap([&] {
        const std::optional<LedgerCard> card = cardById(core::mainDb(), key.toLongLong());
        // The finder closes whether or not the card is found; a missing card leaves the member
        // boxes as they were.
        fraSearch->hide();
        if (!card)
            return;
        showCard(*card, true);
        txtCardNo->setFocus();
    });
}

// The list screens share one client area size.
QSize frmLedger::sizeHint() const { return ui::listScreenSize(); }

void frmLedger::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the finder on the list's corner as the layout moves the list; the null check covers
    // resizes before the frame exists.
    if (fraSearch)
        placeSearchPanel();
}

}
