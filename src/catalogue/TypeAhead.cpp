/*
 * Shows a suggestion list for the watched entry boxes of a catalogue screen, filled with stored
 * values of the box's column that begin with its text. A text change, and focus entry for boxes
 * registered that way, call fill, which queries suggestions and shows them; while a batch is open,
 * only the last box asked for is kept and filled when the batch ends. Picking a row writes its
 * first column into the box that was filled last. Down enters the list, Return or Right fills an
 * empty watched box, and F4 in the bill boxes copies the last entry's bill number and date.
 */
#include "catalogue/TypeAhead.h"

#include "core/Databases.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SuggestionList.h"

#include <QEvent>
#include <QLineEdit>
#include <QTreeView>

namespace catalogue {

TypeAhead::TypeAhead(Kind kind, QTreeView* list, ui::KeyHelper* keys, QObject* parent)
    : QObject(parent), kind_(kind), list_(list), keys_(keys), suggest_(new ui::SuggestionList(list, keys, this)) {
    suggest_->setHeaders({QString(), QString()});
    // Picking in the list goes through take, the same path as a double click.
    suggest_->setPickHandler([this] { take(); });
}

// The box's column is remembered for the suggestion query, and each text change refills under
// errorTrap.
void TypeAhead::addBox(QLineEdit* box, const QString& column, bool fillsOnEntering) {
    columns_.insert(box, column);
    // Only the boxes that fill on entering are watched for the focus.
    if (fillsOnEntering)
        box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, [this, box] { ui::errorTrap([&] { fill(box); }); });
    watchKeys(box);
}

void TypeAhead::addBillBoxes(QLineEdit* billNo, QLineEdit* date) {
    billNo_ = billNo;
    date_ = date;
    watchKeys(billNo);
    watchKeys(date);
}

void TypeAhead::watchKeys(QLineEdit* box) {
    // KeyDownBox records which box the key came from, since TypeAheadKeyDown receives only the key
    // code.
    keys_->onKeyDown(box, [this, box](int& key, int) {
        KeyDownBox = box;
        TypeAheadKeyDown(key);
    });
}

// SuggestionBox is set just before showing, so take writes into the box whose values are listed.
void TypeAhead::fill(QLineEdit* box) {
    if (batch_ > 0) {
        pending_ = box;
        return;
    }
    const QStringList values = suggestions(core::mainDb(), kind_, columns_.value(box), box->text());
    SuggestionBox = box;
    ShowSuggestions(values);
}

void TypeAhead::ShowSuggestions(const QStringList& values) {
    // Set again only when they differ: the header stretches its last column
    // over what the first leaves, so setting it to 0 on every key had the
    // header widen it at once and the list paint its rows twice.
    if (list_->columnWidth(0) != ui::twipsToPixels(3700)) {
        list_->setColumnWidth(0, ui::twipsToPixels(3700));
        list_->setColumnWidth(1, 0);
    }
    suggest_->show(SuggestionBox, values);
}

// Clearing pending_ means a hide inside a batch cancels the deferred fill.
void TypeAhead::hide() {
    pending_ = nullptr;
    suggest_->hide();
}

void TypeAhead::beginBatch() { ++batch_; }

// Batches nest: the deferred fill runs only when the outermost endBatch brings the count to 0 and
// a box is still pending.
void TypeAhead::endBatch() {
    if (--batch_ > 0 || !pending_)
        return;
    QLineEdit* box = pending_;
    pending_ = nullptr;
    ui::errorTrap([&] { fill(box); });
}

void TypeAhead::TypeAheadKeyDown(int keyCode) {
    ui::errorTrap([&] {
        if (keyCode == ui::vbKeyDown) {
            suggest_->enter();
        } else if (keyCode == ui::vbKeyReturn || keyCode == ui::vbKeyRight) {
            // Return or Right fills only a registered box that is still empty.
            if (KeyDownBox && columns_.contains(KeyDownBox) && KeyDownBox->text().isEmpty())
                fill(KeyDownBox);
        } else if (keyCode == ui::vbKeyF4) {
            // F4 acts only from the bill number or date box, and leaves both unchanged when the
            // table has no rows.
            if (KeyDownBox && (KeyDownBox == billNo_ || KeyDownBox == date_))
                if (const auto bill = lastBill(core::mainDb(), kind_)) {
                    billNo_->setText(bill->billNo);
                    date_->setText(bill->date);
                }
        }
    });
}

void TypeAhead::lvwTemp_DblClick() { ui::errorTrap([&] { take(); }); }

void TypeAhead::take() {
    // With no row picked a message is shown instead; either way the focus returns to the box and
    // the list closes.
    if (const auto row = suggest_->pickedRow()) {
        if (SuggestionBox)
            SuggestionBox->setText(row->value(0));
    } else {
        ui::msgBox(QStringLiteral("No Item to Select...!"), ui::Critical);
    }
    if (SuggestionBox)
        SuggestionBox->setFocus();
    hide();
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event) {
    // Only FocusIn triggers a fill; the event still passes to the base filter, so the box gets its
    // focus as usual.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            ui::errorTrap([&] { fill(box); });
    return QObject::eventFilter(watched, event);
}

}
