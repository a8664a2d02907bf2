/*
 * Screen for checking the current session's books. Two search pairs, each a field choice plus
 * prefix text, filter the Book rows into a checkable list that can be printed, exported or turned
 * into barcode stickers, and an import pane loads books from a workbook. Searching takes two
 * steps: OpenBooksQuery builds statement_ from the boxes, then FillBooksGrid loads it into model_
 * and updates the count. A click or key release in the list shows the current book's status line,
 * and a double-click on that line shows it in a message box.
 */
#include "schooloffice/frmBookChecking.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "members/CardImportPane.h"
#include "registers/BookExportDialogs.h"
#include "printing/ReportNumbers.h"
#include "printing/StickerSheet.h"
#include "registers/BooksListPrint.h"
#include "schooloffice/BookCheckingWorkbook.h"
#include "registers/BooksListQuery.h"
#include "registers/ListView.h"
#include "platform/db/PrefixCondition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace schooloffice {

// These are the choices in both search combos, in display order; each one needs an entry in
// bookCheckingColumn's map, or searching with it throws.
QStringList bookCheckingItems() {
    return {QStringLiteral("AccessionNo"), QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Subject"),
            QStringLiteral("Publisher"),   QStringLiteral("Edition"), QStringLiteral("Topic"), QStringLiteral("ISBN"),
            QStringLiteral("Year"),        QStringLiteral("Category"), QStringLiteral("Stream")};
}

// Translates a combo choice into a Book column: "ISBN" becomes OT13 and "Topic" becomes OT12,
// while most names map to themselves. Only the map's column names reach the SQL text; any other
// choice throws AppError 3061 with that message.
QString bookCheckingColumn(const QString& item) {
    static const std::pair<const char*, const char*> kMap[] = {
        {"AccessionNo", "AccessionNo"}, {"Title", "Title"},     {"Author", "Author"}, {"Subject", "Subject"},
        {"Publisher", "Publisher"},     {"Edition", "Edition"}, {"Topic", "OT12"},    {"ISBN", "OT13"},
        {"Year", "Year"},               {"Category", "OT15"},   {"Stream", "OT16"}};
    for (const auto& [entry, column] : kMap)
        if (item == QLatin1String(entry))
            return QLatin1String(column);
    throw AppError(3061, QStringLiteral("Too few parameters. Expected 1."));
}

// The two column names are spliced into the text as quoted identifiers, while the session and both
// patterns are bound. Title with "war" and Author left empty give "Title" LIKE ? AND "Author" LIKE
// ? with params session, likePrefix("war"), likePrefix("").
ui::ListStatement bookCheckingStatement(qint64 sessionId, const registers::PrefixFilter& first,
                                               const registers::PrefixFilter& second) {
    ui::ListStatement st;
    st.select = QStringLiteral("SELECT * FROM Book WHERE SessionID = ? AND \"%1\" LIKE ? AND \"%2\" LIKE ?")
                    .arg(bookCheckingColumn(first.column), bookCheckingColumn(second.column));
    st.params = {sessionId, db::likePrefix(first.text), db::likePrefix(second.text)};
    return st;
}

// Widgets are built top to bottom, then come the import pane, the handlers and finally Form_Load
// inside an error trap, so a failure while loading is reported and the screen is still built.
frmBookChecking::frmBookChecking(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBookChecking"));
    setWindowTitle(QStringLiteral("Book Checking Utility"));
    auto* heading = ui::namedLabel(QStringLiteral("Label11"), QStringLiteral("BOOK CHECKING UTILITY"), this);
    QFont f = heading->font();
    f.setPointSize(16);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(buildSearch());
    layout->addLayout(buildTools());
    layout->addWidget(buildList(), 1);
    layout->addLayout(buildStatusLine());
    resize(ui::listScreenSize());
    buildImportPane();
    connectHandlers();
    ui::errorTrap([&] { Form_Load(); });
}

QGroupBox* frmBookChecking::buildSearch() {
    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    cboSearch = new QComboBox(search);
    cboSearch->setObjectName(QStringLiteral("cboSearch"));
    cboSearch1 = new QComboBox(search);
    cboSearch1->setObjectName(QStringLiteral("cboSearch1"));
    // Signals are blocked while filling, so the current-index change that adding items causes is
    // not emitted.
    for (QComboBox* box : {cboSearch, cboSearch1}) {
        const QSignalBlocker quiet(box);
        box->addItems(bookCheckingItems());
    }
    txtSearch = ui::namedBox(QStringLiteral("txtSearch"), search);
    txtSearch1 = ui::namedBox(QStringLiteral("txtSearch1"), search);
    cmdOK = ui::namedButton(QStringLiteral("cmdOK"), QStringLiteral("&Search"), search);
    cmdPrint = ui::namedButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print List"), search);
    cmdExport = ui::namedButton(QStringLiteral("cmdExport"), QStringLiteral("E&xport To Excel"), search);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), search);
    auto* row = new QHBoxLayout(search);
    row->addWidget(cboSearch);
    row->addWidget(txtSearch, 1);
    row->addWidget(cboSearch1);
    row->addWidget(txtSearch1, 1);
    for (QPushButton* b : {cmdOK, cmdPrint, cmdExport, cmdClose})
        row->addWidget(b);
    return search;
}

QHBoxLayout* frmBookChecking::buildTools() {
    chkSelectAll = new QCheckBox(QStringLiteral("Select &All"), this);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    txtBlank = ui::namedBox(QStringLiteral("txtBlank"), this);
    txtBlank->setMaximumWidth(100);
    txtBlank->setAlignment(Qt::AlignCenter);
    cmdSticker = ui::namedButton(QStringLiteral("cmdSticker"), QStringLiteral("Print &Sticker"), this);
    cmdImport = ui::namedButton(QStringLiteral("cmdImport"), QStringLiteral("Import From Excel"), this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(chkSelectAll);
    tools->addStretch();
    tools->addWidget(ui::namedLabel(QStringLiteral("Label3"), QStringLiteral("No of Barcodes to Keep Blank"), this));
    tools->addWidget(txtBlank);
    tools->addWidget(cmdSticker);
    tools->addWidget(cmdImport);
    return tools;
}

// fields and headers are parallel lists of 26 entries, and entry c of each forms column c, so an
// entry has to be added or removed in both at the same place. The headers give OT11 to OT14 their
// meaning on this list, for example OT13 shown as ISBN, the same column the search map uses for
// ISBN.
QTreeView* frmBookChecking::buildList() {
    const QStringList fields = {"BookID", "AccessionNo", "Title",  "Author", "Subject", "Publisher", "Edition",
                                "Year",   "Pages",       "Vol",    "Source", "BillNo",  "Date",      "Cost",
                                "BookNo", "Class",       "WithdrawlNo", "Remarks", "OT11", "OT12", "OT13",
                                "OT14",   "Status",      "CardNo", "Name",   "IssueDate"};
    const QStringList headers = {"BookID",  "Acc No.", "Title",  "Author",  "Subject", "Publisher", "Edition",
                                 "Year",    "Pages",   "Vol",    "Source",  "Bill No.", "Dt",       "Cost",
                                 "Book No", "Class",   "Withdrawl No", "Remarks", "Location", "Topic", "ISBN",
                                 "Barcode", "Status",  "Card No", "Name (Issued)", "On"};
    QList<ui::ListColumn> columns;
    for (int c = 0; c < fields.size(); ++c)
        columns.push_back({headers[c], fields[c], c == 0 ? 1000 : 1300});   // the first also holds the check box
    model_ = registers::newListModel(columns, true, this);
    LV1 = ui::newRowListView(QStringLiteral("LV1"), model_, this, false);
    return LV1;
}

QHBoxLayout* frmBookChecking::buildStatusLine() {
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont sf = lblStatus->font();
    sf.setPointSize(12);
    sf.setBold(true);
    lblStatus->setFont(sf);
    lblStatus->setStyleSheet(QStringLiteral("color: #ff0000;"));
    txtNetFees = ui::namedBox(QStringLiteral("txtNetFees"), this);
    txtNetFees->setReadOnly(true);
    txtNetFees->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtNetFees->setFocusPolicy(Qt::NoFocus);
    txtNetFees->setMaximumWidth(120);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(ui::namedLabel(QStringLiteral("Label2"), QStringLiteral("No. of Books"), this));
    bottom->addWidget(txtNetFees);
    return bottom;
}

// The pane empties and refills this screen's list through the hooks, and its rows are imported
// into the main database by importCheckingBooks.
void frmBookChecking::buildImportPane() {
    members::CardImportPane::Hooks hooks;
    hooks.clearList = [this] { model_->clear(); };
    // As after any import here, the list fills again at the next search.
    hooks.refillList = [this] { OpenBooksQuery(); };
    auto* pane = new members::CardImportPane(std::move(hooks), this);
    pane->setRowImport(members::bookSheetLayout(), [](const wb::Sheet& sheet, double count, const std::function<void(int)>& progress) {
        return importCheckingBooks(core::mainDb(), sheet, count, progress);
    }, QStringLiteral("Importing the books"));
    // The pane is positioned in twips converted to pixels and is not part of the layout, so it
    // covers the list when shown.
    pane->setGeometry(ui::twipsToPixels(3000), ui::twipsToPixels(2400), ui::twipsToPixels(8400), ui::twipsToPixels(4800));
    fraImport = pane;
}

void frmBookChecking::connectHandlers() {
    connect(cmdOK, &QPushButton::clicked, this, &frmBookChecking::cmdOK_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmBookChecking::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmBookChecking::cmdClose_Click);
    connect(chkSelectAll, &QCheckBox::clicked, this, &frmBookChecking::chkSelectAll_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmBookChecking::cmdExport_Click);
    connect(cmdSticker, &QPushButton::clicked, this, &frmBookChecking::cmdSticker_Click);
    connect(cmdImport, &QPushButton::clicked, this, &frmBookChecking::cmdImport_Click);
    connect(LV1, &QTreeView::clicked, this, [this] { LV1_Click(); });
    // The list and the status label are watched through eventFilter for key releases and
    // double-clicks.
    LV1->installEventFilter(this);
    lblStatus->installEventFilter(this);
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
}

// The main database is opened before any search. The second combo starts on Title and the first on
// AccessionNo.
void frmBookChecking::Form_Load() {
    ui::placeScreen(this, 12, 0);
    core::OpenMainDatabase();
    cboSearch1->setCurrentIndex(1);
    cboSearch->setCurrentIndex(0);
}

// Each search rebuilds the statement from the current boxes and then refills the list.
void frmBookChecking::cmdOK_Click() {
    OpenBooksQuery();
    FillBooksGrid();
}

// statement_ is cleared before the build, so when bookCheckingColumn throws, the error is shown
// and statement_ stays empty instead of keeping the previous search.
void frmBookChecking::OpenBooksQuery() {
    statement_.reset();
    ui::errorTrap([&] {
        statement_ = bookCheckingStatement(core::CurrentSessionID, {cboSearch->currentText(), txtSearch->text()},
                                           {cboSearch1->currentText(), txtSearch1->text()});
    });
}

// The count reads 0 until the fill's callback runs, which writes the model's record count and
// applies the Select All state to the newly loaded rows.
void frmBookChecking::FillBooksGrid() {
    txtNetFees->setText(QStringLiteral("0"));
    registers::fillList(*model_, statement_, QStringLiteral("BookID"),
                        {{QStringLiteral("AccessionNo")}, {QStringLiteral("Title")}}, [&] {
                            txtNetFees->setText(QString::number(model_->recordCount()));
                            chkSelectAll_Click();
                        });
}

// Checks or clears every row to match the box; FillBooksGrid calls this too, so a new search keeps
// the box's setting.
void frmBookChecking::chkSelectAll_Click() { model_->setAllChecked(chkSelectAll->isChecked()); }

// When there is no current index, the first row's book is used.
void frmBookChecking::LV1_Click() {
    if (model_->rowCount() == 0)
        return;
    const QModelIndex current = LV1->currentIndex();
    ShowBookStatusLine(model_->keyAt(current.isValid() ? current.row() : 0));
}

// bookStatusLine returns a line or nothing; errors go to the TrailingBlank form of the error box.
void frmBookChecking::ShowBookStatusLine(qint64 bookId) {
    ui::errorTrap(
        [&] {
            // Another status, or a copy gone, leaves the line as it was.
            if (const std::optional<QString> line = registers::bookStatusLine(core::mainDb(), bookId))
                lblStatus->setText(*line);
        },
        ui::ErrorBox::TrailingBlank);
}

void frmBookChecking::lblStatus_DblClick() { ui::msgBox(lblStatus->text(), ui::OKOnly); }

// An empty list prints nothing; the count printed is whatever txtNetFees shows.
void frmBookChecking::cmdPrint_Click() {
    if (model_->rowCount() == 0)
        return;
    ui::errorTrap(
        [&] {
            registers::printBooksList(*model_, {.numberByKey = true,
                                                .count = txtNetFees->text(),
                                                .total = std::nullopt,   // no total cost
                                                .reportFileAllowed = false});
        },
        ui::ErrorBox::TrailingBlank);
}

// While the import pane is visible, Close only hides it, and a second press closes the screen.
void frmBookChecking::cmdClose_Click() {
    if (fraImport && fraImport->isVisible()) {
        fraImport->hide();
        return;
    }
    close();
}

// The shared report number is set to the sticker report before printing starts.
void frmBookChecking::cmdSticker_Click() {
    core::ReportNo = printing::StickerCatalogueReport;
    PrintBarcodeStickers();
}

// The blank count is passed as the raw text of txtBlank, and only the checked books are printed.
void frmBookChecking::PrintBarcodeStickers() {
    // This sheet ends with one empty position after the last sticker.
    printing::PrintBarcodeStickers(txtBlank->text(), registers::checkedStickerBooks(*model_), 1);
}

// Nothing is exported unless the user confirms.
void frmBookChecking::cmdExport_Click() {
    if (!registers::confirmBookExport())
        return;
    ExportBooksToExcel();
}

// The whole model is fetched first, and the key of every listed row, checked or not, goes to the
// export.
void frmBookChecking::ExportBooksToExcel() {
    members::exportWorkbook([&](const QString& path) {
        model_->fetchAll();
        QList<qint64> ids;
        for (int r = 0; r < model_->rowCount(); ++r)
            ids << model_->keyAt(r);
        return exportCheckedBooks(core::mainDb(), path, ids);
    }, QStringLiteral("Book Checking"));
}

// raise keeps the pane above the list it overlaps.
void frmBookChecking::cmdImport_Click() {
    fraImport->show();
    fraImport->raise();
}

// A key release on the list updates the status line just as a click does, so moving with the arrow
// keys keeps it current. Every event is then passed on to the base class, so none is swallowed
// here.
bool frmBookChecking::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LV1 && event->type() == QEvent::KeyRelease)
        LV1_Click();
    else if (watched == lblStatus && event->type() == QEvent::MouseButtonDblClick)
        lblStatus_DblClick();
    return QWidget::eventFilter(watched, event);
}

}
