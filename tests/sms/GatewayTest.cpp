#include "RawGateway.h"
#include "SmsFixture.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/net/HttpGet.h"
#include "sms/SmsGateway.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <zlib.h>

#include <string>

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

// Whichever line break a message holds (one typed in a box, one read from a
// template or a workbook), the request carries it as CR LF, and only then.
TEST(SmsRequest, EveryLineBreakIsSentAsCrLf) {
    struct Case { const char* message; const char* sent; };
    for (const Case& c : {Case{"one\ntwo", "one%0D%0Atwo"}, Case{"one\rtwo", "one%0D%0Atwo"},
                          Case{"one\r\ntwo", "one%0D%0Atwo"}, Case{"a\n\nb\r", "a%0D%0A%0D%0Ab%0D%0A"},
                          Case{"\n\r", "%0D%0A%0D%0A"}, Case{"no break", "no%20break"}}) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(encodeValue(QString::fromUtf8(c.message)), QString::fromUtf8(c.sent));
    }
    const Gateway gateway{QStringLiteral("http://h/send?to="), QStringLiteral("&msg="), QStringLiteral("&route=4")};
    EXPECT_EQ(requestAddress(gateway, QStringLiteral("97"), QStringLiteral("Dear Asha\nBook due")),
              QStringLiteral("http://h/send?to=97&msg=Dear%20Asha%0D%0ABook%20due&route=4"));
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

TEST_F(SmsTest, NoAnswerIsUnableToSendAndIsLoggedOnlyWhenTheRequestWentOut) {
    // Refused: the gateway never had the message.
    setGateway(QStringLiteral("http://127.0.0.1:%1/send?to=").arg(closedPort()), QStringLiteral("&msg="));
    EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("refused")).text, QStringLiteral("Unable to Send SMS"));
    EXPECT_TRUE(logRows().isEmpty());

    // Taken but never answered: the gateway may have sent it, so the log keeps it.
    useLoopback();
    gateway.hang();
    net::setTimeoutsForTesting(200, 300);
    const SmsAnswer slow = send(QStringLiteral("97"), QStringLiteral("slow"));
    EXPECT_EQ(slow.text, QStringLiteral("Unable to Send SMS"));
    EXPECT_TRUE(slow.timedOut);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].mid(1, 3), (QStringList{"Unable to Send SMS", "97", "slow"}));
}

// A gateway that takes the request and hangs up inside its answer's status
// line or header has not answered, however much of them it wrote.
TEST_F(SmsTest, AnAnswerCutInsideItsHeaderIsAFailureAndIsLoggedAsOne) {
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cut[] = {
        {"nothing at all", ""},
        {"half a status line", "HTTP/1.1 2"},
        {"a status line without its end", "HTTP/1.1 200 OK"},
        {"a status line alone", "HTTP/1.1 200 OK\r\n"},
        {"a header without its empty line", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"},
        {"half a header line", "HTTP/1.1 200 OK\r\nContent-Type: text/pl"},
        {"an interim answer, then half the real one", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"},
    };
    int logged = 0;
    for (const Case& c : cut) {
        SCOPED_TRACE(c.name);
        RawGateway raw(c.reply);
        setGateway(raw.base() + QStringLiteral("/send?to="), QStringLiteral("&msg="));
        const SmsAnswer answer = send(QStringLiteral("97"), QString::fromLatin1(c.name));
        EXPECT_EQ(answer.text, QStringLiteral("Unable to Send SMS"));
        EXPECT_EQ(raw.requests(), 1);
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), ++logged);
        EXPECT_EQ(rows.last().mid(1, 3), (QStringList{"Unable to Send SMS", "97", QString::fromLatin1(c.name)}));
    }

    // A whole header is an answer, even with nothing after it.
    const Case whole[] = {
        {"Sent", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nSent"},
        {"", "HTTP/1.1 200 OK\r\n\r\n"},
    };
    for (const Case& c : whole) {
        SCOPED_TRACE(c.reply);
        RawGateway raw(c.reply);
        setGateway(raw.base() + QStringLiteral("/send?to="), QStringLiteral("&msg="));
        EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("m")).text, QString::fromLatin1(c.name));
        EXPECT_EQ(logRows().last()[1], QString::fromLatin1(c.name));
    }
}

// The answer is read in the charset its header declares (UTF-8 when it
// declares none, or one there is no decoder for), shown and logged whole: a
// Latin-1 answer once showed "envoy\uFFFD", and a NUL ended the text shown.
TEST_F(SmsTest, AnAnswerIsReadInTheCharsetItDeclares) {
    struct Case {
        const char* name;
        std::string contentType;
        std::string body;
        const char* text;
    };
    const Case cases[] = {
        {"latin-1", "Content-Type: text/plain; charset=ISO-8859-1\r\n", "Message envoy\xE9 \xE0 l'\xE9l\xE8ve",
         "Message envoyé à l'élève"},
        {"quoted, in any case", "content-type: text/html; Charset=\"windows-1251\"\r\n",
         "\xCA\xED\xE8\xE3\xE0 \xE2\xFB\xE4\xE0\xED\xE0", "Книга выдана"},
        {"two bytes a character", "Content-Type: text/plain;charset=UTF-16LE\r\n", std::string("O\0K\0 \0\xE9\0", 8), "OK é"},
        {"no charset", "Content-Type: text/plain\r\n", "Message envoy\xC3\xA9", "Message envoyé"},
        {"no content type", "", "\xC3\xA9l\xC3\xA8ve", "élève"},
        {"an unknown charset", "Content-Type: text/plain; charset=x-no-such-set\r\n", "\xC3\xA9l\xC3\xA8ve", "élève"},
        {"a NUL", "Content-Type: text/plain\r\n", std::string("Sent\0 to 2 numbers", 18), "Sent\xEF\xBF\xBD to 2 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawGateway raw("HTTP/1.1 200 OK\r\n" + c.contentType + "Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" +
                       c.body);
        setGateway(raw.base() + QStringLiteral("/send?to="), QStringLiteral("&msg="));
        const SmsAnswer answer = send(QStringLiteral("97"), QString::fromLatin1(c.name));
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_EQ(logRows().last()[1], QString::fromUtf8(c.text));
    }
}

TEST_F(SmsTest, ARedirectIsAnAnswerAndIsNotFollowed) {
    useLoopback();
    LoopbackGateway elsewhere;
    elsewhere.answer(200, "Sent elsewhere");
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        gateway.answer(status, "Moved", (elsewhere.base() + QStringLiteral("/send?to=97&msg=m")).toStdString());
        EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("m")).text, QStringLiteral("Moved"));
    }
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(gateway.requests().size(), 5u);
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

TEST_F(SmsTest, ALargeOrEndlessAnswerIsCutAtAFewKilobytes) {
    useLoopback();
    // A two-byte character straddles the cut: it goes whole.
    const qsizetype cap = net::MaxAnswerBytes;
    gateway.answer(200, std::string(size_t(cap - 1), 'a') + "\xC3\xA9" + std::string(8 << 20, 'b'));
    const SmsAnswer large = send(QStringLiteral("97"), QStringLiteral("large"));
    EXPECT_EQ(large.text, QString(cap - 1, QLatin1Char('a')));

    gateway.answerEndless();
    const SmsAnswer endless = send(QStringLiteral("97"), QStringLiteral("endless"));
    EXPECT_EQ(endless.text, QString(cap, QLatin1Char('y')));
    // The transfer stopped at the cap, not at the time-out.
    EXPECT_LT(gateway.streamed(), 64LL << 20);

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1], large.text);
    EXPECT_EQ(rows[1][1], endless.text);
}

namespace {
// `text` compressed as zlib makes it: with its gzip header (windowBits 31),
// zlib's wrapper (15) or bare (-15).
std::string compressed(const std::string& text, int windowBits) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, uLong(text.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string codedReply(const std::string& coding, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Encoding: " + coding +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
}

// A gateway may compress its answer though the request asks for no coding:
// gzip and deflate (with zlib's wrapper, or bare) are read as text, to the same
// cap (a small answer that unpacks to megabytes is cut there); a coding the
// program does not read, or damaged or cut compressed bytes, are named; the
// bytes themselves are never shown or logged.
TEST_F(SmsTest, ACompressedAnswerIsReadOrNamed) {
    const std::string accepted = "Accepted: 1 message \xE2\x82\xB9";   // a rupee sign: read in its charset
    const QString acceptedText = QString::fromUtf8(accepted);
    const std::string huge(8 << 20, 'z');
    const std::string whole = compressed(accepted, 31);
    struct Case {
        const char* name;
        std::string reply;
        QString shown;
    };
    const Case cases[] = {
        {"gzip", codedReply("gzip", whole), acceptedText},
        {"x-gzip, upper case", codedReply("X-GZIP", whole), acceptedText},
        {"deflate", codedReply("deflate", compressed(accepted, 15)), acceptedText},
        {"bare deflate", codedReply("deflate", compressed(accepted, -15)), acceptedText},
        {"identity and gzip", codedReply("identity, gzip", whole), acceptedText},
        {"megabytes unpacked", codedReply("gzip", compressed(huge, 31)), QString(net::MaxAnswerBytes, QLatin1Char('z'))},
        {"brotli", codedReply("br", whole),
         "The gateway answered in a compressed form this program does not read (Content-Encoding: br)."},
        {"twice", codedReply("gzip, gzip", compressed(whole, 31)),
         "The gateway answered in a compressed form this program does not read (Content-Encoding: gzip, gzip)."},
        {"not compressed", codedReply("gzip", accepted),
         "The gateway's answer was compressed (Content-Encoding: gzip) but is damaged: it could not be read."},
        {"cut short", codedReply("gzip", whole.substr(0, whole.size() - 6)),
         "The gateway's answer was compressed (Content-Encoding: gzip) but is damaged: it could not be read."},
    };
    int logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawGateway raw(c.reply);
        setGateway(raw.base() + QStringLiteral("/send?to="), QStringLiteral("&msg="));
        EXPECT_EQ(send(QStringLiteral("97"), QString::fromLatin1(c.name)).text, c.shown);
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), ++logged);
        EXPECT_EQ(rows.last()[1], c.shown);
    }
}

TEST_F(SmsTest, AnAddressWithAControlCharacterNeverReachesTheGateway) {
    // A NUL is stored as U+FFFD like every text (curl would have read the
    // address only up to it); a line break stays, and is refused.
    for (const QString& part1 : {gateway.base() + QStringLiteral("/send?user=lib\r\n&to=")}) {
        setGateway(part1, QStringLiteral("&msg="));
        EXPECT_EQ(send(QStringLiteral("97"), QStringLiteral("m")).text, QStringLiteral("Unable to Send SMS"));
    }
    EXPECT_TRUE(gateway.requests().empty());
    // In the numbers and the message they are only characters.
    useLoopback();
    const QString message = QStringLiteral("a") + QChar(0) + QStringLiteral("b\tc");
    EXPECT_EQ(send(QStringLiteral("97"), message).text, QStringLiteral("OK"));
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].value("msg"), message);
}

TEST(SmsLog, EveryQueryValueButTheNumbersAndTheMessageIsMasked) {
    struct Case { const char* url; const char* logged; };
    const Case cases[] = {
        {"http://h/s?user=lib&to=97&msg=Hi", "http://h/s?user=***&to=97&msg=Hi"},
        // A key without "=", and a password holding "&": its tail is a key without "=".
        {"http://h/s?APIKEY123&to=97&msg=Hi", "http://h/s?***&to=97&msg=Hi"},
        {"http://h/s?user=lib&password=ab&cd&to=97&msg=Hi&type=4", "http://h/s?user=***&password=***&***&to=97&msg=Hi&type=***"},
        {"http://h/s?pw=a=b&to=97&msg=Hi", "http://h/s?pw=***&to=97&msg=Hi"},
        {"http://h/s?flag=&&to=97&msg=Hi", "http://h/s?flag=&&to=97&msg=Hi"},
        {"https://me:secret@h:8080/s?to=97&msg=Hi", "https://***@h:8080/s?to=97&msg=Hi"},
        // Numbers straight after "?": the one bare item that stays.
        {"http://h/s?97&msg=Hi&k", "http://h/s?97&msg=Hi&***"},
        {"http://h/send/97/Hi", "http://h/send/97/Hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(loggedAddress(QString::fromUtf8(c.url), QStringLiteral("97"), QStringLiteral("Hi")), QString::fromUtf8(c.logged));
    }
}

TEST(SmsGatewayParts, WhatNoAddressCanCarryIsNamedAndOuterBlanksGo) {
    struct Case { QString part; const char* tidied; const char* fault; };
    const Case cases[] = {
        {QStringLiteral("  https://h/s?to=\r\n"), "https://h/s?to=", ""},
        {QStringLiteral("\t&msg= "), "&msg=", ""},
        {QStringLiteral(" \n "), "", ""},
        {QStringLiteral("https://h/s?user=lib\n&to="), "https://h/s?user=lib\n&to=", "a line break"},
        {QStringLiteral("https://h/s?user=lib\r&to="), "https://h/s?user=lib\r&to=", "a line break"},
        {QStringLiteral("&sender=My Library&msg="), "&sender=My Library&msg=", "a blank"},
        {QStringLiteral("&pw=a") + QChar(0) + QStringLiteral("b&msg="), nullptr, "a NUL character"},
        {QStringLiteral("&type=4\t&x=1"), "&type=4\t&x=1", "a control character"},
        {QStringLiteral("&x=\x7f"), "&x=\x7f", "a control character"},
        {QStringLiteral("https://h/s?name=naïve&to="), "https://h/s?name=naïve&to=", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part.toStdString());
        const QString tidied = tidiedPart(c.part);
        if (c.tidied) {
            EXPECT_EQ(tidied, QString::fromUtf8(c.tidied));
        }
        EXPECT_EQ(partFault(tidied), QString::fromUtf8(c.fault));
    }
}
