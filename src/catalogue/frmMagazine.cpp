/*
 * The periodical register, built on CatalogueForm with the book table's column names shown under
 * periodical captions. Unlike the book screen, save and update write the Status and loan columns
 * from the boxes, and all field boxes share one bold font. The list is sorted by the first search
 * field, and a double-click is refused while a new entry is unsaved. Close doubles as Cancel,
 * asking before it returns the screen to idle. Paste proposes a new serial number and clears the
 * loan boxes.
 */
#include "catalogue/frmMagazine.h"

#include "catalogue/TypeAhead.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QueryListModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace catalogue {

namespace {

using F = KeyFilter;
// Only the accession and cost rows pass the extra true, and only txtBookNo uses the NumberList key
// filter.
const std::vector<FieldSpec>& magazineFields() {
    static const std::vector<FieldSpec> fields = {
        {"txtAccessionNo", "Sr No.", "AccessionNo", 50, F::None, true, 0, 0, 0, 3, true},
        {"txtTitle", "Title", "Title", 255, F::None, true, 0, 1, 0, 6},
        {"txtPublisher", "Publisher", "Publisher", 255, F::None, true, 0, 2, 0, 6},
        {"txtSubject", "Subscription No && Date", "Subject", 255, F::None, true, 0, 3, 0, 3},
        {"txtEdition", "Foundation Date", "Edition", 255, F::None, true, 0, 3, 3, 3},
        {"txtYear", "Subscription Fees", "Year", 255, F::None, true, 0, 4, 0, 2},
        {"txtPages", "From", "Pages", 255, F::None, true, 0, 4, 2, 2},
        {"txtVol", "To", "Vol", 255, F::None, true, 0, 4, 4, 2},
        {"txtOT1", "Per Volume (Issues)", "OT11", 255, F::None, false, 0, 5, 0, 3},
        {"txtSource", "Date", "Source", 255, F::None, true, 1, 0, 0, 6},
        {"txtBillNo", "Month", "BillNo", 255, F::None, true, 1, 1, 0, 3},
        {"txtDate", "Year", "Date", 255, F::None, false, 1, 1, 3, 3},
        {"txtCost", "Volume", "Cost", 255, F::Decimal, true, 1, 2, 0, 3, true},
        {"txtOT2", "Paid On", "OT12", 255, F::None, false, 1, 2, 3, 3},
        {"txtClass", "Number", "Class", 255, F::None, true, 2, 0, 0, 6},
        {"txtBookNo", "Date of Receipt", "BookNo", 255, F::NumberList, true, 2, 1, 0, 6},
        {"txtWithdrawlNo", "Order No.", "WithdrawlNo", 255, F::None, true, 2, 2, 0, 6},
        {"txtOT3", "Bill No. &&  Date", "OT13", 255, F::None, false, 2, 3, 0, 6},
        {"txtRemarks", "Remarks", "Remarks", 255, F::None, true, 3, 0, 0, 6},
    };
    return fields;
}

// Status and the loan columns are written from the boxes on both save and update; Author and OT14
// to OT18 are left out.
const QStringList& writtenColumns() {
    static const QStringList c = columnList({"Date", "AccessionNo", "Title", "Subject", "Publisher", "Edition", "Year",
                                          "Pages", "Vol", "Source", "BillNo", "Cost", "Class", "BookNo", "WithdrawlNo",
                                          "Remarks", "Status", "IssueID", "Name", "RollNo", "CardID", "CardNo",
                                          "IssueDate", "OT11", "OT12", "OT13"});
    return c;
}

// BookID first, so a shown row also fills the key box.
const QStringList& magazineShownColumns() {
    static const QStringList c = QStringList{QStringLiteral("BookID")} + writtenColumns();
    return c;
}

// AccessionNo, the issue columns other than Status, and the OT columns are left out; the serial
// number is proposed separately.
const QStringList& magazinePastedColumns() {
    static const QStringList c = columnList({"Date", "Title", "Subject", "Publisher", "Edition", "Year", "Pages", "Vol",
                                          "Source", "BillNo", "Cost", "Class", "BookNo", "WithdrawlNo", "Remarks",
                                          "Status"});
    return c;
}

const QStringList kMagazineSearchItems = {"Title", "AccessionNo", "Author", "Publisher", "Remarks", "Source", "Subject"};

}

frmMagazine::frmMagazine()
    : CatalogueForm(Kind::Magazine, QStringLiteral("PERIODICALS ENTRY FORM"), magazineFields(),
                    {QString(), QStringLiteral("Purchase / Stock Input Details"), QStringLiteral("Other Details"), QString()},
                    kMagazineSearchItems) {
    setObjectName(QStringLiteral("frmMagazine"));
    // The font is applied after the base has built every box named in magazineFields.
    const QFont entryFont(QStringLiteral("Trebuchet MS"), 12, QFont::Bold);
    for (const FieldSpec& f : magazineFields())
        box(QString::fromLatin1(f.box))->setFont(entryFont);
    setListColumns({{"ID", "BookID", 1}, {"Acc. No.", "AccessionNo", 1000}, {"Title", "Title", 5000},
                    {"Subject", "Subject", 0}, {"Publisher", "Publisher", 2000}, {"Edition", "Edition", 0},
                    {"Remarks", "Remarks", 3000}});

    // All five boxes are registered to fill on entering.
    for (const auto& [name, column] : {std::pair{"txtPublisher", "Publisher"}, {"txtSubject", "Subject"},
                                       {"txtEdition", "Edition"}, {"txtSource", "Source"}, {"txtRemarks", "Remarks"}})
        typeAhead_->addBox(box(name), column, true);
    typeAhead_->addBillBoxes(box("txtBillNo"), box("txtDate"));

    // Nothing lends periodicals, and vouchers name book copies: no voucher guard here.
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(QStringLiteral("Magazine")); });
    connect(cmdClose, &QPushButton::clicked, this, &frmMagazine::cmdClose_Click);
    connect(cmdPaste, &QPushButton::clicked, this, &frmMagazine::cmdPaste_Click);

    Form_Load();
}

// A new periodical gets a proposed serial number in the accession box; there is no barcode on this
// screen.
void frmMagazine::addNew() {
    beginNewEntry();
    box("txtAccessionNo")->setText(proposedSerialNo(core::mainDb()));
}

void frmMagazine::saveOrUpdate() {
    const bool saving = state() == QLatin1String("&Save");
    if (!titleFilled())
        return;
    // The same values serve both paths; an update writes to the key keyValue returns.
    const Record values = readColumns(writtenColumns());
    if (saving)
        box("txtBookID")->setText(QString::number(
            saveNew(core::mainDb(), Kind::Magazine, values, core::CurrentSessionID, core::CurrentSessionName)));
    else
        updateRow(core::mainDb(), Kind::Magazine, keyValue(), values, core::CurrentSessionID, core::CurrentSessionName);
    finishSave(saving, QStringLiteral("Magazine"));
}

// The Close button reads &Cancel while a row is shown, since ShowMagazine sets that caption.
void frmMagazine::cmdClose_Click() {
    ui::errorTrap([&] {
        if (cmdClose->text() != QLatin1String("&Cancel")) {
            closeScreen();
            return;
        }
        // Any answer other than Yes keeps the entry as it is.
        if (ui::msgBox(QStringLiteral("Do you want to Cancel Transaction?"), ui::YesNo | ui::Question, captionTitle()) !=
            ui::Yes)
            return;
        returnToIdle();  // its clear hides the suggestion list
        UpdateCopyPasteButtons();
    });
}

void frmMagazine::cmdPaste_Click() {
    ui::errorTrap([&] {
        // Everything is read before the screen changes, so a failure leaves it as it was.
        db::Database& db = core::mainDb();
        const auto source = clipboardRecord(db);
        if (!source)
            return;
        // The serial number is read before showPasted, so a failure while reading it leaves the
        // screen unchanged.
        const QString serialNo = proposedSerialNo(db);
        showPasted(*source, serialNo, magazinePastedColumns());
        clearLoanBoxes();
        ui::msgBox(QStringLiteral("1 Record Pasted...!"), ui::Exclamation);
    });
}

void frmMagazine::ShowMagazine(const Record& row) {
    clearBoxes();
    showColumns(row, magazineShownColumns());
    UnlockEntry();
    setCaptions(QStringLiteral("&Update"), QStringLiteral("&Cancel"));
    UpdateCopyPasteButtons();
}

void frmMagazine::ClearMagazineForm() {
    clearBoxes();
    typeAhead_->hide();
    ResetTextBoxColors();
}

// Sorting by the first search field puts the list in the order of the column being searched.
void frmMagazine::FillMagazineList() {
    ui::errorTrap([&] {
        ListSearch search = listSearch();
        search.orderBy = search.field1;
        showList(search);
    });
}

void frmMagazine::LV1_DblClick() {
    ui::errorTrap([&] {
        // The Save caption means a new entry is in progress; showing a row would overwrite its
        // boxes.
        if (state() == QLatin1String("&Save")) {
            ui::msgBox(QStringLiteral("Save your transaction first"), ui::Information);
            return;
        }
        if (const auto row = currentListRow())
            ShowMagazine(*row);
    });
}

}
