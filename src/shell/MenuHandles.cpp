#include "shell/MenuHandles.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace shell {
namespace {
const char* const kHandle = "menuEngineHandle";
QHash<qint64, QPointer<QObject>>& objects() {
    static QHash<qint64, QPointer<QObject>> map;
    return map;
}
}

qint64 handleOf(const QObject* object) {
    if (!object)
        return 0;
    const QVariant have = object->property(kHandle);
    if (have.isValid())
        return have.toLongLong();
    static qint64 next = 1000;
    const qint64 handle = ++next;
    auto* writable = const_cast<QObject*>(object);
    writable->setProperty(kHandle, handle);
    objects().insert(handle, writable);
    return handle;
}

QObject* objectOf(qint64 handle) { return objects().value(handle).data(); }

}
