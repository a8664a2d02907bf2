/*
 * Builds the member finder: five captioned boxes in a row, a close mark, and a list beneath them
 * fed by a QueryListModel. Every change in any box reruns the whole search from all five texts. A
 * pick comes from a double-click, or from Enter or Space in the list; each emits picked with the
 * key from pickedKey. The keyboard paths only work after installKeys has been called with the
 * screen's KeyHelper.
 */
#include "circulation/MemberSearchPanel.h"

#include "circulation/CirculationSearch.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/QueryListModel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

namespace circulation {

MemberSearchPanel::MemberSearchPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("fraSearch"));
    auto* grid = new QGridLayout(this);
    const char* captions[] = {"Name", "Group", "Father ", "Roll No.", "City"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QLatin1String(captions[i]), this), 0, i);
        // Box i is named txtSrch_i. The order (name, group, father, roll number, city) is the
        // order memberFinder reads its boxes in.
        boxes_[i] = ui::namedBox(QStringLiteral("txtSrch_%1").arg(i), this);
        grid->addWidget(boxes_[i], 1, i);
        // textChanged fires on every keystroke and on programmatic text changes, so each edit runs
        // one search.
        connect(boxes_[i], &QLineEdit::textChanged, this, &MemberSearchPanel::SearchMembers);
    }
    lblClose = new ClickLabel(QStringLiteral("X"), QStringLiteral("lblClose"), this);
    grid->addWidget(lblClose, 0, 5, Qt::AlignRight | Qt::AlignTop);
    hits_ = new ui::QueryListModel;
    hits_->setColumns(memberFinderColumns());
    lvSearch = newSearchList(QStringLiteral("lvSearch"), hits_, this);
    grid->addWidget(lvSearch, 2, 0, 1, 6);
    // A double-click anywhere on the list picks, an empty list included.
    lvSearch->viewport()->installEventFilter(this);
}

void MemberSearchPanel::installKeys(ui::KeyHelper* keys) {
    for (QLineEdit* box : boxes_)
        keys->onKeyDown(box, [this](int& code, int) {
            // Down moves into the list only when it has rows; on an empty list the focus stays in
            // the box.
            if (code == ui::vbKeyDown && hits_->rowCount() > 0)
                lvSearch->setFocus();
        });
    keys->onKeyDown(lvSearch, [this](int& code, int) {
        // Enter and Space take the same path as a double-click.
        if (code == ui::vbKeyReturn || code == ui::vbKeySpace)
            lvSearch_DblClick();
    });
}

void MemberSearchPanel::SearchMembers() {
    // An error is shown in an information box instead of propagating out of the textChanged slot.
    ui::errorTrap(
        [&] {
            // The texts are collected in box order 0 to 4, matching memberFinder's columns.
            QStringList texts;
            for (QLineEdit* box : boxes_)
                texts << box->text();
            // A failed search leaves the list empty.
            runFinder(*hits_, core::mainDb(), memberFinder(texts, &core::mainDb()));
        },
        ui::ErrorBox::Information);
}

void MemberSearchPanel::lvSearch_DblClick() { emit picked(pickedKey(lvSearch)); }

bool MemberSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the viewport, so a double-click on blank space below the rows also picks.
    // Returning true stops the view from handling the double-click itself.
    if (watched == lvSearch->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        lvSearch_DblClick();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

}
