// The list side of the card screen: search, counts, check marks, the validity
// pane, and opening a card into the entry side.
#include "members/frmLibraryCard.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "members/CardRecord.h"
#include "members/ScreenHelpers.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/ListScreen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/QueryListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

namespace members {
namespace {

// The validity pane's title band: the caption's closing "x" is drawn at the
// band's right end, where its blanks put it on the narrow pane it was made for.
class TitleBand : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the caption in two parts. The text before its last "x" is left-aligned, and the "x"
    // with what follows is right-aligned. For "   Show Cards Expiring Within  x    " the left part
    // ends just before the "x", and "x    " sits at the right edge. A caption with no "x" is drawn
    // whole at the left.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QString caption = text();
        const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
        const qsizetype mark = caption.lastIndexOf(QLatin1Char('x'));
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, mark < 0 ? caption : caption.left(mark));
        if (mark >= 0)
            p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, caption.mid(mark));
    }
};

// FirstFields go into both search combos and SecondOnlyFields only into the second, so cboSearch
// offers seven fields and cboSearch1 offers eleven.
const char* const FirstFields[] = {"CardNo", "RollNo", "Name", "GroupName", "Contact1", "Contact2", "Remarks"};
const char* const SecondOnlyFields[] = {"Father Name", "Address", "City", "Distt"};

// The header shown, the field the model reads for that column, and the width in twips, which is
// converted to pixels when the view is built.
struct ListColumn {
    const char* header;
    const char* field;
    int twips;
};
// The column order matters beyond display. checkedRows reads texts at positions 4 and 5, which in
// this order are Contact1 and Contact2; inserting or moving a column shifts what it picks up.
constexpr ListColumn ListColumns[] = {{"ID", "CardID", 260},         {"CardNo", "CardNo", 1000},
                                      {"Roll No", "RollNo", 1000},   {"Name", "Name", 3500},
                                      {"Contact1", "Contact1", 1500}, {"Contact2", "Contact2", 1500},
                                      {"Father", "OT11", 1500},      {"City", "OT13", 1500}};

}

// Builds the search row above the card list and the count row below it. The model is made
// checkable, so each row carries the check box that chkSelectAll, the counts and checkedRows work
// with.
QWidget* frmLibraryCard::buildListFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Display Section"), this);
    cboSearch = new QComboBox(frame);
    cboSearch->setObjectName(QStringLiteral("cboSearch"));
    cboSearch1 = new QComboBox(frame);
    cboSearch1->setObjectName(QStringLiteral("cboSearch1"));
    for (const char* field : FirstFields) {
        cboSearch->addItem(QLatin1String(field));
        cboSearch1->addItem(QLatin1String(field));
    }
    for (const char* field : SecondOnlyFields)
        cboSearch1->addItem(QLatin1String(field));
    txtSearch = ui::namedBox(QStringLiteral("txtSearch"), frame);
    txtSearch1 = ui::namedBox(QStringLiteral("txtSearch1"), frame);
    cmdSearch = ui::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("S&earch"), frame);
    auto* search = new QHBoxLayout;
    search->addWidget(cboSearch);
    search->addWidget(txtSearch, 1);
    search->addWidget(cboSearch1);
    search->addWidget(txtSearch1, 1);
    search->addWidget(cmdSearch);

    LV1 = new ui::PagedTreeView(frame);
    LV1->setObjectName(QStringLiteral("LV1"));
    cards_ = new ui::QueryListModel(LV1);
    cards_->setCheckable(true);
    QList<ui::ListColumn> columns;
    for (const ListColumn& c : ListColumns)
        columns << ui::ListColumn{QLatin1String(c.header), QLatin1String(c.field), c.twips};
    cards_->setColumns(columns);
    LV1->setModel(cards_);
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setSortingEnabled(false);
    // Every column first gets its width from twips; the override that follows then replaces only
    // column 0.
    for (int i = 0; i < int(std::size(ListColumns)); ++i)
        LV1->setColumnWidth(i, ui::twipsToPixels(ListColumns[i].twips));
    // The key column is narrow but must leave room for the check box.
    LV1->setColumnWidth(0, 60);

    chkSelectAll = new QCheckBox(QStringLiteral("S&elect All "), frame);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    lblV1 = ui::namedLabel(QStringLiteral("lblV1"), QString(), frame);
    lblV2 = ui::namedLabel(QStringLiteral("lblV2"), QString(), frame);
    auto* counts = new QHBoxLayout;
    counts->addWidget(chkSelectAll);
    counts->addStretch();
    counts->addWidget(lblV1);
    counts->addSpacing(24);
    counts->addWidget(lblV2);

    auto* box = new QVBoxLayout(frame);
    box->addLayout(search);
    box->addWidget(LV1, 1);
    box->addLayout(counts);
    return frame;
}

// The pane starts hidden. cmdValidity_Click shows it, and both a click on its title band and every
// FillCardList hide it again.
QWidget* frmLibraryCard::buildValidityPane() {
    fraValidity = new QGroupBox(this);
    fraValidity->setObjectName(QStringLiteral("fraValidity"));
    lblClose = new TitleBand(QStringLiteral("   Show Cards Expiring Within                  x    "), fraValidity);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setAutoFillBackground(true);
    lblClose->setBackgroundRole(QPalette::Highlight);
    lblClose->setForegroundRole(QPalette::HighlightedText);
    lblClose->setCursor(Qt::PointingHandCursor);
    dtpFromDate = datePicker(QStringLiteral("dtpFromDate"), QStringLiteral("Click to Choose Start Date"), fraValidity);
    dtpToDate = datePicker(QStringLiteral("dtpToDate"), QStringLiteral("Click to Choose To Date"), fraValidity);
    cmdSearch1 = ui::namedButton(QStringLiteral("cmdSearch1"), QStringLiteral("S&earch"), fraValidity);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("From Date"), fraValidity));
    row->addWidget(dtpFromDate);
    row->addWidget(new QLabel(QStringLiteral("To Date"), fraValidity));
    row->addWidget(dtpToDate);
    row->addWidget(cmdSearch1);
    row->addStretch();
    auto* box = new QVBoxLayout(fraValidity);
    box->addWidget(lblClose);
    box->addLayout(row);
    fraValidity->hide();
    return fraValidity;
}

// Both count labels are refreshed whenever the model's checks change or its keys change, so no
// caller has to update them by hand.
void frmLibraryCard::connectList() {
    connect(cmdSearch, &QPushButton::clicked, this, &frmLibraryCard::cmdSearch_Click);
    connect(cmdValidity, &QPushButton::clicked, this, &frmLibraryCard::cmdValidity_Click);
    connect(cmdSearch1, &QPushButton::clicked, this, &frmLibraryCard::cmdSearch1_Click);
    connect(chkSelectAll, &QCheckBox::clicked, this, &frmLibraryCard::chkSelectAll_Click);
    connect(LV1, &QTreeView::doubleClicked, this, [this] { LV1_DblClick(); });
    connect(cards_, &ui::QueryListModel::checksChanged, this, [this] { ShowRecordCounts(); });
    // A saved or deleted card changes the counts too.
    connect(cards_, &ui::QueryListModel::keyChanged, this, [this] { ShowRecordCounts(); });
    onEvent(lblClose, QEvent::MouseButtonRelease, [this] { lblClose_Click(); });
    onFocusIn(txtSearch, [this] { txtSearch_GotFocus(); });
    // The Tab chain runs cboSearch, txtSearch, cmdSearch, txtSearch1, cboSearch1: after the first
    // Search button, Tab reaches the second text box before its combo.
    setTabOrder(cboSearch, txtSearch);
    setTabOrder(txtSearch, cmdSearch);
    setTabOrder(cmdSearch, txtSearch1);
    setTabOrder(txtSearch1, cboSearch1);
}

// Both search boxes are capped at 50 characters, and Down in either moves focus into the list. The
// list's own keys go to LV1_KeyDown.
void frmLibraryCard::setUpListKeys() {
    keys_->setMaxLength(txtSearch, 50);
    keys_->setMaxLength(txtSearch1, 50);
    for (QLineEdit* box : {txtSearch, txtSearch1})
        keys_->onKeyDown(box, [this](int& k, int) {
            if (k == ui::vbKeyDown)
                LV1->setFocus();
        });
    keys_->onKeyDown(LV1, [this](int& k, int) { LV1_KeyDown(k); });
}

// Builds the query from both field/text pairs and the date range, then hands its SQL to the model,
// keyed on CardID. validityListed_ becomes true only when both dates are valid, which is how the
// list records that it was filtered by validity.
void frmLibraryCard::FillCardList(const QDate& validFrom, const QDate& validTo) {
    ui::errorTrap([&] {
        fraValidity->hide();
        CardListQuery query;
        query.sessionId = core::CurrentSessionID;
        query.field1 = cboSearch->currentText();
        query.text1 = txtSearch->text();
        query.field2 = cboSearch1->currentText();
        query.text2 = txtSearch1->text();
        query.validFrom = validFrom;
        query.validTo = validTo;
        // A search that cannot be made leaves the list and its counts as they were.
        const CardListSql list = cardListSql(query);
        cards_->setQuery(core::mainDb(), list.select, list.params, QStringLiteral("CardID"), {{list.order}});
        validityListed_ = validFrom.isValid() && validTo.isValid();
        ShowRecordCounts();
    });
}

// recordCount is the size of the whole result and checkedCount the number of checked rows; both
// are read from the model each time.
void frmLibraryCard::ShowRecordCounts() {
    lblV1->setText(QStringLiteral("Total No. of Records = ") + QString::number(cards_->recordCount()));
    lblV2->setText(QStringLiteral("Selected No. of Records = ") + QString::number(cards_->checkedCount()));
}

// Pairs each checked row's key with its texts at positions 4 and 5, the Contact1 and Contact2
// columns in ListColumns order.
QList<frmLibraryCard::CheckedRow> frmLibraryCard::checkedRows() const {
    QList<CheckedRow> rows;
    for (const ui::QueryListModel::CheckedRow& row : cards_->checkedRows())
        rows << CheckedRow{row.key, row.texts.at(4), row.texts.at(5)};
    return rows;
}

QList<qint64> frmLibraryCard::checkedCardIds() const {
    QList<qint64> ids;
    for (const CheckedRow& row : checkedRows())
        ids << row.cardId;
    return ids;
}

void frmLibraryCard::cmdSearch_Click() { FillCardList(); }

void frmLibraryCard::cmdValidity_Click() { fraValidity->show(); }

void frmLibraryCard::lblClose_Click() { fraValidity->hide(); }

// Nothing is searched unless typedDatesStand accepts the dates typed in the pane; otherwise the
// list stays as it was.
void frmLibraryCard::cmdSearch1_Click() {
    if (ui::typedDatesStand(fraValidity))
        FillCardList(dtpFromDate->date(), dtpToDate->date());
}

void frmLibraryCard::chkSelectAll_Click() {
    // One change for the whole result, the rows not yet read included.
    cards_->setAllChecked(chkSelectAll->checkState() == Qt::Checked);
}

// Refused while cmdAdd shows SaveCaption, that is, while the entry side holds unsaved work. The
// card is fetched again within the current session by the row's key, and a key that no longer
// finds a card throws noCurrentRecord rather than showing the row's old texts.
void frmLibraryCard::LV1_DblClick() {
    ui::errorTrap([&] {
        if (cmdAdd->text() == SaveCaption) {
            ui::msgBox(QStringLiteral("Save your transaction first"), ui::Information);
            return;
        }
        const QModelIndex current = LV1->currentIndex();
        if (!current.isValid())
            return;
        const auto card = findCardInSession(core::mainDb(), core::CurrentSessionID, cards_->keyAt(current.row()));
        if (!card)
            throw err::noCurrentRecord();
        ShowCard(*card);
    });
}

// Return opens the highlighted card and Backspace returns to the first search box. LV1_DblClick
// sets up its own errorTrap, so this handler needs none.
void frmLibraryCard::LV1_KeyDown(int& keyCode) {
    if (keyCode == ui::vbKeyReturn)
        LV1_DblClick();
    else if (keyCode == ui::vbKeyBack)
        txtSearch->setFocus();
}

void frmLibraryCard::txtSearch_GotFocus() {
    highlightSearchBox(this, txtSearch);
}

}
