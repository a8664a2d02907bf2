/*
 * Drives a QTreeView as a pick list for a line edit. Values come in as one flat list or as rows;
 * rows are turned into lists by column and held by the Rows model, and the first row becomes
 * current. Keys reach the list through KeyHelper, and double-clicks come through a filter on the
 * viewport. Picks, and keys other than Esc, Backspace and the pick keys, go to the screen's
 * handlers inside errorTrap.
 */
#include "platform/ui/SuggestionList.h"

#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/LineDelegate.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QLineEdit>
#include <QTreeView>

namespace ui {

// The texts of the rows, kept by column: a list of values is taken as it
// comes, with no copy for each row.
class SuggestionList::Rows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setHeaders(const QStringList& headers) {
        beginResetModel();
        headers_ = headers;
        endResetModel();
    }

    void setColumns(QList<QStringList> columns, int rows) {
        beginResetModel();
        columns_ = std::move(columns);
        rows_ = rows;
        endResetModel();
    }

    // A column or row out of range reads as empty text, so short rows and columns that have only a
    // header show blanks.
    QString text(int row, int column) const { return columns_.value(column).value(row); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    // The count is the larger of headers and data columns, so a header with no data still gets a
    // column.
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(std::max(headers_.size(), columns_.size()));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return headers_.value(section);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    QStringList headers_;
    QList<QStringList> columns_;
    int rows_ = 0;
};

SuggestionList::SuggestionList(QTreeView* list, KeyHelper* keys, QObject* parent)
    : QObject(parent), list_(list), rows_(new Rows(this)) {
    list_->setModel(rows_);
    list_->setItemDelegate(new LineDelegate(list_));
    // Every row is one line of the list's font.
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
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

void SuggestionList::setHeaders(const QStringList& headers) { rows_->setHeaders(headers); }

void SuggestionList::show(QLineEdit* box, const QStringList& values) {
    rows_->setColumns({values}, int(values.size()));
    showRows(box);
}

// Each column is made as long as the row count, so a row shorter than the longest leaves blanks:
// [["a","b"],["c"]] becomes the columns ["a","c"] and ["b",""].
void SuggestionList::show(QLineEdit* box, const QList<QStringList>& rows) {
    QList<QStringList> columns;
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            while (columns.size() <= c)
                columns << QStringList(rows.size());
            columns[c][r] = rows[r][c];
        }
    rows_->setColumns(std::move(columns), int(rows.size()));
    showRows(box);
}

void SuggestionList::showRows(QLineEdit* box) {
    // box_ is a QPointer, so a box destroyed while the list is up reads as null in later key
    // handling.
    box_ = box;
    list_->show();
    // An empty list gets no current row, and pickedRow then returns none.
    if (rows_->rowCount() > 0)
        list_->setCurrentIndex(rows_->index(0, 0));
}

void SuggestionList::hide() { list_->hide(); }

void SuggestionList::clear() { rows_->setColumns({}, 0); }

void SuggestionList::enter() {
    if (list_->isVisible())
        list_->setFocus();
}

std::optional<QStringList> SuggestionList::pickedRow() const {
    if (rows_->rowCount() == 0)
        return std::nullopt;
    const QModelIndex current = list_->currentIndex();
    // With no current row the first one is taken; every column is read, so there are always
    // columnCount() texts.
    const int row = current.isValid() ? current.row() : 0;
    QStringList texts;
    for (int c = 0; c < rows_->columnCount(); ++c)
        texts << rows_->text(row, c);
    return texts;
}

void SuggestionList::runPick() {
    if (pick_)
        errorTrap([&] { pick_(); });
}

void SuggestionList::keyDown(int keyCode) {
    // Backspace only gives focus back to the box; it is not passed on to the key handler.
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
        // The event is consumed, so the view does not handle the double-click as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}
