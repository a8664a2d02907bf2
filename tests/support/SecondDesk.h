#pragma once

#include "platform/db/SqlFunctions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

// Another copy of the program on the same database file: a connection of its
// own, which shares nothing with the program's handles.
class SecondDesk {
public:
    explicit SecondDesk(const QString& path)
        : name_(QStringLiteral("second-desk-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        c.setDatabaseName(path);
        EXPECT_TRUE(c.open()) << c.lastError().text().toStdString();
        db::registerSqlFunctions(c);   // as the other copy of the program has them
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

// Another desk in the middle of a save, on a thread of its own: when the
// constructor returns it has begun its write transaction and run `statements`;
// it commits `holdMs` later. The destructor waits for that.
class DeskHoldingWrite {
public:
    DeskHoldingWrite(const QString& path, const QStringList& statements, int holdMs) {
        std::promise<void> begun;
        std::future<void> ready = begun.get_future();
        thread_ = std::thread([path, statements, holdMs, begun = std::move(begun)]() mutable {
            const QString name = QStringLiteral("holding-desk-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                c.setDatabaseName(path);
                EXPECT_TRUE(c.open()) << c.lastError().text().toStdString();
                db::registerSqlFunctions(c);   // as the other copy of the program has them
                QSqlQuery q(c);
                EXPECT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE"))) << q.lastError().text().toStdString();
                for (const QString& sql : statements)
                    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
                begun.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                EXPECT_TRUE(q.exec(QStringLiteral("COMMIT"))) << q.lastError().text().toStdString();
                q = QSqlQuery();
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        ready.wait();
    }
    ~DeskHoldingWrite() { thread_.join(); }
    DeskHoldingWrite(const DeskHoldingWrite&) = delete;
    DeskHoldingWrite& operator=(const DeskHoldingWrite&) = delete;

private:
    std::thread thread_;
};
