/*
 * Screen for adding, editing, deleting and searching the member groups of the current session,
 * backed by the GroupRecord functions. The Add button's caption carries the mode: Add when idle,
 * Save while a new group is entered, and Update while an opened group is edited. Close reads
 * Cancel in both editing modes, and backToIdle returns everything to Add. The hidden txtGroupID
 * holds the opened group's key and is empty otherwise, which update and delete rely on. The list
 * is refilled from the two search boxes whenever the form is cleared or a search runs.
 */
#include "members/frmGroup.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/ScreenFrame.h"
#include "members/GroupRecord.h"
#include "members/ScreenHelpers.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace members {

// Widgets are built before handlers and keys refer to them, and Form_Load runs last, inside
// ui::errorTrap.
frmGroup::frmGroup(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmGroup"));
    setWindowTitle(QString());
    buildForm();
    connectHandlers();
    setUpKeys();
    fitOnFirstShow(this, QSize(760, 580));
    ui::errorTrap([&] { Form_Load(); });
}

void frmGroup::buildForm() {
    QLabel* heading = newHeading(QStringLiteral("GROUP ENTRY FORM"), this);

    // Holds the key of the opened group. It is a line edit under the form, so clearing the form
    // empties it too.
    txtGroupID = ui::namedBox(QStringLiteral("txtGroupID"), this);
    txtGroupID->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(buildEntryFrame(), 1);
    auto* buttons = new QVBoxLayout;
    cmdAdd = ui::namedButton(QStringLiteral("cmdAdd"), AddCaption, this);
    cmdDelete = ui::namedButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), this);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdClose})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(buildSearchFrame());
    layout->addWidget(buildListFrame(), 1);
    resize(760, 580);
}

QWidget* frmGroup::buildEntryFrame() {
    // Every entry box sits in this frame, so LockEntry and UnlockEntry enable or disable them all
    // together.
    fraForm = new QGroupBox(this);
    fraForm->setObjectName(QStringLiteral("fraForm"));
    auto* form = new QFormLayout(fraForm);
    txtGroupName = ui::namedBox(QStringLiteral("txtGroupName"), fraForm);
    txtFinePerDay = ui::namedBox(QStringLiteral("txtFinePerDay"), fraForm);
    txtMaxBooks = ui::namedBox(QStringLiteral("txtMaxBooks"), fraForm);
    txtMaxDays = ui::namedBox(QStringLiteral("txtMaxDays"), fraForm);
    txtRemarks = ui::namedBox(QStringLiteral("txtRemarks"), fraForm);
    form->addRow(QStringLiteral("Group Name"), txtGroupName);
    form->addRow(QStringLiteral("Fine Per Day"), txtFinePerDay);
    form->addRow(QStringLiteral("Max No. of Books Allowed"), txtMaxBooks);
    form->addRow(QStringLiteral("Max Days Allowed"), txtMaxDays);
    form->addRow(QStringLiteral("Remarks"), txtRemarks);
    return fraForm;
}

QWidget* frmGroup::buildSearchFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Search"), this);
    // Each combo has a single entry; FillGroupList always searches by name and remarks, whatever
    // the combos show.
    cboSearch = new QComboBox(frame);
    cboSearch->setObjectName(QStringLiteral("cboSearch"));
    cboSearch->addItem(QStringLiteral("GroupName"));
    txtSearch = ui::namedBox(QStringLiteral("txtSearch"), frame);
    cboSearch1 = new QComboBox(frame);
    cboSearch1->setObjectName(QStringLiteral("cboSearch1"));
    cboSearch1->addItem(QStringLiteral("Remarks"));
    txtSearch1 = ui::namedBox(QStringLiteral("txtSearch1"), frame);
    cmdSearch = ui::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("S&earch"), frame);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(cboSearch);
    row->addWidget(txtSearch, 1);
    row->addWidget(cboSearch1);
    row->addWidget(txtSearch1, 1);
    row->addWidget(cmdSearch);
    return frame;
}

QWidget* frmGroup::buildListFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Display Section"), this);
    LV1 = new QTreeWidget(frame);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Group Name"), QStringLiteral("Fine"), QStringLiteral("Max Books"),
                          QStringLiteral("Max Days"), QStringLiteral("Remarks")});
    // Column 0 keeps the GroupID that LV1_DblClick reads; it stays hidden.
    LV1->setColumnHidden(0, true);
    LV1->setColumnWidth(1, 220);
    LV1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    LV1->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    auto* box = new QVBoxLayout(frame);
    box->addWidget(LV1);
    return frame;
}

void frmGroup::connectHandlers() {
    connect(cmdAdd, &QPushButton::clicked, this, &frmGroup::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmGroup::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmGroup::cmdClose_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmGroup::cmdSearch_Click);
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, [this] { LV1_DblClick(); });
    onFocusIn(txtSearch, [this] { txtSearch_GotFocus(); });
    // Tab moves through the entry boxes in form order and then to Add.
    setTabOrder(txtGroupName, txtFinePerDay);
    setTabOrder(txtFinePerDay, txtMaxBooks);
    setTabOrder(txtMaxBooks, txtMaxDays);
    setTabOrder(txtMaxDays, txtRemarks);
    setTabOrder(txtRemarks, cmdAdd);
}

void frmGroup::setUpKeys() {
    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    // The three limit boxes pass each key through core::KeyPressDecimal.
    for (QLineEdit* box : {txtFinePerDay, txtMaxBooks, txtMaxDays})
        keys_->onKeyPress(box, [](int& k) { core::KeyPressDecimal(k); });
    for (QLineEdit* box : {txtGroupName, txtFinePerDay, txtMaxBooks, txtMaxDays, txtRemarks, txtSearch, txtSearch1}) {
        keys_->setMaxLength(box, 50);
    }
    for (QLineEdit* box : {txtGroupName, txtFinePerDay, txtMaxBooks, txtMaxDays, txtRemarks})
        keys_->setSelectOnFocus(box);
    keys_->setMaxLength(txtGroupID, 10);
    // The Down arrow in the search box moves to the list.
    keys_->onKeyDown(txtSearch, [this](int& k, int) {
        if (k == ui::vbKeyDown)
            LV1->setFocus();
    });
    keys_->onKeyDown(LV1, [this](int& k, int) { LV1_KeyDown(k); });
}

void frmGroup::Form_Load() {
    ui::placeScreen(this, 12, 0);
    core::OpenMainDatabase();
    cboSearch->setCurrentIndex(0);
    cboSearch1->setCurrentIndex(0);
    // Clearing the form fills the list.
    LockEntry();
    ClearGroupForm();
}

void frmGroup::cmdAdd_Click() {
    ui::errorTrap([&] {
        // With the Add caption, the screen enters new mode with an empty, unlocked form and Delete
        // disabled; nothing is written yet.
        if (cmdAdd->text() == AddCaption) {
            UnlockEntry();
            cmdDelete->setEnabled(false);
            ClearGroupForm();
            cmdAdd->setText(SaveCaption);
            cmdClose->setText(QStringLiteral("&Cancel"));
            txtGroupName->setFocus();
            return;
        }
        // The name check applies to both Save and Update.
        if (txtGroupName->text().isEmpty()) {
            notice(QStringLiteral("Fill up Group Name"));
            txtGroupName->setFocus();
            return;
        }
        if (cmdAdd->text() == SaveCaption)
            saveNewGroup();
        else
            updateShownGroup();
    });
}

void frmGroup::saveNewGroup() {
    // The row is stored whole or not at all; only then does the screen move on.
    const qint64 id = addGroup(core::mainDb(), WriteGroupFields());
    // ClearGroupForm in backToIdle empties this box again, so the screen ends with no group
    // opened.
    txtGroupID->setText(QString::number(id));
    FillGroupList();
    notice(QStringLiteral("New Group has been Added."));
    backToIdle();
}

void frmGroup::updateShownGroup() {
    // An empty key means no group was opened from the list.
    if (txtGroupID->text().isEmpty()) {
        notice(QStringLiteral("No Group has been Selected to Update\nPlease Double Click on the Group which you wish to Update"));
        txtGroupName->setFocus();
        return;
    }
    // Every column is rewritten, including SessionID and SessionName from the current session; a
    // group removed in the meantime makes updateGroup throw.
    updateGroup(core::mainDb(), WriteGroupFields());
    FillGroupList();
    notice(QStringLiteral("Group has been Updated Successfully"));
    backToIdle();
}

// Returns to idle mode: the form is cleared and the list refilled, the captions restored, Delete
// enabled and entry locked.
void frmGroup::backToIdle() {
    ClearGroupForm();
    cmdAdd->setText(AddCaption);
    cmdDelete->setEnabled(true);
    cmdClose->setText(QStringLiteral("&Close"));
    LockEntry();
}

void frmGroup::cmdDelete_Click() {
    ui::errorTrap([&] {
        // In idle mode the key box is empty, so a group must be opened from the list before it can
        // be deleted.
        if (txtGroupID->text().isEmpty()) {
            notice(QStringLiteral("No Group to delete."));
            return;
        }
        // The key text goes through db::Val to a double and is cut to an integer.
        const qint64 id = qint64(db::Val(txtGroupID->text()));
        // This early check shows the message before asking; deleteGroup checks again inside its
        // transaction.
        if (groupInUse(core::mainDb(), id)) {
            ui::msgBox(QStringLiteral("This Group has been used in Library Card and can not be deleted"), ui::Critical);
            return;
        }
        // Looked up in any session, only to show its name in the question.
        const auto group = findGroup(core::mainDb(), id);
        if (!group)
            throw err::noCurrentRecord();
        const QString question = QStringLiteral("GroupName: ") + group->groupName +
                                 QStringLiteral("\n\n\nAre you sure you want to Delete this Group?");
        if (!askYesNo(question))
            return;
        // Another desk may have put a card in the group since the question.
        if (!deleteGroup(core::mainDb(), id)) {
            ui::msgBox(QStringLiteral("This Group has been used in Library Card and can not be deleted"), ui::Critical);
            return;
        }
        // The form is cleared before the notice, so the deleted group's fields are already gone
        // when it shows.
        backToIdle();
        notice(QStringLiteral("Group deleted."));
    });
}

void frmGroup::cmdSearch_Click() { FillGroupList(); }

void frmGroup::cmdClose_Click() {
    ui::errorTrap([&] {
        // Any caption but Cancel means idle mode, where the button closes the screen.
        if (cmdClose->text() != QStringLiteral("&Cancel")) {
            core::unloadScreen(this);
            return;
        }
        if (!askYesNo(QStringLiteral("Do you want to Cancel Transaction?")))
            return;
        backToIdle();
    });
}

void frmGroup::LV1_DblClick() {
    ui::errorTrap([&] {
        QTreeWidgetItem* item = rowToOpen(cmdAdd, LV1);
        if (!item)
            return;
        // Only a group of the current session opens; a row whose group has gone, or belongs to
        // another session, throws.
        const auto group = findGroupInSession(core::mainDb(), core::CurrentSessionID, qint64(db::Val(item->text(0))));
        if (!group)
            throw err::noCurrentRecord();
        ShowGroup(*group);
    });
}

void frmGroup::LV1_KeyDown(int& keyCode) {
    // Enter and Space open the current row as a double click does; Backspace returns to the search
    // box.
    if (keyCode == ui::vbKeyReturn || keyCode == ui::vbKeySpace)
        LV1_DblClick();
    else if (keyCode == ui::vbKeyBack)
        txtSearch->setFocus();
}

void frmGroup::txtSearch_GotFocus() {
    highlightSearchBox(this, txtSearch);
}

Group frmGroup::WriteGroupFields() const {
    Group g;
    // For a new group this comes from an empty key box; addGroup replaces it with the next number.
    g.groupId = qint64(db::Val(txtGroupID->text()));
    g.groupName = txtGroupName->text();
    g.finePerDay = db::Val(txtFinePerDay->text());
    g.maxBooks = db::Val(txtMaxBooks->text());
    g.maxDays = db::Val(txtMaxDays->text());
    g.remarks = txtRemarks->text();
    // The group is stamped with the current session, for new and updated groups alike.
    g.sessionId = core::CurrentSessionID;
    g.sessionName = core::CurrentSessionName;
    return g;
}

void frmGroup::ShowGroup(const Group& group) {
    ui::errorTrap([&] {
        // Switches to Update mode with the opened group's values. Delete is left as it is,
        // enabled, since rowToOpen refuses while a new group waits.
        UnlockEntry();
        cmdClose->setText(QStringLiteral("&Cancel"));
        cmdAdd->setText(UpdateCaption);
        txtGroupID->setText(QString::number(group.groupId));
        txtGroupName->setText(group.groupName);
        txtFinePerDay->setText(core::plainNumber(group.finePerDay));
        txtMaxBooks->setText(core::plainNumber(group.maxBooks));
        txtMaxDays->setText(core::plainNumber(group.maxDays));
        txtRemarks->setText(group.remarks);
        txtGroupName->setFocus();
        txtGroupName->selectAll();
    });
}

void frmGroup::FillGroupList() {
    ui::errorTrap([&] {
        // Read first: a failed search leaves the list as it was.
        const QVector<Group> groups = listGroups(core::mainDb(), core::CurrentSessionID, txtSearch->text(), txtSearch1->text());
        QList<QTreeWidgetItem*> items;
        items.reserve(groups.size());
        for (const Group& g : groups) {
            auto* item = new QTreeWidgetItem({QString::number(g.groupId), g.groupName, core::plainNumber(g.finePerDay),
                                              core::plainNumber(g.maxBooks), core::plainNumber(g.maxDays), g.remarks});
            // Only the Fine and Max Books columns align right, matching their headers.
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        // The old rows go only once the new ones are ready; addTopLevelItems hands them to the
        // tree, which then owns them.
        LV1->clear();
        LV1->addTopLevelItems(items);
    });
}

void frmGroup::ClearGroupForm() {
    ui::errorTrap([&] {
        // The search texts survive the clearing, so the refilled list keeps the current filter.
        clearFormKeepingSearch(this, txtSearch, txtSearch1);
        FillGroupList();
        resetTextBoxColors(this);
    });
}

// A disabled group box disables every box inside it.
void frmGroup::LockEntry() { fraForm->setEnabled(false); }
void frmGroup::UnlockEntry() { fraForm->setEnabled(true); }

}
