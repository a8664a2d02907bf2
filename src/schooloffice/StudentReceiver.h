#pragma once

#include <QWidget>
#include <functional>

namespace schooloffice {

// The screen a picked student goes to, by the task that asked for the search
// (CompanyTask 101 or 102). It gives the open receiving screen, or nullptr.
using StudentReceiver = std::function<QWidget*()>;
void setStudentReceiver(int task, StudentReceiver receiver);   // an empty one removes it
QWidget* studentReceiver(int task);

}
