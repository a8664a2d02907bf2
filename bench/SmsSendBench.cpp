// A personalised SMS to every ticked row of the issue register, through a
// gateway on the loopback, against the same work done bare: the same reads
// and log rows with the SQLite C API and the same GETs with libcurl.
// Run: QT_QPA_PLATFORM=offscreen build/bench/sms_send_bench [rows]
#include "BenchSupport.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QueryListModel.h"
#include "registers/RegisterScreen.h"
#include "registers/RegistersScreens.h"
#include "platform/ui/ScreenRegistry.h"
#include "sms/SmsPanel.h"
#include "sms/SmsScreens.h"

#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <curl/curl.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

const char* Template = "Dear {Member Name}, {Title} is due back, issued {Date}";

size_t ignoreBody(char*, size_t size, size_t count, void*) { return size * count; }

void fillVouchers(int rows) {
    auto& db = core::mainDb();
    db::Transaction tx(db);
    db.execute("INSERT INTO Card (CardID, CardNo, Name, Contact1, SessionID) VALUES (1, 1, 'Asha Verma', '9811000000', 1)");
    db.execute("INSERT INTO Book (BookID, AccessionNo, Title, Status, SessionID) VALUES (1, 'A1', 'Atlas of the World', 'Issue', 1)");
    for (int i = 1; i <= rows; ++i)
        db.execute("INSERT INTO Voucher (VoucherID, TransactionType, \"Date\", SrNo, CardID, CardNo, BookID, AccessionNo, "
                   "Name, Title, Contact1, Contact2, SessionID, ON1) VALUES (?, 'Issue', '2026-03-05', ?, 1, 1, 1, 'A1', "
                   "'Asha Verma', 'Atlas of the World', ?, '', 1, 14)",
                   {qint64(40000 + i), i, QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0'))});
    db.execute("INSERT INTO Category (CategoryID, CategoryName, OM1, ON1, ON2) VALUES (1, 'Book Issue Register', ?, 1, 1)",
               {QString::fromLatin1(Template)});
    tx.commit();
}

// Wall and processor milliseconds of the send alone.
std::pair<double, double> ours(int rows) {
    registers::registerScreens();
    sms::registerScreens();
    QWidget* screen = ui::showScreen(QStringLiteral("frmBookIssueRegister"));
    QApplication::setActiveWindow(screen);
    QApplication::processEvents();
    auto* reg = qobject_cast<registers::RegisterScreen*>(screen);
    reg->cmdOK_Click();
    reg->rows()->setAllChecked(true);
    QElapsedTimer t;
    const double cpu = bench::cpuMs();
    t.start();
    sms::SmsPanel::of(*screen)->SendTemplateSms();
    const double ms = t.nsecsElapsed() / 1e6;
    if (reg->rows()->checkedCount() != rows)
        std::fprintf(stderr, "only %d rows ticked\n", reg->rows()->checkedCount());
    return {ms, bench::cpuMs() - cpu};
}

QString text(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? QString::fromUtf8(p) : QString();
}

QString one(sqlite3_stmt* s, sqlite3_int64 key) {
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, key);
    const QString value = sqlite3_step(s) == SQLITE_ROW ? text(s, 0) : QString();
    return value;
}

double bare(const QString& folder, const QString& base, int rows) {
    sqlite3* main = nullptr;
    sqlite3* log = nullptr;
    sqlite3_open((folder + "/Vexmoor12.mdb").toUtf8().constData(), &main);
    sqlite3_open((folder + "/SMS.mdb").toUtf8().constData(), &log);
    auto prepare = [](sqlite3* db, const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    };
    sqlite3_stmt* contact1 = prepare(main, "SELECT Contact1 FROM Voucher WHERE VoucherID = ?");
    sqlite3_stmt* contact2 = prepare(main, "SELECT Contact2 FROM Voucher WHERE VoucherID = ?");
    sqlite3_stmt* cardId = prepare(main, "SELECT CardID FROM Voucher WHERE VoucherID = ?");
    sqlite3_stmt* bookId = prepare(main, "SELECT BookID FROM Voucher WHERE VoucherID = ?");
    sqlite3_stmt* date = prepare(main, "SELECT \"Date\" FROM Voucher WHERE VoucherID = ?");
    sqlite3_stmt* name = prepare(main, "SELECT Name FROM Card WHERE CardID = ?");
    sqlite3_stmt* title = prepare(main, "SELECT Title FROM Book WHERE BookID = ?");
    sqlite3_stmt* insert = prepare(log, "INSERT INTO Printing1 (m1, M2, m3, M4, FromDate, ToDate) VALUES (?, ?, ?, ?, ?, ?)");

    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= rows; ++i) {
        const sqlite3_int64 id = 40000 + i;
        const QString numbers = one(contact1, id);
        one(contact2, id);
        const QString card = one(cardId, id);
        const QString book = one(bookId, id);
        QString message = QString::fromLatin1(Template);
        message.replace("{Member Name}", one(name, card.toLongLong()));
        message.replace("{Title}", one(title, book.toLongLong()));
        message.replace("{Date}", QDate::fromString(one(date, id), Qt::ISODate).toString("dd-MM-yyyy"));
        const QByteArray url = (base + "/send?to=" + QUrl::toPercentEncoding(numbers) + "&msg=" +
                                QUrl::toPercentEncoding(message)).toUtf8();
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ignoreBody);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(c);
        sqlite3_reset(insert);
        const QByteArray cols[] = {url, QByteArray("OK"), numbers.toUtf8(), message.toUtf8(), QByteArray("2026-03-05"),
                                   QByteArray("10:00:00")};
        for (int k = 0; k < 6; ++k)
            sqlite3_bind_text(insert, k + 1, cols[k].constData(), int(cols[k].size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    for (sqlite3_stmt* s : {contact1, contact2, cardId, bookId, date, name, title, insert})
        sqlite3_finalize(s);
    sqlite3_close(main);
    sqlite3_close(log);
    return ms;
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    core::CurrentSessionID = 1;
    ui::setResponder([](const ui::BoxRecord& box) {
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        return ui::BoxAnswer{ui::OK, QString()};
    });

    httplib::Server server;
    std::atomic<int> served{0};
    server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("OK", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    core::mainDb().execute("UPDATE Options SET OM1 = ?, OT9 = '&msg=', OT10 = ''", {base + "/send?to="});
    fillVouchers(rows);

    const double cpu = bench::cpuMs();
    const double bareMs = bare(dir.path(), base, rows);
    const double bareCpu = bench::cpuMs() - cpu;
    const int bareServed = served.exchange(0);
    const auto [oursMs, oursCpu] = ours(rows);
    const int oursServed = served.load();
    server.stop();
    listener.join();

    std::printf("# requests served: ours %d, bare %d\n", oursServed, bareServed);
    bench::line(qPrintable(QStringLiteral("sms-personalised-send-%1").arg(rows)), oursMs, bareMs, "ms", 1);
    bench::line(qPrintable(QStringLiteral("sms-personalised-send-%1-cpu").arg(rows)), oursCpu, bareCpu, "ms", 1);
    return 0;
}
