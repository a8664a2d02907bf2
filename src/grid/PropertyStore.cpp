#include "grid/PropertyStore.h"

#include <QFont>

namespace grid {

bool sameStoredValue(const QVariant& value, const QVariant& defaultValue) {
    if (value.metaType().id() == QMetaType::QFont || defaultValue.metaType().id() == QMetaType::QFont)
        return value.metaType() == defaultValue.metaType() && value.value<QFont>() == defaultValue.value<QFont>();
    if (value.metaType().id() == QMetaType::QString || defaultValue.metaType().id() == QMetaType::QString)
        return value.toString() == defaultValue.toString();
    bool a = false, b = false;
    const double x = value.toDouble(&a), y = defaultValue.toDouble(&b);
    if (a && b)
        return x == y;
    return value == defaultValue;
}

void VariantMapStore::write(const QString& key, const QVariant& value, const QVariant& defaultValue) {
    writes << key;
    if (defaultValue.isValid() && sameStoredValue(value, defaultValue)) {
        // An entry equal to its default is not kept; an earlier write of the
        // same key in this save stays.
        return;
    }
    storedAt << int(writes.size()) - 1;
    values.insert(key, value);
}

}
