#include "SmsFixture.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/net/HttpGet.h"
#include "sms/SmsGateway.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

using namespace sms;

namespace {

SmsAnswer send(const QString& numbers, const QString& message, bool saveRecord = true) {
    const auto gateway = readGateway(core::mainDb());
    const QString url = gateway ? requestAddress(*gateway, numbers, message) : QString();
    return DoWebRequest(url, numbers, message, saveRecord);
}

}

TEST(SmsNumbers, JoinOnlyTheNumbersThatAreThere) {
    struct Case { const char* first; const char* second; const char* list; };
    for (const Case& c : {Case{"9811", "9822", "9811,9822"}, Case{"9811", "", "9811"}, Case{"", "9822", "9822"},
                          Case{"", "", ""}, Case{" 98 ", "+91-98", " 98 ,+91-98"}}) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(numberList(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), QString::fromUtf8(c.list));
    }
}

TEST_F(SmsTest, AnAnswerIsReturnedAndLoggedWithoutTheGatewaysCredentials) {
    useLoopback();
    gateway.answer(200, "Accepted: 1 message");
    const SmsAnswer answer = send(QStringLiteral("9811,9822"), QStringLiteral("Dear Asha"));

    EXPECT_EQ(answer.text, QStringLiteral("Accepted: 1 message"));
    EXPECT_FALSE(answer.logError);
    ASSERT_EQ(gateway.requests().size(), 1u);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{gateway.base() + QStringLiteral("/send?user=***&to=9811%2C9822&msg=Dear%20Asha"),
                                    QStringLiteral("Accepted: 1 message"), QStringLiteral("9811,9822"),
                                    QStringLiteral("Dear Asha"), QStringLiteral("2026-03-05"), QStringLiteral("10:00:00")}));
}

TEST_F(SmsTest, NotFoundAndErrorPagesAreAnswersToo) {
    useLoopback();
    gateway.answer(404, "<html>gone</html>");
    EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("a")).text, QStringLiteral("SMS Server not Found"));
    gateway.answer(500, "<html>Internal error</html>");
    EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("b")).text, QStringLiteral("<html>Internal error</html>"));

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1], QStringLiteral("SMS Server not Found"));
    EXPECT_EQ(rows[1][1], QStringLiteral("<html>Internal error</html>"));
}

TEST_F(SmsTest, NoAnswerIsUnableToSendAndLogsNothing) {
    useLoopback();
    gateway.hang();
    net::setTimeoutsForTesting(200, 300);
    EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("slow")).text, QStringLiteral("Unable to Send SMS"));

    setGateway(QStringLiteral("http://127.0.0.1:%1/send?to=").arg(closedPort()), QStringLiteral("&msg="));
    EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("refused")).text, QStringLiteral("Unable to Send SMS"));
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(SmsTest, TheMessageArrivesWholeAsOneValue) {
    useLoopback();
    const QString message = QStringLiteral("A&B=C #1 + 50% naïve हिंदी\r\nsecond line");
    const SmsAnswer answer = send(QStringLiteral("97,98"), message);

    EXPECT_EQ(answer.text, QStringLiteral("OK"));
    const auto requests = gateway.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.params.size(), 3u);
    EXPECT_EQ(r.count("msg"), 1);
    EXPECT_EQ(r.value("msg"), message);
    EXPECT_EQ(r.value("to"), QStringLiteral("97,98"));
    EXPECT_EQ(r.value("user"), QStringLiteral("lib"));
    EXPECT_NE(r.target.find("%0D%0Asecond%20line"), std::string::npos);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][3], message);
}

TEST_F(SmsTest, TheLogNeverHoldsTheGatewaysAccount) {
    const int port = gateway.base().section(QLatin1Char(':'), -1).toInt();
    setGateway(QStringLiteral("http://admin:pw1@127.0.0.1:%1/send?user=lib&password=s3cret&to=").arg(port),
               QStringLiteral("&msg="), QStringLiteral("&sender=LIBRY&route=4"));
    send(QStringLiteral("97"), QStringLiteral("Dear member"));

    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].value("password"), QStringLiteral("s3cret"));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    for (const QString& column : rows[0])
        for (const char* secret : {"s3cret", "lib", "pw1", "admin", "LIBRY"})
            EXPECT_FALSE(column.contains(QLatin1String(secret))) << column.toStdString();
    EXPECT_EQ(rows[0][0], QStringLiteral("http://***@127.0.0.1:%1/send?user=***&password=***&to=97&msg=Dear%20member"
                                         "&sender=***&route=***")
                              .arg(port));
}

TEST_F(SmsTest, AFirstPartThatIsNoAddressSendsNothing) {
    for (const char* part1 : {"hello", "   ", "file:///etc/passwd?x=", "ftp://127.0.0.1/"}) {
        SCOPED_TRACE(part1);
        setGateway(QString::fromUtf8(part1));
        EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("m")).text, QStringLiteral("Unable to Send SMS"));
    }
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(SmsTest, WithoutAnOptionsRowNothingIsSent) {
    useLoopback();
    const QString url = requestAddress(*readGateway(core::mainDb()), QStringLiteral("97"), QStringLiteral("m"));
    core::mainDb().execute(QStringLiteral("DELETE FROM Options"));
    EXPECT_FALSE(readGateway(core::mainDb()));
    EXPECT_EQ(DoWebRequest(url, QStringLiteral("97"), QStringLiteral("m"), true).text, QString());
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(SmsTest, WhatTheLogCannotTakeLeavesTheAnswerAlone) {
    useLoopback();
    gateway.answer(200, "Sent");
    EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("unlogged"), false).text, QStringLiteral("Sent"));
    EXPECT_TRUE(logRows().isEmpty());

    auto log = db::Database::open(file(QStringLiteral("SMS.mdb")), core::mainDatabasePassword());
    log->execute(QStringLiteral("DROP TABLE Printing1"));
    log.reset();
    const SmsAnswer noTable = send(QStringLiteral("97"), QStringLiteral("no table"));
    EXPECT_EQ(noTable.text, QStringLiteral("Sent"));
    EXPECT_TRUE(noTable.logError);

    ASSERT_TRUE(QFile::remove(file(QStringLiteral("SMS.mdb"))));
    const SmsAnswer noFile = send(QStringLiteral("97"), QStringLiteral("no file"));
    EXPECT_EQ(noFile.text, QStringLiteral("Sent"));
    EXPECT_FALSE(noFile.logError);
    EXPECT_EQ(gateway.requests().size(), 3u);

    QFile notADatabase(file(QStringLiteral("SMS.mdb")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write("this is no database at all, just some text long enough to be read as a header");
    notADatabase.close();
    const SmsAnswer garbage = send(QStringLiteral("97"), QStringLiteral("garbage"));
    EXPECT_EQ(garbage.text, QStringLiteral("Sent"));
    EXPECT_TRUE(garbage.logError);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(SmsTest, WaitingForTheGatewayKeepsTheScreenAliveWithTheBusyPointer) {
    useLoopback();
    gateway.hang();
    net::setTimeoutsForTesting(200, 300);
    bool timerRan = false;
    bool busyPointer = false;
    QTimer::singleShot(0, [&] {
        timerRan = true;
        busyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("m")).text, QStringLiteral("Unable to Send SMS"));
    EXPECT_TRUE(timerRan) << "the screen's events went on while the request waited";
    EXPECT_TRUE(busyPointer);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
