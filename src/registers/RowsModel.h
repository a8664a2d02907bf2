#pragma once

#include "registers/RegisterQuery.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

class QTreeView;

namespace registers {

struct ListColumn {
    QString header;
    int widthTwips = 1000;
    Qt::Alignment align = Qt::AlignLeft;
};

// The rows of a list screen as the query gave them; cells are turned into text
// only when the view paints them, so a fill of many rows costs no more than the
// query. The first column carries a check box.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellText = std::function<QString(const Row& row, int column)>;

    RowsModel(std::vector<ListColumn> columns, CellText cellText, QObject* parent = nullptr);

    // Lists for display only carry no check boxes.
    void setCheckable(bool on) { checkable_ = on; }
    void setRows(Rows rows);
    void clear() { setRows({}); }
    const Rows& rows() const { return rows_; }
    const std::vector<ListColumn>& columns() const { return columns_; }
    void setHeader(int column, const QString& header);

    QString text(int row, int column) const { return cellText_(rows_[size_t(row)], column); }
    bool isChecked(int row) const { return checks_[size_t(row)] != 0; }
    void setChecked(int row, bool on);
    void setAllChecked(bool on);
    int checkedCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void checksChanged();

private:
    std::vector<ListColumn> columns_;
    CellText cellText_;
    Rows rows_;
    std::vector<char> checks_;
    bool checkable_ = true;
};

// A report-view list over the model: widths from twips, whole-row selection.
QTreeView* newListView(const QString& name, RowsModel* model, QWidget* parent);

}
