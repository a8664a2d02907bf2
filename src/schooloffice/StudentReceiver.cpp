#include "schooloffice/StudentReceiver.h"

#include <QHash>

namespace schooloffice {
namespace {
QHash<int, StudentReceiver>& receivers() {
    static QHash<int, StudentReceiver> r;
    return r;
}
}

void setStudentReceiver(int task, StudentReceiver receiver) {
    if (receiver)
        receivers().insert(task, std::move(receiver));
    else
        receivers().remove(task);
}

QWidget* studentReceiver(int task) {
    const auto it = receivers().constFind(task);
    return it == receivers().constEnd() ? nullptr : (*it)();
}

}
