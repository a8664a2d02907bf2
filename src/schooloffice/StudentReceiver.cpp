/*
 * Keeps one finder per school task in a hash that is created on first use. studentReceiver calls
 * the finder each time, so the receiving screen is looked up at hand-off time and may be nullptr.
 */
#include "schooloffice/StudentReceiver.h"

#include <QHash>

namespace schooloffice {
namespace {
QHash<int, StudentReceiverFinder>& receivers() {
    static QHash<int, StudentReceiverFinder> r;
    return r;
}
}

void setStudentReceiver(core::SchoolTask task, StudentReceiverFinder finder) {
    if (finder)
        receivers().insert(static_cast<int>(task), std::move(finder));
    else
        receivers().remove(static_cast<int>(task));
}

StudentReceiver* studentReceiver(core::SchoolTask task) {
    const auto it = receivers().constFind(static_cast<int>(task));
    return it == receivers().constEnd() ? nullptr : (*it)();
}

}
