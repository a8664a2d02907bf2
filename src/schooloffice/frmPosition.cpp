/*
 * Screen for user positions. Each position has a name and a rights grid of four work areas by five
 * actions, shown as checkboxes. The list is filtered by the search box, and double-clicking a row
 * loads that position and its rights into the form for editing. The first Add click opens a blank
 * form and the second one saves it. Update and Delete work on the position whose ID is in the ID
 * box. The rights_ grid is indexed [area][action] the same way in buildEntryFrames,
 * ShowPositionRights, matrix and ClearPositionForm, so a Rights value read or written maps box for
 * box.
 */
#include "schooloffice/frmPosition.h"

#include "core/Databases.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "schooloffice/FormHelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace schooloffice {
namespace {

// kRowLabels and kRowNames are parallel and indexed by area. The label is what the user sees, and
// the name goes into the checkbox object name, so the "Fees Entry" row gets boxes named
// chkSalesAdd, chkSalesModify and so on.
const char* const kRowLabels[] = {"Fees Entry", "Student Registration", "Users", "Fees Plan"};
const char* const kRowNames[] = {"Sales", "Purchase", "User", "AV"};
// The position of each flag here is the action index f used in Rights, from Add = 0 to Print = 4.
const char* const kFlags[] = {"Add", "Modify", "Delete", "View", "Print"};

}

frmPosition::frmPosition(QWidget* parent)
    : MasterScreen(QStringLiteral("frmPosition"), ui::ErrorBox::TrailingBlank, parent) {
    setWindowTitle(QStringLiteral("Position"));
    buildScreen({QStringLiteral("USER POSITION ENTRY FORM"), buildEntryFrames(), QStringLiteral("Position Name"),
                 {QStringLiteral("PositionID"), QStringLiteral("Position Name")}, QStringLiteral("txtPositionID"),
                 QStringLiteral("PositionID")});
    // txtPositionID is the base screen's idBox and is taken only after buildScreen has run.
    txtPositionID = idBox;
    setUpKeys();
    connect(cmdAdd, &QPushButton::clicked, this, &frmPosition::cmdAdd_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmPosition::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmPosition::cmdDelete_Click);
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, [this] { LV1_DblClick(); });
    // Form_Load runs last, once every widget it clears, fills or disables exists.
    trap([&] { Form_Load(); });
}

// Puts the name frame and the rights frame side by side, with the rights frame given twice the
// stretch.
QWidget* frmPosition::buildEntryFrames() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);

    fraPositionInformation = new QGroupBox(QStringLiteral("Position Information"), holder);
    fraPositionInformation->setObjectName(QStringLiteral("fraPositionInformation"));
    auto* form = new QFormLayout(fraPositionInformation);
    txtPositionName = ui::namedBox(QStringLiteral("txtPositionName"), fraPositionInformation);
    form->addRow(QStringLiteral("Position Name"), txtPositionName);

    fraRights = new QGroupBox(QStringLiteral("User Rights"), holder);
    fraRights->setObjectName(QStringLiteral("fraRights"));
    auto* grid = new QGridLayout(fraRights);
    // Grid column 0 holds the area label, so action f sits in column f + 1. For example, r = 1 and
    // f = 2 gives a "Delete" box named chkPurchaseDelete at grid row 1, column 3, stored in
    // rights_[1][2].
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(kRowLabels[r]), fraRights), r, 0);
        for (int f = 0; f < 5; ++f) {
            auto* box = new QCheckBox(QString::fromLatin1(kFlags[f]), fraRights);
            box->setObjectName(QStringLiteral("chk%1%2").arg(QLatin1String(kRowNames[r]), QLatin1String(kFlags[f])));
            grid->addWidget(box, r, f + 1);
            rights_[r][f] = box;
        }
    }
    row->addWidget(fraPositionInformation, 1);
    row->addWidget(fraRights, 2);
    return holder;
}

void frmPosition::setUpKeys() {
    // Tab order runs from the name, through all twenty rights boxes row by row, then the buttons,
    // the search box, refresh and the list.
    QList<QWidget*> order{txtPositionName};
    for (const auto& r : rights_)
        for (QCheckBox* box : r)
            order << box;
    order << cmdAdd << cmdUpdate << cmdDelete << cmdClose << txtSearch << cmdRefresh << LV1;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    keys_->onKeyDown(txtSearch, [this](int& k, int) { SearchBoxKeyDown(k); });
    keys_->onKeyDown(LV1, [this](int& k, int) { LV1_KeyDown(k); });
    onLostFocus(txtPositionName, [this] { txtPositionName_LostFocus(); });
}

// The database is opened before FillPositionList queries it. The entry frames then stay disabled
// until a row is opened.
void frmPosition::Form_Load() {
    ClearPositionForm();
    core::OpenMainDatabase();
    FillPositionList();
    setEntryEnabled(false);
}

void frmPosition::setEntryEnabled(bool on) {
    fraPositionInformation->setEnabled(on);
    fraRights->setEnabled(on);
}

// The list is filtered by whatever is in the search box. The first row becomes current, so Return
// in the list acts on it straight away.
void frmPosition::FillPositionList() {
    const QVector<Position> positions = listPositions(core::mainDb(), txtSearch->text());
    LV1->clear();
    QList<QTreeWidgetItem*> rows;
    for (const Position& p : positions)
        rows << new QTreeWidgetItem({QString::number(p.positionId), p.positionName});
    LV1->addTopLevelItems(rows);
    if (!rows.isEmpty())
        LV1->setCurrentItem(rows.first());
}

void frmPosition::ShowPositionRights(const Position& position) {
    // Read before anything is shown: a failure leaves the form as it was.
    const Rights stored = readRights(core::mainDb(), position.positionName);
    txtPositionID->setText(QString::number(position.positionId));
    txtPositionName->setText(position.positionName);
    // An existing position's name is locked because its rights are read by name. cmdAdd_Click
    // unlocks it again for a new entry.
    txtPositionName->setReadOnly(true);
    for (int r = 0; r < 4; ++r)
        for (int f = 0; f < 5; ++f)
            rights_[r][f]->setChecked(stored[r][f]);
}

// The inverse of ShowPositionRights. It copies each checkbox into the same [area][action] cell,
// starting from an all-false Rights.
Rights frmPosition::matrix() const {
    Rights out{};
    for (int r = 0; r < 4; ++r)
        for (int f = 0; f < 5; ++f)
            out[r][f] = rights_[r][f]->isChecked();
    return out;
}

void frmPosition::ClearPositionForm() {
    // Clears the search box as well, and unchecks every rights box. The name box's read-only state
    // is left as it is.
    for (QLineEdit* box : {txtPositionName, txtPositionID, txtSearch})
        box->clear();
    for (const auto& r : rights_)
        for (QCheckBox* box : r)
            box->setChecked(false);
}

void frmPosition::SearchBoxKeyDown(int keyCode) {
    if (keyCode == ui::vbKeyDown)
        LV1->setFocus();
}

void frmPosition::LV1_KeyDown(int keyCode) {
    if (keyCode == ui::vbKeyReturn || keyCode == ui::vbKeySpace)
        LV1_DblClick();
    else if (keyCode == ui::vbKeyBack)
        txtSearch->setFocus();
}

// Applies only while adding. A name that already exists, or an empty name, sends focus back to the
// name box. Both checks run one after the other.
void frmPosition::txtPositionName_LostFocus() {
    if (!isAdding())
        return;
    trap([&] {
        if (positionNameExists(core::mainDb(), txtPositionName->text())) {
            notice(QStringLiteral("Master Already Exists"), QStringLiteral("Can Not Create Position"));
            txtPositionName->setFocus();
        }
        if (txtPositionName->text().isEmpty())
            txtPositionName->setFocus();
    });
}

// Works in two steps. The first click switches to adding and clears the form. The click made while
// already adding saves.
void frmPosition::cmdAdd_Click() {
    trap([&] {
        if (!isAdding()) {
            toAdding();
            ClearPositionForm();
            txtPositionName->setReadOnly(false);
            txtPositionName->setFocus();
            return;
        }
        savePosition();
    });
}

void frmPosition::savePosition() {
    if (txtPositionName->text().isEmpty()) {
        notice(QStringLiteral("Fill up Position Name"));
        txtPositionName->setFocus();
        return;
    }
    // A record with ID 0 is passed in, and addPosition returns the new ID. That ID is shown, then
    // cleared again by ClearPositionForm below.
    const qint64 positionId = addPosition(core::mainDb(), Position{0, txtPositionName->text()}, matrix());
    txtPositionID->setText(QString::number(positionId));
    {
        // The blocker keeps txtSearch from emitting textChanged while it is emptied. The list is
        // then refilled unfiltered, just once, so the new position shows.
        const QSignalBlocker quiet(txtSearch);
        txtSearch->clear();
    }
    FillPositionList();
    notice(QStringLiteral("New Position has been Added."));
    ClearPositionForm();
    toBrowsing();
}

void frmPosition::LV1_DblClick() {
    trap([&] {
        // Nothing happens when rowToEdit gives no row.
        QTreeWidgetItem* row = rowToEdit();
        if (!row)
            return;
        setEntryEnabled(true);
        // The ID is read from column 0 of the row. If no position has that ID, the method throws
        // instead of showing a half-filled form.
        const auto position = findPosition(core::mainDb(), qint64(db::Val(row->text(0))));
        if (!position)
            throw err::noCurrentRecord();
        ShowPositionRights(*position);
        txtPositionName->setFocus();
        txtPositionName->selectAll();
        toEditing();
    });
}

void frmPosition::cmdUpdate_Click() {
    trap([&] {
        if (txtPositionID->text().isEmpty()) {
            notice(QStringLiteral("No Position to update"));
            return;
        }
        if (txtPositionName->text().isEmpty()) {
            notice(QStringLiteral("Fill up Position Name"));
            txtPositionName->setFocus();
            return;
        }
        // Rewrites the record with the ID from the box, the current name and the rights as they
        // are now checked.
        rewritePosition(core::mainDb(), {qint64(db::Val(txtPositionID->text())), txtPositionName->text()}, matrix());
        ClearPositionForm();
        FillPositionList();
        toBrowsing();
        notice(QStringLiteral("Position Updated"));
    });
}

void frmPosition::cmdDelete_Click() {
    trap([&] {
        if (txtPositionID->text().isEmpty()) {
            notice(QStringLiteral("No Position to Delete."));
            return;
        }
        // Usage is checked by name before anything else, so a position still held by users is
        // refused without a confirmation prompt.
        if (positionInUse(core::mainDb(), txtPositionName->text())) {
            ui::msgBox(QStringLiteral("This Position has been used in users and can not be deleted"), ui::Critical,
                       QStringLiteral("Can Not Delete"));
            return;
        }
        const auto position = findPosition(core::mainDb(), qint64(db::Val(txtPositionID->text())));
        if (!position)
            throw err::noCurrentRecord();
        if (!ask(QStringLiteral("Position Name: ") + position->positionName +
                 QStringLiteral("\rAre you sure you want to Delete this Position?")))
            return;
        // Deletes only after the user confirms the prompt, which shows the stored name.
        deletePosition(core::mainDb(), *position);
        ClearPositionForm();
        FillPositionList();
        toBrowsing();
        notice(QStringLiteral("Position Deleted"));
    });
}

}
