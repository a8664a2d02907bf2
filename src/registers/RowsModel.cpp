/*
 * A table model over a column list and the rows given to setRows, with a parallel vector of check
 * flags, one per row, for column 0. Cell text is produced by the cellText callback when the view
 * asks for it; headers and alignment come from the column list. setRows replaces rows and checks
 * together and clears every check. Each change to the checks emits checksChanged so listeners can
 * recount. newListView builds a read-only, single-selection tree view over the model, sizing its
 * columns from twips.
 */
#include "registers/RowsModel.h"

#include "platform/ui/Drawing.h"

#include <QHeaderView>
#include <QTreeView>

namespace registers {

RowsModel::RowsModel(std::vector<ListColumn> columns, CellText cellText, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), cellText_(std::move(cellText)) {}

void RowsModel::setRows(Rows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // All checks go off with the new rows, which keeps checks_ the same length as rows_. isChecked
    // and setChecked rely on this to index both alike.
    checks_.assign(rows_.size(), 0);
    endResetModel();
    emit checksChanged();
}

void RowsModel::setHeader(int column, const QString& header) {
    // column must be in range; it is not checked here.
    columns_[size_t(column)].header = header;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void RowsModel::setChecked(int row, bool on) {
    checks_[size_t(row)] = on ? 1 : 0;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
    emit checksChanged();
}

void RowsModel::setAllChecked(bool on) {
    std::fill(checks_.begin(), checks_.end(), on ? 1 : 0);
    // The range signal is skipped when there are no rows, since index(-1, 0) would be invalid;
    // checksChanged still fires.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit checksChanged();
}

// Counts flags equal to 1, the only non-zero value setChecked and setAllChecked store.
int RowsModel::checkedCount() const { return int(std::count(checks_.begin(), checks_.end(), 1)); }

int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int RowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0 && checkable_)
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[size_t(index.column())].align | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the column-0 check state can be written, and only while the model is checkable.
    // Qt::Checked turns the check on; any other value turns it off.
    if (!checkable_ || !index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && checkable_)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[size_t(section)].header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[size_t(section)].align | Qt::AlignVCenter);
    return {};
}

QTreeView* newListView(const QString& name, RowsModel* model, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setModel(model);
    view->header()->setStretchLastSection(false);
    for (int c = 0; c < model->columnCount(); ++c) {
        const int w = model->columns()[size_t(c)].widthTwips;
        // A width of 0 hides the column instead of drawing it zero pixels wide.
        if (w == 0)
            view->setColumnHidden(c, true);
        else
            view->setColumnWidth(c, ui::twipsToPixels(w));
    }
    return view;
}

}
