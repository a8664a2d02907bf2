#pragma once

#include "platform/ui/QueryListModel.h"

#include <functional>
#include <optional>

class QDateEdit;
class QWidget;

namespace registers {

// The list model of a screen, laid out as its columns say; a column without a
// format of its own shows a number plainly (shownValue).
ui::QueryListModel* newListModel(const QList<ui::ListColumn>& columns, bool checkable, QObject* parent);

// Lists the rows of a prepared statement and then drops it. The list is
// emptied first; a statement the database refuses leaves it empty, with its one
// box. `listed` runs once the rows are listed, under the same error box.
void fillList(ui::QueryListModel& model, std::optional<ui::ListStatement>& statement, const QString& key,
              const QList<ui::ListOrder>& order, const std::function<void()>& listed = {});

// A date picker showing "dd-MM-yyyy", with a calendar drop-down.
QDateEdit* newDatePicker(const QString& name, QWidget* parent);
// Sets a range's pickers to the current session's first and last dates.
void showSessionRange(QDateEdit* from, QDateEdit* to);

}
