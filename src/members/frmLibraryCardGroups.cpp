// The group pick-list of the card screen: the groups whose names start with
// what stands in the group box; a pick fills the group's name and key.
#include "members/frmLibraryCard.h"

#include "core/Databases.h"
#include "members/GroupRecord.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace members {

// Each edit of the group box runs a prefix look-up on the main database and refills the pick-list
// through ShowSuggestions; errorTrap catches anything the look-up throws, so typing never breaks
// out of the handler.
void frmLibraryCard::txtGroupName_Change() {
    ui::errorTrap([&] { ShowSuggestions(groupsStartingWith(core::mainDb(), txtGroupName->text())); });
}

// The list is shown even when no group matches, so an empty list can stay on screen. Column 0
// holds the name and column 1 the key as text, which lvwTemp_DblClick copies into txtGroupName and
// txtGroupID.
void frmLibraryCard::ShowSuggestions(const QList<Group>& groups) {
    lvwTemp->show();
    lvwTemp->clear();
    QList<QTreeWidgetItem*> items;
    for (const Group& g : groups)
        items << new QTreeWidgetItem({g.groupName, QString::number(g.groupId)});
    lvwTemp->addTopLevelItems(items);
    // Highlighting the first match is what lets Return in the group box take a suggestion without
    // the list having focus.
    if (!items.isEmpty())
        lvwTemp->setCurrentItem(items.first());
}

void frmLibraryCard::TypeAheadKeyDown(int& keyCode) {
    ui::errorTrap([&] {
        if (keyCode == ui::vbKeyDown) {
            if (lvwTemp->isVisible())
                lvwTemp->setFocus();
        } else if ((keyCode == ui::vbKeyReturn || keyCode == ui::vbKeyRight) && txtGroupName->text().isEmpty()) {
            // With the box empty, Return or Right refills the list for the empty text and then
            // moves focus on to the card number.
            txtGroupName_Change();
            txtCardNo->setFocus();
        } else if (keyCode == ui::vbKeyReturn && txtGroupID->text().isEmpty() && lvwTemp->isVisible() &&
                   lvwTemp->currentItem()) {
            // Typed text with a suggestion highlighted: Return takes the
            // suggestion, as a completer does. A group already picked for the
            // text stays.
            lvwTemp_DblClick();
        }
    });
}

// An exact-name look-up. When no group has that name it returns false and leaves both boxes and
// the list as they are. On a match it writes the key and the stored spelling of the name back,
// then closes the list.
bool frmLibraryCard::takeGroupNamedInBox() {
    const auto group = groupNamed(core::mainDb(), txtGroupName->text());
    if (!group)
        return false;
    txtGroupID->setText(QString::number(group->groupId));
    txtGroupName->setText(group->groupName);
    lvwTemp->hide();
    return true;
}

void frmLibraryCard::lvwTemp_KeyDown(int& keyCode) {
    ui::errorTrap([&] {
        if (keyCode == ui::vbKeyReturn || keyCode == ui::vbKeyRight || keyCode == ui::vbKeySpace)
            lvwTemp_DblClick();
        else if (keyCode == ui::vbKeyBack)
            txtGroupName->setFocus();
    });
}

void frmLibraryCard::lvwTemp_DblClick() {
    QTreeWidgetItem* item = lvwTemp->currentItem();
    // A list with no rows, or no highlighted row, copies nothing: it reports the fact, sends focus
    // back to the group box and closes the list.
    if (lvwTemp->topLevelItemCount() == 0 || !item) {
        ui::msgBox(QStringLiteral("No Item to Select...!"), ui::Critical);
        txtGroupName->setFocus();
        lvwTemp->hide();
        return;
    }
    const QString id = item->text(1);
    const QString name = item->text(0);
    txtGroupID->setText(id);
    txtGroupName->setText(name);
    txtGroupName->setFocus();
    lvwTemp->hide();
}

}
