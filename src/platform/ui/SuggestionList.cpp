#include "platform/ui/SuggestionList.h"

#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"

#include <QEvent>
#include <QLineEdit>
#include <QTreeWidget>

namespace ui {

SuggestionList::SuggestionList(QTreeWidget* list, KeyHelper* keys, QObject* parent) : QObject(parent), list_(list) {
    keys->onKeyDown(list_, [this](int& key, int) {
        // Esc closes the list alone; the screen never hears of it.
        if (key == vbKeyEscape) {
            key = 0;
            hide();
            if (box_)
                box_->setFocus();
            return;
        }
        keyDown(key);
    });
    viewport_ = list_->viewport();
    viewport_->installEventFilter(this);
}

void SuggestionList::show(QLineEdit* box, const QList<QStringList>& rows) {
    box_ = box;
    list_->show();
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& r : rows)
        items << new QTreeWidgetItem(r);
    list_->addTopLevelItems(items);
    if (!items.isEmpty())
        list_->setCurrentItem(items.first());
}

void SuggestionList::hide() { list_->hide(); }

void SuggestionList::enter() {
    if (list_->isVisible())
        list_->setFocus();
}

QTreeWidgetItem* SuggestionList::pickedRow() const {
    if (list_->topLevelItemCount() == 0)
        return nullptr;
    return list_->currentItem() ? list_->currentItem() : list_->topLevelItem(0);
}

void SuggestionList::runPick() {
    if (pick_)
        errorTrap([&] { pick_(); });
}

void SuggestionList::keyDown(int keyCode) {
    if (keyCode == vbKeyReturn || keyCode == vbKeyRight || keyCode == vbKeySpace) {
        runPick();
    } else if (keyCode == vbKeyBack) {
        if (box_)
            box_->setFocus();
    } else if (otherKey_) {
        errorTrap([&] { otherKey_(keyCode); });
    }
}

bool SuggestionList::eventFilter(QObject* watched, QEvent* event) {
    // The filter also sees the events of a list being destroyed: the list is
    // not asked anything until the event is one we act on.
    if (event->type() == QEvent::MouseButtonDblClick && watched == viewport_) {
        runPick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}
