#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariantList>
#include <gtest/gtest.h>

// Another copy of the program on the same database file: a connection of its
// own, which shares nothing with the program's handles.
class SecondDesk {
public:
    explicit SecondDesk(const QString& path)
        : name_(QStringLiteral("second-desk-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        c.setDatabaseName(path);
        EXPECT_TRUE(c.open()) << c.lastError().text().toStdString();
    }
    ~SecondDesk() {
        {
            QSqlDatabase c = QSqlDatabase::database(name_, false);
            c.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    SecondDesk(const SecondDesk&) = delete;
    SecondDesk& operator=(const SecondDesk&) = delete;

    // Runs one statement; the test fails when it does.
    void run(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

private:
    QString name_;
};
