/*
 * The books list screen for the current session. It uses a fixed twips layout with sorting, two
 * prefix filters, a checkable list, cost and count totals, list and sticker printing, and Excel
 * export and import. Every refresh runs OpenBooksQuery and then FillBooksGrid: the query records
 * the sort order, the statement and the filters it used, and the fill lists the rows and
 * recomputes the totals from those recorded filters. After each fill the checks follow the Select
 * All box. The import pane sits hidden over the list and refills it after an import.
 */
#include "registers/frmBooksList.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/RecordHandOff.h"
#include "core/ScreenFrame.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "members/CardImportPane.h"
#include "printing/StickerSheet.h"
#include "registers/BookExportDialogs.h"
#include "registers/BookWorkbook.h"
#include "registers/BooksListPrint.h"
#include "registers/ListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>

namespace registers {

namespace {
// Controls sit where the screen's twips put them; a caption that the fonts
// here draw wider than its place grows around its centre rather than being cut.
void place(QWidget* w, int left, int top, int width, int height = 0) {
    // With a height of 0, the widget's own preferred height is used instead of a converted one.
    QRect r(ui::twipsToPixels(left), ui::twipsToPixels(top), ui::twipsToPixels(width),
            height > 0 ? ui::twipsToPixels(height) : w->sizeHint().height());
    // Word-wrapping labels keep the box they are given, since they reflow instead.
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) {
        const QSize need = l->sizeHint();
        // For example, a label that needs 10 more pixels grows by 5 on each side; one that needs
        // 11 more grows by 5 on the left and 6 on the right.
        if (need.width() > r.width())
            r.adjust(-(need.width() - r.width()) / 2, 0, (need.width() - r.width() + 1) / 2, 0);
        if (need.height() > r.height())
            r.setHeight(need.height());
    }
    w->setGeometry(r);
}

QComboBox* dropList(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    return box;
}

QLabel* label(const QString& text, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    return l;
}

// The totals are for display only: read-only, right-aligned and outside the focus chain, so Tab
// and Enter-as-Tab skip them.
QLineEdit* totalBox(const QString& name, QWidget* parent) {
    QLineEdit* box = ui::namedBox(name, parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}
}

// The bands are built before the connections and event filters below, since those refer to widgets
// created in them.
frmBooksList::frmBooksList(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 12, 0);
    setObjectName(QStringLiteral("frmBooksList"));
    setWindowTitle(QString());
    buildTopBand();
    buildSearchBand();
    buildList();
    buildBottomBand();
    buildImportPane();
    resize(sizeHint());

    connect(chkSelectAll, &QCheckBox::clicked, this, &frmBooksList::chkSelectAll_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmBooksList::cmdOK_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmBooksList::cmdPrint_Click);
    connect(cmdSticker, &QPushButton::clicked, this, &frmBooksList::cmdSticker_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmBooksList::cmdClose_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmBooksList::cmdExport_Click);
    connect(cmdImport, &QPushButton::clicked, this, &frmBooksList::cmdImport_Click);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmBooksList::cmdOK_Click);
    connect(txtSearch1, &QLineEdit::textChanged, this, &frmBooksList::cmdOK_Click);
    connect(LV1, &QTreeView::clicked, this, [this] { LV1_Click(); });
    connect(LV1, &QTreeView::doubleClicked, this, [this] { LV1_DblClick(); });
    // Key releases in the list and double-clicks on the status label are handled in eventFilter.
    LV1->installEventFilter(this);
    lblStatus->installEventFilter(this);

    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    // Filter text is capped at 50 characters.
    keys_->setMaxLength(txtSearch, 50);
    keys_->setMaxLength(txtSearch1, 50);
    ui::errorTrap([&] { Form_Load(); });
}

QSize frmBooksList::sizeHint() const { return ui::listScreenSize(); }

void frmBooksList::buildTopBand() {
    fraTop = new QGroupBox(this);
    place(fraTop, 120, 0, 14955, 780);
    chkSelectAll = new QCheckBox(QStringLiteral("Select &All"), fraTop);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    place(chkSelectAll, 120, 240, 1695, 375);
    auto* title = new QLabel(QStringLiteral("BOOKS LIST"), fraTop);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = title->font();
    f.setPointSize(18);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    place(title, 1920, 240, 2115, 405);
    place(label(QStringLiteral("Sort On"), fraTop), 4920, 338, 1245, 195);
    cboSort = dropList(QStringLiteral("cboSort"), fraTop);
    cboSort->addItems(bookSortEntries());
    place(cboSort, 5640, 240, 2475);
    // This label wraps, so place leaves its size as given.
    place(label(QStringLiteral("No of Barcodes to Keep Blank"), fraTop, true), 8280, 240, 1245, 435);
    txtBlank = ui::namedBox(QStringLiteral("txtBlank"), fraTop);
    txtBlank->setAlignment(Qt::AlignCenter);
    // Its text goes to the sticker print as typed.
    place(txtBlank, 9720, 240, 1590, 450);
    cmdExport = ui::namedButton(QStringLiteral("cmdExport"), QStringLiteral("E&xport To Excel"), fraTop);
    place(cmdExport, 11400, 240, 1605, 450);
    cmdImport = ui::namedButton(QStringLiteral("cmdImport"), QStringLiteral("Import From Excel"), fraTop);
    place(cmdImport, 13080, 240, 1725, 450);
}

void frmBooksList::buildSearchBand() {
    fraSearchBand = new QGroupBox(QStringLiteral("Search"), this);
    place(fraSearchBand, 120, 780, 14955, 855);
    cboSearch = dropList(QStringLiteral("cboSearch"), fraSearchBand);
    place(cboSearch, 120, 240, 2475);
    txtSearch = ui::namedBox(QStringLiteral("txtSearch"), fraSearchBand);
    place(txtSearch, 2595, 240, 2325, 450);
    cboSearch1 = dropList(QStringLiteral("cboSearch1"), fraSearchBand);
    place(cboSearch1, 4920, 240, 2355);
    txtSearch1 = ui::namedBox(QStringLiteral("txtSearch1"), fraSearchBand);
    place(txtSearch1, 7275, 240, 2205, 450);
    cmdOK = ui::namedButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), fraSearchBand);
    place(cmdOK, 9600, 240, 1245, 450);
    cmdPrint = ui::namedButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print List"), fraSearchBand);
    place(cmdPrint, 10950, 240, 1245, 450);
    cmdSticker = ui::namedButton(QStringLiteral("cmdSticker"), QStringLiteral("Print &Sticker"), fraSearchBand);
    place(cmdSticker, 12300, 240, 1485, 450);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), fraSearchBand);
    place(cmdClose, 13890, 240, 1005, 450);
}

// The 26 headers and widths pair by position with bookListFields. The loop runs over
// fields.size(), so there must be no more than 26 fields. Header 2 is renamed at load.
void frmBooksList::buildList() {
    const QStringList fields = bookListFields();
    const QStringList headers = {"BookID",  "Acc No.",    "ISBN",         "Title",   "Author",   "Subject",  "Publisher",
                                 "Edition", "Year",       "Pages",        "Vol",     "Source",   "Bill No.", "Dt",
                                 "Cost",    "Book No",    "Class",        "Withdrawl No", "Remarks", "Location", "Topic",
                                 "Barcode", "Category",   "Stream",       "Publication At", "Call No"};
    const int widths[] = {260,  1000, 1440, 2000, 1500, 1500, 4500, 1000, 1000, 1000, 1000, 1000, 1000,
                          1000, 1000, 1440, 1000, 1000, 1440, 1440, 1440, 1440, 1440, 1440, 1440, 1440};
    QList<ui::ListColumn> columns;
    for (int c = 0; c < fields.size(); ++c)
        columns.push_back({headers[c], fields[c], widths[c]});
    model_ = newListModel(columns, true, this);
    LV1 = ui::newRowListView(QStringLiteral("LV1"), model_, this, false);
    place(LV1, 120, 1725, 14955, 6780);
}

void frmBooksList::buildBottomBand() {
    fraBottom = new QGroupBox(this);
    place(fraBottom, 120, 8520, 14955, 1020);
    lblStatus = new QLabel(fraBottom);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont f = lblStatus->font();
    f.setPointSize(14);
    f.setBold(true);
    lblStatus->setFont(f);
    lblStatus->setStyleSheet(QStringLiteral("color: #ff0000;"));
    place(lblStatus, 240, 360, 10935, 495);
    place(label(QStringLiteral("Total Cost of Books"), fraBottom), 11528, 240, 1395, 195);
    txtV1 = totalBox(QStringLiteral("txtV1"), fraBottom);
    place(txtV1, 11400, 435, 1650, 450);
    place(label(QStringLiteral("No. of Books"), fraBottom), 13568, 240, 915, 195);
    txtNetFees = totalBox(QStringLiteral("txtNetFees"), fraBottom);
    place(txtNetFees, 13200, 435, 1650, 450);
}

void frmBooksList::buildImportPane() {
    members::CardImportPane::Hooks hooks;
    // Clearing the list before an import goes through the model.
    hooks.clearList = [this] { model_->clear(); };
    // After an import the list and its totals show the copies as they now stand.
    hooks.refillList = [this] { cmdOK_Click(); };
    auto* pane = new members::CardImportPane(std::move(hooks), this);
    pane->setRowImport(members::bookSheetLayout(), [this](const wb::Sheet& sheet, double count, const std::function<void(int)>& progress) {
        // Each import gets the row count, the current session's id and name, and the ISBN caption;
        // progress reports are passed through.
        return importBooks(core::mainDb(), sheet, {count, core::CurrentSessionID, core::CurrentSessionName, isbnCaption_}, progress);
    }, QStringLiteral("Importing the books"));
    const int w = ui::twipsToPixels(8400), h = ui::twipsToPixels(4800);
    // The pane is centred over the list. The list is 14955 by 6780 twips at 120,1725 and the pane
    // is 8400 by 4800, so its top-left is at 3397,2715 twips.
    pane->setGeometry(ui::twipsToPixels(120 + (14955 - 8400) / 2), ui::twipsToPixels(1725 + (6780 - 4800) / 2), w, h);
    fraImport = pane;
}

void frmBooksList::cmdExport_Click() {
    // Export goes ahead only when confirmBookExport returns true.
    if (!registers::confirmBookExport())
        return;
    ExportBooksToExcel();
}

void frmBooksList::ExportBooksToExcel() {
    members::exportWorkbook([&](const QString& path) { return exportBooks(core::mainDb(), path, isbnCaption_); },
                            QStringLiteral("Books List"));
}

void frmBooksList::cmdImport_Click() {
    fraImport->show();
    fraImport->raise();
}

void frmBooksList::Form_Load() {
    ui::placeScreen(this, 12, 0);
    core::OpenMainDatabase();
    // The caption must be loaded before the filter boxes are filled, because bookFilterEntries
    // builds the entries from it.
    LoadIsbnCaption();
    const QStringList entries = bookFilterEntries(isbnCaption_);
    for (QComboBox* box : {cboSearch, cboSearch1}) {
        // Signals are blocked while entries are added, so filling the boxes emits no change
        // signals.
        const QSignalBlocker quiet(box);
        box->addItems(entries);
    }
    cboSearch1->setCurrentIndex(1);   // "Title"
    cboSearch->setCurrentIndex(0);    // "AccessionNo"
    cboSort->setCurrentIndex(0);      // "AccessionNo >> Title"
}

void frmBooksList::LoadIsbnCaption() {
    isbnCaption_ = registers::isbnCaption(core::mainDb());
    model_->setColumns([&] {
        QList<ui::ListColumn> columns = model_->columns();
        // Only the header of column 2 changes; an empty caption keeps "ISBN".
        columns[2].header = isbnCaption_.isEmpty() ? QStringLiteral("ISBN") : isbnCaption_;
        return columns;
    }());
}

void frmBooksList::cmdOK_Click() {
    OpenBooksQuery();
    FillBooksGrid();
}

void frmBooksList::OpenBooksQuery() {
    // The statement is dropped first, so a failed build leaves the fill nothing to list.
    statement_.reset();
    ui::errorTrap([&] {
        order_ = bookSortOrder(cboSort->currentIndex());
        const PrefixFilter first{cboSearch->currentText(), txtSearch->text()};
        const PrefixFilter second{cboSearch1->currentText(), txtSearch1->text()};
        statement_ = booksStatement(core::CurrentSessionID, first, second, isbnCaption_, &core::mainDb(),
                                    cboSort->currentIndex());
        // The session and filters are stored with the statement. The totals then describe the
        // listed rows even if the boxes change before the fill.
        totalsSession_ = core::CurrentSessionID;
        totalsFirst_ = first;
        totalsSecond_ = second;
    });
}

void frmBooksList::FillBooksGrid() {
    // A refused query empties the list and its totals once, with its one box.
    txtNetFees->setText(QStringLiteral("0"));
    // Both totals are zeroed first and read 0 unless the fill's callback sets them.
    txtV1->setText(QStringLiteral("0"));
    fillList(*model_, statement_, QStringLiteral("BookID"), order_, [&] {
        // The totals use the stored filters, not the current box text.
        const BookTotals totals =
            bookTotals(core::mainDb(), totalsSession_, totalsFirst_, totalsSecond_, isbnCaption_);
        txtNetFees->setText(QString::number(totals.count));
        txtV1->setText(core::plainNumber(totals.cost));
        // The newly listed rows take the Select All box's state.
        chkSelectAll_Click();
    });
}

void frmBooksList::chkSelectAll_Click() { model_->setAllChecked(chkSelectAll->isChecked()); }

qint64 frmBooksList::selectedBookId() const {
    const QModelIndex current = LV1->currentIndex();
    // With no current row, the first row's key is used; callers check rowCount before calling.
    return model_->keyAt(current.isValid() ? current.row() : 0);
}

void frmBooksList::LV1_Click() {
    if (model_->rowCount() == 0)
        return;
    ShowBookStatusLine(selectedBookId());
}

void frmBooksList::ShowBookStatusLine(qint64 bookId) {
    ui::errorTrap(
        [&] {
            // Another status, or a copy gone, leaves the line as it was.
            if (const std::optional<QString> line = bookStatusLine(core::mainDb(), bookId))
                lblStatus->setText(*line);
        },
        ui::ErrorBox::TrailingBlank);
}

void frmBooksList::LV1_DblClick() {
    if (model_->rowCount() == 0)
        return;
    core::ModifyBook(selectedBookId());
}

void frmBooksList::lblStatus_DblClick() { ui::msgBox(lblStatus->text(), ui::OKOnly); }

void frmBooksList::cmdSticker_Click() {
    // The sticker sheet gets txtBlank's text as typed and the books that checkedStickerBooks takes
    // from the model.
    printing::PrintStickerSheet(txtBlank->text(), checkedStickerBooks(*model_));
}

void frmBooksList::cmdPrint_Click() {
    if (model_->rowCount() == 0)
        return;
    // The printed count and total are the text of the two total boxes, so they match the last
    // fill.
    ui::errorTrap([&] { printBooksList(*model_, {.count = txtNetFees->text(), .total = txtV1->text()}); },
                  ui::ErrorBox::TrailingBlank);
}

void frmBooksList::cmdClose_Click() {
    // Close, or Escape through the cancel button, first hides an open import pane; only a second
    // press unloads the screen.
    if (fraImport && fraImport->isVisible()) {
        fraImport->hide();
        return;
    }
    core::unloadScreen(this);
}

bool frmBooksList::eventFilter(QObject* watched, QEvent* event) {
    // The filter acts on key release rather than key press. By then the list has already moved its
    // current row, so the arrow keys update the status line too.
    if (watched == LV1 && event->type() == QEvent::KeyRelease)
        LV1_Click();
    else if (watched == lblStatus && event->type() == QEvent::MouseButtonDblClick)
        lblStatus_DblClick();
    // No event is consumed: the base filter returns false, so the list and the label still handle
    // every event.
    return QWidget::eventFilter(watched, event);
}

}
