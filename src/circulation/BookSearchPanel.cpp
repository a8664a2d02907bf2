/*
 * A copy finder: two field combos, each paired with a prefix box, over a list of hits. Each text
 * edit in either box reruns the finder with both criteria for the current session; changing a
 * combo alone does not rerun it. setUp fills both combos and adds the ISBN caption, which
 * bookSearchColumn maps back to a column. A double-click on the list's viewport emits picked with
 * the chosen row's key, and the first box takes the focus colour on entry.
 */
#include "circulation/BookSearchPanel.h"

#include "circulation/CirculationSearch.h"
#include "circulation/VoucherWidgets.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "members/ScreenHelpers.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/InputOrder.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/QueryListModel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QTreeView>

namespace circulation {

BookSearchPanel::BookSearchPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("fraSearch1"));
    auto* grid = new QGridLayout(this);
    cboSearch = new QComboBox(this);
    cboSearch->setObjectName(QStringLiteral("cboSearch"));
    cboSearch1 = new QComboBox(this);
    cboSearch1->setObjectName(QStringLiteral("cboSearch1"));
    txtSearch = ui::namedBox(QStringLiteral("txtSearch"), this);
    txtSearch1 = ui::namedBox(QStringLiteral("txtSearch1"), this);
    lblClose1 = new ClickLabel(QStringLiteral("X"), QStringLiteral("lblClose1"), this);
    grid->addWidget(cboSearch, 0, 0);
    grid->addWidget(txtSearch, 0, 1);
    grid->addWidget(cboSearch1, 0, 2);
    grid->addWidget(txtSearch1, 0, 3);
    grid->addWidget(lblClose1, 0, 4, Qt::AlignRight | Qt::AlignTop);
    hits_ = new ui::QueryListModel;
    hits_->setColumns(bookFinderColumns());
    lvSearch1 = newSearchList(QStringLiteral("lvSearch1"), hits_, this);
    grid->addWidget(lvSearch1, 1, 0, 1, 5);
    connect(txtSearch, &QLineEdit::textChanged, this, &BookSearchPanel::FillBookSearch);
    connect(txtSearch1, &QLineEdit::textChanged, this, &BookSearchPanel::FillBookSearch);
    // A double-click anywhere on the list picks, an empty list included.
    lvSearch1->viewport()->installEventFilter(this);
    txtSearch->installEventFilter(this);
}

void BookSearchPanel::setUp(const QString& isbnCaption) {
    isbnCaption_ = isbnCaption;
    // Signals are blocked while each combo is refilled, so the clearing and refilling fire no
    // change signals.
    for (QComboBox* list : {cboSearch, cboSearch1}) {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(bookSearchItems());
        list->addItem(isbnCaption);
    }
    cboSearch1->setCurrentIndex(1);
    cboSearch->setCurrentIndex(0);
}

void BookSearchPanel::FillBookSearch() {
    ui::errorTrap([&] {
        // A field item that is not in the list stops the search before the rows change.
        const FinderQuery query = bookFinder(core::mainDb(), core::CurrentSessionID, bookSearchColumn(cboSearch->currentText(), isbnCaption_),
                                             txtSearch->text(), bookSearchColumn(cboSearch1->currentText(), isbnCaption_),
                                             txtSearch1->text());
        runFinder(*hits_, core::mainDb(), query);
    });
}

void BookSearchPanel::lvSearch1_DblClick() { emit picked(pickedKey(lvSearch1)); }

bool BookSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    // The first criterion box takes the focus colour when entered and selects what it holds.
    if (watched == txtSearch && event->type() == QEvent::FocusIn) {
        members::setBackColor(txtSearch, members::focusBackColor());
        // The selection is deferred, and made only if the box still has the focus by then.
        ui::afterInput(txtSearch, [box = txtSearch] {
            if (box->window()->focusWidget() == box)
                box->selectAll();
        });
    }
    // Returning true keeps the view from handling the double-click as well.
    if (watched == lvSearch1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        lvSearch1_DblClick();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

}
