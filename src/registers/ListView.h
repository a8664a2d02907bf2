#pragma once

#include "platform/ui/QueryListModel.h"
#include "registers/RegisterQuery.h"

#include <functional>
#include <optional>
#include <vector>

class QDateEdit;
class QTreeView;
class QWidget;

namespace registers {

// A column of a list screen: caption, the query's field, width in twips (0
// hides it), alignment and how a value reads.
struct ShownColumn {
    QString header;
    QString field;
    int twips = 1000;
    Qt::Alignment align = Qt::AlignLeft;
    std::function<QString(const QVariant&)> format = {};
};

// The list model of a screen, laid out as its columns say.
ui::QueryListModel* newListModel(const std::vector<ShownColumn>& columns, bool checkable, QObject* parent);
// A report-view list over it: column widths from twips, whole-row selection.
QTreeView* newListView(const QString& name, const std::vector<ShownColumn>& columns, ui::QueryListModel* model,
                       QWidget* parent);

// Lists the rows of a prepared statement and then drops it. The list is
// emptied first; a statement the database refuses leaves it empty, with its one
// box. `listed` runs once the rows are listed, under the same error box.
void fillList(ui::QueryListModel& model, std::optional<ListStatement>& statement, const QString& key,
              const QList<ui::ListOrder>& order, const std::function<void()>& listed = {});

// A date picker showing "dd-MM-yyyy", with a calendar drop-down.
QDateEdit* newDatePicker(const QString& name, QWidget* parent);
// Sets a range's pickers to the current session's first and last dates.
void showSessionRange(QDateEdit* from, QDateEdit* to);

}
