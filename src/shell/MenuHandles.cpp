#include "shell/MenuHandles.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace shell {
namespace {

// Both directions of the numbering; an object leaves it when it is destroyed,
// so a number never names a later object that took the same address.
struct Handles {
    QHash<const QObject*, qint64> byObject;
    QHash<qint64, QPointer<QObject>> byHandle;
    qint64 last = 1000;
};

// Never freed: objects may still be destroyed while the program's statics go.
Handles& handles() {
    static auto* table = new Handles;
    return *table;
}

}

qint64 handleOf(const QObject* object) {
    if (!object)
        return 0;
    Handles& table = handles();
    if (const auto it = table.byObject.constFind(object); it != table.byObject.cend())
        return *it;
    const qint64 handle = ++table.last;
    auto* writable = const_cast<QObject*>(object);
    table.byObject.insert(object, handle);
    table.byHandle.insert(handle, writable);
    QObject::connect(writable, &QObject::destroyed, [object, handle] {
        handles().byObject.remove(object);
        handles().byHandle.remove(handle);
    });
    return handle;
}

QObject* objectOf(qint64 handle) { return handles().byHandle.value(handle).data(); }

}
