/*
 * Builds a database in the version-1 layout of the given file kind. It runs that version's frozen
 * statements, sets the password where the kind has one and stamps user_version, all within one
 * transaction.
 */
#include "support/FrozenSchema.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

void makeVersion1Database(const QString& path, schema::DbFile file, int userVersion, const QString& password) {
    QFile frozen(QStringLiteral(TOMEVALE_FROZEN_SCHEMA "/") + QFileInfo(schema::fileName(file)).fileName() +
                 QStringLiteral(".sql"));
    ASSERT_TRUE(frozen.open(QIODevice::ReadOnly)) << frozen.fileName().toStdString();
    const db::DatabasePtr database = db::Database::create(path);
    db::Transaction tx(*database);   // one commit for the whole layout: a sync per statement costs seconds
    // The frozen text is split at each semicolon that ends a line, and blank pieces are skipped.
    for (const QString& statement : QString::fromUtf8(frozen.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            database->execute(statement);
    if (schema::passwordKind(file) != schema::PasswordKind::None)
        database->setPassword(password);
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
    tx.commit();
}
