#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

// Finds a control by its name and fails the test loudly when it is missing or
// of another type.
template <typename T>
T* mustFind(QObject* parent, const QString& name) {
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found) {
        ADD_FAILURE() << "control not found: " << name.toStdString();
        throw std::runtime_error("control not found: " + name.toStdString());
    }
    return found;
}

#include <QAbstractItemView>
#include <QStringList>

// The texts a list view shows in one column, row by row.
inline QStringList shownTexts(const QAbstractItemView* view, int column = 0) {
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}
