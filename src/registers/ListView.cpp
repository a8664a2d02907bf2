#include "registers/ListView.h"

#include "platform/ui/Drawing.h"
#include "registers/RegisterQuery.h"

#include <QHeaderView>
#include <QTreeView>

namespace registers {

ui::QueryListModel* newListModel(const std::vector<ShownColumn>& columns, bool checkable, QObject* parent) {
    auto* model = new ui::QueryListModel(parent);
    QList<ui::ListColumn> listed;
    QList<Qt::Alignment> align;
    for (const ShownColumn& c : columns) {
        listed << ui::ListColumn{c.header, c.field, c.twips, c.format ? c.format : shownValue};
        align << c.align;
    }
    model->setColumns(listed);
    model->setCheckable(checkable);
    model->setDecoration([align](const ui::QueryListModel&, int, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole && column < align.size())
            return QVariant::fromValue(align[column] | Qt::AlignVCenter);
        return {};
    });
    return model;
}

QTreeView* newListView(const QString& name, const std::vector<ShownColumn>& columns, ui::QueryListModel* model,
                       QWidget* parent) {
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
    for (int c = 0; c < int(columns.size()); ++c) {
        const ShownColumn& col = columns[size_t(c)];
        view->setColumnHidden(c, col.twips == 0);
        if (col.twips > 0)
            view->setColumnWidth(c, ui::twipsToPixels(col.twips));
    }
    return view;
}

}
