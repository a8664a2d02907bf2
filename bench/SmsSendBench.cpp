// A personalised SMS to every ticked row of the issue register (a school
// year's issues of the shared school data), through a gateway on the
// loopback, against a bare sender: one joined statement prepared once for the
// rows, one curl handle for every GET, and the same log row for each message.
// Each GET takes a fresh connection, as ours does: the loopback gateway
// answers a kept connection only after its keep-alive wait (about 27 ms).
// Run: QT_QPA_PLATFORM=offscreen build/bench/sms_send_bench
#include "BenchSupport.h"
#include "SchoolData.h"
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
#include <QDateEdit>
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

// Returning the full byte count tells libcurl the body was consumed; any other count would make it
// abort the transfer. The gateway's "OK" reply is simply dropped.
size_t ignoreBody(char*, size_t size, size_t count, void*) { return size * count; }

// The last school year of the shared data: its issues are the register's rows.
const QDate From(2025, 4, 1), To(2026, 3, 31);

// Stores the template as category 1, named after the register that ours sends from, so both sides
// personalise the same text.
void addTemplate() {
    core::mainDb().execute("INSERT INTO Category (CategoryID, CategoryName, OM1, ON1, ON2) VALUES (1, 'Book Issue Register', ?, 1, 1)",
                           {QString::fromLatin1(Template)});
}

// Wall and processor milliseconds of the send alone.
std::pair<double, double> ours() {
    // Registers the screens before showScreen so that the name "frmBookIssueRegister" resolves.
    registers::registerScreens();
    sms::registerScreens();
    QWidget* screen = ui::showScreen(QStringLiteral("frmBookIssueRegister"));
    QApplication::setActiveWindow(screen);
    QApplication::processEvents();
    auto* reg = qobject_cast<registers::RegisterScreen*>(screen);
    // The date range selects the last school year, the same rows that bare's statement selects;
    // cmdOK_Click then loads them.
    screen->findChild<QDateEdit*>(QStringLiteral("dtpFromDate"))->setDate(From);
    screen->findChild<QDateEdit*>(QStringLiteral("dtpToDate"))->setDate(To);
    reg->cmdOK_Click();
    // The panel sends only to ticked rows, so every row is ticked to match bare, which sends to
    // every row.
    reg->rows()->setAllChecked(true);
    QElapsedTimer t;
    // Both clocks start after the register is loaded, so only SendTemplateSms is measured.
    const double cpu = bench::cpuMs();
    t.start();
    sms::SmsPanel::of(*screen)->SendTemplateSms();
    const double ms = t.nsecsElapsed() / 1e6;
    return {ms, bench::cpuMs() - cpu};
}

QString text(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    // sqlite3_column_text gives null for a NULL column, so a missing card or book turns its
    // placeholder into an empty string.
    return p ? QString::fromUtf8(p) : QString();
}

// Returns the wall milliseconds of the send loop alone. Opening the databases and preparing the
// statements happen before the timer starts.
double bare(const QString& folder, const QString& base, qint64 session) {
    sqlite3* main = nullptr;
    sqlite3* log = nullptr;
    sqlite3_open((folder + "/Vexmoor12.mdb").toUtf8().constData(), &main);
    sqlite3_open((folder + "/SMS.mdb").toUtf8().constData(), &log);
    auto prepare = [](sqlite3* db, const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "bare prepare: %s\n", sqlite3_errmsg(db));
        return s;
    };
    // The LEFT JOINs keep an issue whose card or book row is missing, so one message still goes
    // out for each issue voucher in the range.
    sqlite3_stmt* rows = prepare(main, "SELECT v.Contact1, c.Name, b.Title, v.\"Date\" FROM Voucher v "
                                       "LEFT JOIN Card c ON c.CardID = v.CardID LEFT JOIN Book b ON b.BookID = v.BookID "
                                       "WHERE v.TransactionType = 'Issue' AND v.SessionID = ? AND v.\"Date\" BETWEEN ? AND ?");
    sqlite3_stmt* insert = prepare(log, "INSERT INTO Printing1 (m1, M2, m3, M4, FromDate, ToDate) VALUES (?, ?, ?, ?, ?, ?)");

    QElapsedTimer t;
    t.start();
    // One handle serves every GET, and FRESH_CONNECT still opens a new connection each time, as
    // ours does.
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ignoreBody);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    const QByteArray from = From.toString(Qt::ISODate).toUtf8(), to = To.toString(Qt::ISODate).toUtf8();
    sqlite3_bind_int64(rows, 1, session);
    // SQLITE_STATIC is enough here because from and to live until the statement is finalised.
    sqlite3_bind_text(rows, 2, from.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(rows, 3, to.constData(), -1, SQLITE_STATIC);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const QString numbers = text(rows, 0);
        QString message = QString::fromLatin1(Template);
        message.replace("{Member Name}", text(rows, 1));
        message.replace("{Title}", text(rows, 2));
        // The voucher date is stored as ISO and shown day first: "2025-04-07" becomes
        // "07-04-2025".
        message.replace("{Date}", QDate::fromString(text(rows, 3), Qt::ISODate).toString("dd-MM-yyyy"));
        // Both the numbers and the message are percent-encoded, so spaces and commas in the text
        // cannot break the query string.
        const QByteArray url = (base + "/send?to=" + QUrl::toPercentEncoding(numbers) + "&msg=" +
                                QUrl::toPercentEncoding(message)).toUtf8();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // Each message is logged as it goes, so that a failure half-way keeps the record of those sent.
        sqlite3_reset(insert);
        // The cols array dies at the end of each pass, so its texts are bound with
        // SQLITE_TRANSIENT and SQLite copies them.
        const QByteArray cols[] = {url, QByteArray("OK"), numbers.toUtf8(), message.toUtf8(), QByteArray("2026-03-05"),
                                   QByteArray("10:00:00")};
        for (int k = 0; k < 6; ++k)
            sqlite3_bind_text(insert, k + 1, cols[k].constData(), int(cols[k].size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
    }
    curl_easy_cleanup(c);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_finalize(rows);
    sqlite3_finalize(insert);
    sqlite3_close(main);
    sqlite3_close(log);
    return ms;
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::school::Shape shape;
    shape.copies = 25000;
    shape.vouchers = 100000;
    QTemporaryDir dir;
    bench::school::makeSchool(dir.path(), shape);
    // Ours filters the register by the current session, so it must be the session bare binds.
    core::CurrentSessionID = shape.sessionId;
    // Every message box is answered OK and its text printed, so a dialog cannot halt the run.
    ui::setResponder([](const ui::BoxRecord& box) {
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        return ui::BoxAnswer{ui::OK, QString()};
    });

    httplib::Server server;
    std::atomic<int> served{0};
    // Counts each GET, so the printed totals show whether both sides sent the same number of
    // messages.
    server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("OK", "text/plain");
    });
    // The OS picks a free port. The server listens on its own thread, leaving the main thread free
    // for curl and the Qt screen.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Points the program's gateway options at the loopback server, matching the URL that bare
    // builds.
    core::mainDb().execute("UPDATE Options SET OM1 = ?, OT9 = '&msg=', OT10 = ''", {base + "/send?to="});
    addTemplate();

    const double cpu = bench::cpuMs();
    const double bareMs = bare(dir.path(), base, shape.sessionId);
    const double bareCpu = bench::cpuMs() - cpu;
    // exchange reads bare's count and resets it to zero, so the next count belongs to ours alone.
    const int bareServed = served.exchange(0);
    const auto [oursMs, oursCpu] = ours();
    const int oursServed = served.load();
    // stop makes listen_after_bind return; without it, join would wait forever.
    server.stop();
    listener.join();

    std::printf("# requests served: ours %d, bare %d\n", oursServed, bareServed);
    bench::line("sms-personalised-send", oursMs, bareMs, "ms", 1);
    bench::line("sms-personalised-send-cpu", oursCpu, bareCpu, "ms", 1);
    return 0;
}
