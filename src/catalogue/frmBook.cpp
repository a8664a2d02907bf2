/*
 * The book-entry screen, built on CatalogueForm: the constructor places a status label, a barcode
 * picture and a holder line beside the shared field boxes, wires the buttons, type-ahead boxes and
 * key handlers, and calls Form_Load last. Saving and updating pass only the catalogue columns, and
 * a new row also gets the available loan values. Showing a list row fills the key, catalogue and
 * loan columns, then sets the status and holder labels from the row. The barcode picture follows
 * every change of the barcode box. Paste shows a clipboard record under a newly proposed accession
 * number, with its loan boxes cleared and its status set to Available.
 */
#include "catalogue/frmBook.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QueryListModel.h"
#include "printing/Barcode39.h"
#include "catalogue/TypeAhead.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

namespace catalogue {

namespace {

using F = KeyFilter;
// Each entry ties a box and its caption to a Book column; the barcode, location, topic, ISBN,
// category, stream, publication and call number boxes use the OT columns, the same names
// searchColumn and the type-ahead registrations use.
const std::vector<FieldSpec>& bookFields() {
    static const std::vector<FieldSpec> fields = {
        {"txtAccessionNo", "Accession No.", "AccessionNo", 50, F::None, true, 0, 0, 0, 3},
        {"txtBarcode", "Barcode", "OT14", 50, F::None, true, 0, 0, 3, 3},
        {"txtTitle", "Title", "Title", 255, F::None, true, 0, 1, 0, 6},
        {"txtAuthor", "Author", "Author", 255, F::None, true, 0, 2, 0, 3},
        {"txtSubject", "Subject", "Subject", 255, F::None, true, 0, 3, 0, 3},
        {"txtPublisher", "Publisher", "Publisher", 255, F::None, true, 0, 3, 3, 3},
        {"txtEdition", "Edition", "Edition", 255, F::None, true, 0, 4, 0, 2},
        {"txtYear", "Year", "Year", 255, F::None, true, 0, 4, 2, 2},
        {"txtPages", "Pages", "Pages", 255, F::None, true, 0, 4, 4, 2},
        {"txtVol", "Vol", "Vol", 255, F::None, true, 0, 5, 0, 3},
        {"txtLocation", "Location", "OT11", 255, F::None, true, 0, 5, 3, 3},
        {"txtTopic", "Topic", "OT12", 255, F::None, true, 0, 6, 0, 3},
        {"txtISBN", "ISBN ", "OT13", 50, F::None, true, 0, 6, 3, 3},
        {"txtCategory", "Category", "OT15", 255, F::None, true, 0, 7, 0, 3},
        {"txtStream", "Stream", "OT16", 50, F::None, true, 0, 7, 3, 3},
        {"txtPublicationAt", "Publication At", "OT17", 255, F::None, true, 0, 8, 0, 3},
        {"txtCallNo", "Call No.", "OT18", 255, F::None, true, 0, 8, 3, 3},
        {"txtSource", "Source", "Source", 255, F::None, true, 1, 0, 0, 6},
        {"txtBillNo", "Bill No.", "BillNo", 255, F::None, true, 1, 1, 0, 3},
        {"txtDate", "Date", "Date", 255, F::None, false, 1, 1, 3, 3},
        {"txtCost", "Cost", "Cost", 255, F::Decimal, true, 1, 2, 0, 3, true},
        {"txtClass", "Class/Course", "Class", 255, F::None, true, 2, 0, 0, 6},
        {"txtBookNo", "Book No.", "BookNo", 255, F::None, true, 2, 1, 0, 6},
        {"txtWithdrawlNo", "Withdrawl No && Date", "WithdrawlNo", 255, F::None, true, 2, 2, 0, 6},
        {"txtRemarks", "Remarks", "Remarks", 255, F::None, true, 3, 0, 0, 6},
    };
    return fields;
}

// What Save and Update write; the loan columns belong to circulation.
const QStringList& catalogueColumns() {
    static const QStringList c = columnList({"Date", "AccessionNo", "Title", "Author", "Subject", "Publisher", "Edition",
                                          "Year", "Pages", "Vol", "Source", "BillNo", "Cost", "Class", "BookNo",
                                          "WithdrawlNo", "Remarks", "OT11", "OT12", "OT13", "OT14", "OT15", "OT16",
                                          "OT17", "OT18"});
    return c;
}

// BookID comes first, then what Save writes, then the loan columns, so a shown row also fills the
// key box and the loan boxes.
const QStringList& shownColumns() {
    static const QStringList c = QStringList{QStringLiteral("BookID")} + catalogueColumns() + bookLoanColumns();
    return c;
}

// AccessionNo, the barcode column OT14 and OT15 to OT18 are left out; the pasted entry gets its
// accession number from proposedPastedAccessionNo instead.
const QStringList& pastedColumns() {
    static const QStringList c = columnList({"Date", "Title", "Author", "Subject", "Publisher", "Edition", "Year", "Pages",
                                          "Vol", "Source", "BillNo", "Cost", "Class", "BookNo", "WithdrawlNo",
                                          "Remarks", "OT11", "OT12", "OT13"});
    return c;
}

// Topic, ISBN, Category and Stream are captions that searchColumn turns into OT columns; the other
// items are already column names.
const QStringList kSearchItems = {"Title", "AccessionNo", "Author", "Publisher", "Remarks", "Source",
                                  "Subject", "Topic", "ISBN", "Category", "Stream"};

}

// The base gets four frame headings, of which the first and last are empty.
frmBook::frmBook()
    : CatalogueForm(Kind::Book, QStringLiteral("BOOK ENTRY FORM"), bookFields(),
                    {QString(), QStringLiteral("Purchase / Stock Input Details"), QStringLiteral("Other Details"), QString()},
                    kSearchItems) {
    setObjectName(QStringLiteral("frmBook"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(QFont(QStringLiteral("Tahoma"), 12, QFont::Bold));
    headingRow_->insertWidget(1, lblStatus);

    QGridLayout* form = frameGrids_[0];
    picBarcodeImage = new QLabel(frames_[0]);
    picBarcodeImage->setObjectName(QStringLiteral("picBarcodeImage"));
    // The window has a fixed size: the Author row keeps room for the picture at
    // all times, so showing it neither grows the form nor covers the Publisher row.
    picBarcodeImage->setFixedHeight(40);
    // A long barcode is cut at the edge of its cell rather than widening the form.
    picBarcodeImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    picBarcodeImage->setFont(QFont(QStringLiteral("Tahoma"), 7));
    picBarcodeImage->hide();
    // Qt places the picture in grid row 2, starting at column 6 and spanning one row and six
    // columns, left-aligned and vertically centred.
    form->addWidget(picBarcodeImage, 2, 6, 1, 6, Qt::AlignLeft | Qt::AlignVCenter);
    form->setRowMinimumHeight(2, picBarcodeImage->height());
    // Inside its child window the screen is a little lower than on its own; with
    // wider gaps the rows were squeezed and the picture reached into the Publisher row.
    form->setVerticalSpacing(2);
    lblName = new QLabel(frames_[0]);
    lblName->setObjectName(QStringLiteral("lblName"));
    // The holder line spans all twelve columns of row 9; only ShowBook fills it.
    form->addWidget(lblName, 9, 0, 1, 12);

    setListColumns({{"ID", "BookID", 1}, {"Acc. No.", "AccessionNo", 1000}, {"Title", "Title", 3000},
                    {"Author", "Author", 2000}, {"Subject", "Subject", 1000}, {"Publisher", "Publisher", 2000},
                    {"Edition", "Edition", 1000}, {"Remarks", "Remarks", 1000}});

    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(QStringLiteral("Book")); });
    connect(cmdClose, &QPushButton::clicked, this, &frmBook::cmdClose_Click);
    connect(cmdPaste, &QPushButton::clicked, this, &frmBook::cmdPaste_Click);
    // textChanged also fires when code sets the text, so adding, showing, pasting and the
    // accession Enter key all redraw or hide the picture.
    connect(box("txtBarcode"), &QLineEdit::textChanged, this, [this] {
        ui::errorTrap([&] { ShowBarcodePicture(); });
    });
    // txtLocation is the only box registered with false for fillsOnEntering; every other box here
    // passes true.
    for (const auto& [name, column, fills] : {std::tuple{"txtAuthor", "Author", true}, {"txtSubject", "Subject", true},
                                              {"txtPublisher", "Publisher", true}, {"txtEdition", "Edition", true},
                                              {"txtLocation", "OT11", false}, {"txtTopic", "OT12", true},
                                              {"txtCategory", "OT15", true}, {"txtStream", "OT16", true},
                                              {"txtPublicationAt", "OT17", true}, {"txtSource", "Source", true},
                                              {"txtRemarks", "Remarks", true}})
        typeAhead_->addBox(box(name), column, fills);
    typeAhead_->addBillBoxes(box("txtBillNo"), box("txtDate"));
    // Enter in the accession box may propose a barcode; see txtAccessionNo_KeyDown.
    keys_->onKeyDown(box("txtAccessionNo"), [this](int& key, int shift) { txtAccessionNo_KeyDown(key, shift); });

    Form_Load();
}

// An empty local font name leaves the Title box's font unchanged.
void frmBook::applySettings() {
    ApplyIsbnCaption();
    if (const QString font = core::LocalFontName(); !font.isEmpty())
        box("txtTitle")->setFont(ui::localTextFont(font, 15, box("txtTitle")->font()));
}

// The picture is refreshed after the boxes are reset; no barcode is proposed here, only later on
// Enter in the accession box.
void frmBook::addNew() {
    beginNewEntry();
    ShowBarcodePicture();
    box("txtAccessionNo")->setText(proposedAccessionNo(core::mainDb()));
}

// The Save caption marks a new entry and any other state an update; when titleFilled fails,
// nothing is written.
void frmBook::saveOrUpdate() {
    const bool saving = state() == QLatin1String("&Save");
    if (!titleFilled())
        return;
    if (saving) {
        // Only the catalogue columns come from the boxes; the loan values are added on top, so
        // whatever a pasted record's boxes held, a new copy starts as available.
        Record values = readColumns(catalogueColumns());
        // A new copy is on the shelf, whatever a pasted source showed.
        values.insert(availableLoanValues());
        const qint64 key = saveNew(core::mainDb(), Kind::Book, values, core::CurrentSessionID, core::CurrentSessionName);
        // The new key is shown in txtBookID so the screen now holds the saved row's key.
        box("txtBookID")->setText(QString::number(key));
    } else {
        // An update needs a key from a shown row; without one, nothing is written and the focus
        // goes to Title.
        if (box("txtBookID")->text().isEmpty()) {
            ui::msgBox(QStringLiteral("No Book has been Selected to Update\rPlease Double Click on the book which you wish to Update"),
                       ui::Information, captionTitle());
            box("txtTitle")->setFocus();
            return;
        }
        updateRow(core::mainDb(), Kind::Book, keyValue(), readColumns(catalogueColumns()), core::CurrentSessionID,
                  core::CurrentSessionName);
    }
    finishSave(saving, QStringLiteral("Book"));
}

// True refuses the delete after telling the user; a book with no vouchers returns false and the
// delete goes ahead.
bool frmBook::deleteRefused(qint64 key) {
    if (!bookHasVouchers(core::mainDb(), key))
        return false;
    ui::msgBox(QStringLiteral("This book has  been used in transactions and can not be deleted"), ui::Critical);
    return true;
}

void frmBook::cmdClose_Click() { closeScreen(); }

// With no usable clipboard record the screen is left untouched.
void frmBook::cmdPaste_Click() {
    ui::errorTrap([&] {
        // Everything is read before the screen changes, so a failure leaves it as it was.
        db::Database& db = core::mainDb();
        const auto source = clipboardRecord(db);
        if (!source)
            return;
        const QString accessionNo = proposedPastedAccessionNo(db);
        showPasted(*source, accessionNo, pastedColumns());
        // The loan boxes are cleared and the status set to Available in both the box and the
        // label, so the pasted copy never shows the source's holder.
        clearLoanBoxes();
        box("txtStatus")->setText(QStringLiteral("Available"));
        lblStatus->setText(QStringLiteral("Available"));
        ui::msgBox(QStringLiteral("1 Record Pasted...!"), ui::Exclamation);
    });
}

// The boxes are cleared first, so a column missing from the row leaves its box empty rather than
// keeping the previous book's value.
void frmBook::ShowBook(const Record& row) {
    clearBoxes();
    showColumns(row, shownColumns());
    const QString status = displayText(row.value(QStringLiteral("Status")));
    lblStatus->setText(status);
    // Any status other than Available gets a holder line; for example status Issued with CardNo
    // 12, Name Ravi and IssueDate 01-02-2023 gives "Issued To Card No. 12, Name : Ravi As On
    // 01-02-2023".
    if (status == QLatin1String("Available"))
        lblName->clear();
    else
        lblName->setText(QStringLiteral("Issued To Card No. ") + displayText(row.value(QStringLiteral("CardNo"))) +
                         QStringLiteral(", Name : ") + displayText(row.value(QStringLiteral("Name"))) +
                         QStringLiteral(" As On ") + displayText(row.value(QStringLiteral("IssueDate"))));
    ShowBarcodePicture();
    UnlockEntry();
    // With the Update caption, the next saveOrUpdate takes the update path and writes to this
    // row's key.
    setCaptions(QStringLiteral("&Update"), QStringLiteral("&Cancel"));
    selectFocusedText();
    UpdateCopyPasteButtons();
}

// The suggestion list is hidden as well, so it never stays open over boxes that were just emptied.
void frmBook::ClearBookForm() {
    clearBoxes();
    lblStatus->clear();
    lblName->clear();
    typeAhead_->hide();
    ResetTextBoxColors();
}

// The search is used as listSearch builds it; unlike the periodical screen, no sort order is set
// here.
void frmBook::FillBookList() {
    ui::errorTrap([&] { showList(listSearch()); });
}

// For example "ISBN" becomes "OT13", while "Title" passes through unchanged.
QString frmBook::searchColumn(const QString& item) const {
    if (item == QLatin1String("Topic")) return QStringLiteral("OT12");
    if (item == QLatin1String("ISBN")) return QStringLiteral("OT13");
    if (item == QLatin1String("Category")) return QStringLiteral("OT15");
    if (item == QLatin1String("Stream")) return QStringLiteral("OT16");
    return item;
}

// Unlike the periodical screen, a row is shown even while a new entry is being typed.
void frmBook::LV1_DblClick() {
    ui::errorTrap([&] {
        if (const auto row = currentListRow())
            ShowBook(*row);
    });
}

// Only Enter acts here; every other key passes on unchanged.
void frmBook::txtAccessionNo_KeyDown(int& keyCode, int) {
    if (keyCode != ui::vbKeyReturn)
        return;
    ui::errorTrap([&] {
        const CatalogueOptions options = readOptions(core::mainDb());
        // A barcode is proposed only for a new entry whose barcode box is empty, so a typed
        // barcode or one on a shown row is kept; proposedBarcode builds it from the options'
        // prefix and the accession text.
        if (box("txtBarcode")->text().isEmpty() && state() == QLatin1String("&Save"))
            box("txtBarcode")->setText(proposedBarcode(options.barcodePrefix, box("txtAccessionNo")->text()));
    });
}

// An empty barcode hides the picture; any other text is drawn at the label's fixed 40-pixel height
// in its 7-point font.
void frmBook::ShowBarcodePicture() {
    const QString text = box("txtBarcode")->text();
    if (text.isEmpty()) {
        picBarcodeImage->hide();
        return;
    }
    picBarcodeImage->show();
    const auto code = printing::DrawBarcode39(text, picBarcodeImage->height(), picBarcodeImage->font());
    picBarcodeImage->setPixmap(QPixmap::fromImage(code.image));
}

// An empty ISBN caption in the options leaves the lblISBN label's text as it is.
void frmBook::ApplyIsbnCaption() {
    const QString caption = readOptions(core::mainDb()).isbnCaption;
    if (!caption.isEmpty())
        findChild<QLabel*>(QStringLiteral("lblISBN"))->setText(caption);
}

}
