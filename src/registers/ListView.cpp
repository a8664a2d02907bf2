#include "registers/ListView.h"

#include "core/Dates.h"
#include "core/Databases.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/ListScreen.h"
#include "registers/RegisterQuery.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTreeView>

namespace registers {

ui::QueryListModel* newListModel(const std::vector<ShownColumn>& columns, bool checkable, QObject* parent) {
    auto* model = new ui::QueryListModel(parent);
    QList<ui::ListColumn> listed;
    for (const ShownColumn& c : columns)
        listed << ui::ListColumn{c.header, c.field, c.twips, c.align, c.format ? c.format : shownValue};
    model->setColumns(listed);
    model->setCheckable(checkable);
    return model;
}

QTreeView* newListView(const QString& name, const std::vector<ShownColumn>& columns, ui::QueryListModel* model,
                       QWidget* parent) {
    QTreeView* view = ui::newRowListView(name, model, parent);
    view->header()->setStretchLastSection(false);
    for (int c = 0; c < int(columns.size()); ++c) {
        const ShownColumn& col = columns[size_t(c)];
        view->setColumnHidden(c, col.twips == 0);
        if (col.twips > 0)
            view->setColumnWidth(c, ui::twipsToPixels(col.twips));
    }
    return view;
}

void fillList(ui::QueryListModel& model, std::optional<ListStatement>& statement, const QString& key,
              const QList<ui::ListOrder>& order, const std::function<void()>& listed) {
    model.clear();
    if (!statement)
        return;
    ui::errorTrap([&] {
        model.setQuery(core::mainHandle(), statement->select, statement->params, key, order);
        if (listed)
            listed();
    });
    statement.reset();
}

QDateEdit* newDatePicker(const QString& name, QWidget* parent) {
    auto* p = new QDateEdit(parent);
    p->setObjectName(name);
    p->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    p->setCalendarPopup(true);
    return p;
}

void showSessionRange(QDateEdit* from, QDateEdit* to) {
    from->setDate(core::SessionFirstDate(from));
    to->setDate(core::SessionLastDate(to));
}

}
