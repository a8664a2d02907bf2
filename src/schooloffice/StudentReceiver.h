#pragma once

#include "core/SchoolTasks.h"

#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

namespace schooloffice {

// A screen that takes the student picked in the student search: the fields of
// the hand-off, each with the name of the box that shows it, in hand-off order.
class StudentReceiver {
public:
    virtual ~StudentReceiver() = default;
    virtual void receiveStudent(const QVector<QPair<QString, QString>>& fields) = 0;
};

// The open receiving screen for a task (StudentFirst or StudentSecond), or nullptr.
using StudentReceiverFinder = std::function<StudentReceiver*()>;
void setStudentReceiver(core::SchoolTask task, StudentReceiverFinder finder);   // an empty one removes it
StudentReceiver* studentReceiver(core::SchoolTask task);

}
