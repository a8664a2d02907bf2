#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace grid {

// Where a host keeps a grid's design-time properties.
class PropertyStore {
public:
    virtual ~PropertyStore() = default;
    // The stored value, or `defaultValue` when the key holds none.
    virtual QVariant read(const QString& key, const QVariant& defaultValue) const = 0;
    // Stores the value, except when it equals the default (a null default
    // means "no default": then it is always stored).
    virtual void write(const QString& key, const QVariant& value, const QVariant& defaultValue = QVariant()) = 0;
};

// A store in memory: the values by key, and every write call in order.
class VariantMapStore : public PropertyStore {
public:
    VariantMapStore() = default;
    explicit VariantMapStore(QVariantMap values) : values(std::move(values)) {}

    QVariant read(const QString& key, const QVariant& defaultValue) const override {
        reads << key;
        return values.contains(key) ? values.value(key) : defaultValue;
    }
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue = QVariant()) override;

    QVariantMap values;
    QStringList writes;          // the key of every write call, stored or not
    mutable QStringList reads;   // the key of every read call
    QList<int> storedAt;         // which of the write calls stored their value
};

// Whether a value equals a property's default: numbers by value, fonts as fonts.
bool sameStoredValue(const QVariant& value, const QVariant& defaultValue);

}
