/*
 * Helpers the list screens share: they create a list model with a default cell format, fill it
 * once from a pending statement, and make the date pickers for a range.
 */
#include "registers/ListView.h"

#include "core/Dates.h"
#include "core/Databases.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/ErrorTrap.h"
#include "registers/RegisterQuery.h"

#include <QDateEdit>

namespace registers {

ui::QueryListModel* newListModel(const QList<ui::ListColumn>& columns, bool checkable, QObject* parent) {
    auto* model = new ui::QueryListModel(parent);
    QList<ui::ListColumn> listed = columns;
    // This works on a copy, so the caller's columns keep their own formats. Only a column with no
    // format gets shownValue.
    for (ui::ListColumn& c : listed)
        if (!c.format)
            c.format = shownValue;
    model->setColumns(listed);
    model->setCheckable(checkable);
    return model;
}

void fillList(ui::QueryListModel& model, std::optional<ui::ListStatement>& statement, const QString& key,
              const QList<ui::ListOrder>& order, const std::function<void()>& listed) {
    // With no pending statement the list is simply emptied.
    if (!statement) {
        model.clear();
        return;
    }
    // A new query empties the list itself (a failed one too), and keeps its
    // statements prepared for the next keystroke.
    ui::errorTrap([&] {
        model.setQuery(core::mainDb(), statement->select, statement->params, key, order);
        if (listed)
            listed();
    });
    // The statement is dropped once tried, even when it failed. A later call without a new
    // statement then clears the list instead of running the query again.
    statement.reset();
}

QDateEdit* newDatePicker(const QString& name, QWidget* parent) {
    auto* p = new ui::DateBox(parent);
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
