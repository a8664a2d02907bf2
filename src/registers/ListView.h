#pragma once

#include "platform/ui/QueryListModel.h"

#include <functional>
#include <vector>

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

}
