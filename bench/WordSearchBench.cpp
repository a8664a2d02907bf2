// Word-anywhere searches ("*" and then a word) in the five list screens with
// search boxes, typed through their real widgets on a school's data, beside a
// bare program (BareFinder.h: a line edit and a plain list over one prepared
// statement with SQLite's own Like, by the faster plan for each text). The
// screens are opened as the librarian opens them: the member finder (F4 in
// the card number) and the book finder (F4 in the accession number) over the
// issue screen, the issue and receipt registers and the books list from the
// menu. The boxes: the member finder's Name, the book finder's and the books
// list's Title, the registers' first box set to Title.
//
// Each screen gets two words picked from its own rows at run time: a rare
// one (a 4-6 letter piece of a value that a few to a few dozen rows hold) and
// a common one (a piece that many rows hold). Each key is timed until the
// event loop is idle, as the thread's processor time (the machine is shared;
// the wall time is shown on the "#" lines); a figure is the median of several
// runs, ours and bare interleaved, the first run a warm-up.
//   just-opened   the screen freshly opened, then "*" and the word a key at a time;
//   after-save    the screen open and searched once, another desk commits (a
//                 voucher for the registers, a copy's Remarks for the book
//                 screens, a card's district for the member finder), then the
//                 box cleared and "*" and the word typed again;
//   during-saves  another desk commits before every key;
//   memory        a fresh process each side with all five lists open, "*" and
//                 the rare word typed in each: peak (VmHWM) and current (VmRSS);
//   short-words   texts the word index cannot look up ("*qz", "*v?z", "*w?d",
//                 "*g?a", "*[ab]oo") and "*[ab" in the book finder and the books list,
//                 and "*aan", "*deep" and "*raj" in the member finder.
// The bare's plans: the order's index walked, the matches read and sorted, or
// (a text with a run of three) the rows the file's FTS5 trigram index names;
// it matches by SQLite's LIKE, or by its GLOB where the text has a set.
// The first key is "*"; the word's keys are summed up by their slowest key and
// their sum (the during-saves lines by the slowest and the median key). Neither
// side paints its list's rows (bench::unpainted): the keys time the search.
// Run: QT_QPA_PLATFORM=offscreen build/bench/word_search_bench [copies ...] [screen ...] [part ...]
//      copies 100000 and 200000 by default (20k / 40k cards, 500k / 1M vouchers);
//      screens member-finder book-finder issue-register receipt-register books-list;
//      parts just-opened after-save during-saves memory short-words; WORD_BENCH_RUNS=n runs (default 5);
//      WORD_BENCH_EVERY=1 adds each key's figures.
//      TOMEVALE_BENCH_SCHOOLS=<folder> keeps the generated schools between runs.
#include "BareFinder.h"
#include "BenchSupport.h"
#include "SchoolData.h"

#include "circulation/CirculationScreens.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/RegistersScreens.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using bench::BareFinder;
using bench::KeyCost;

enum class Kind { MemberFinder, BookFinder, IssueRegister, ReceiptRegister, BooksList };

struct Screen {
    const char* name;
    Kind kind;
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {{"member-finder", Kind::MemberFinder},
                                            {"book-finder", Kind::BookFinder},
                                            {"issue-register", Kind::IssueRegister},
                                            {"receipt-register", Kind::ReceiptRegister},
                                            {"books-list", Kind::BooksList}};
    return all;
}

const char* const Parts[] = {"just-opened", "after-save", "during-saves", "memory", "short-words"};

int runs() {
    const int n = qEnvironmentVariableIntValue("WORD_BENCH_RUNS");
    return n > 0 ? n : 5;
}

QString sizeName(int copies) {
    return copies % 1000 == 0 ? QStringLiteral("%1k").arg(copies / 1000) : QString::number(copies);
}

bool isRegister(Kind k) { return k == Kind::IssueRegister || k == Kind::ReceiptRegister; }
QString voucherKind(Kind k) { return k == Kind::IssueRegister ? QStringLiteral("Issue") : QStringLiteral("Receipt"); }

// --- the words ---

struct Words {
    QString rare, common;
    qint64 rareRows = 0, commonRows = 0;
};

// A piece a librarian would type: letters, maybe a space between two words.
bool typable(const QString& piece) {
    if (!piece.front().isLower() || !piece.back().isLower() || piece.contains(QStringLiteral("  ")))
        return false;
    for (const QChar c : piece)
        if (!(c == QLatin1Char(' ') || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

// The values a screen's box searches, with how many of its rows hold each.
QByteArray valuesSql(Kind k) {
    switch (k) {
    case Kind::MemberFinder: return "SELECT Name, count(*) FROM Card GROUP BY Name";
    case Kind::BookFinder:
    case Kind::BooksList: return "SELECT Title, count(*) FROM Book WHERE SessionID = 0 GROUP BY Title";
    case Kind::IssueRegister:
    case Kind::ReceiptRegister:
        return "SELECT Title, count(*) FROM Voucher WHERE SessionID = 0 AND TransactionType = '" +
               voucherKind(k).toLatin1() + "' GROUP BY Title";
    }
    return {};
}

// Every 4-6 letter piece of the screen's values, with the rows holding it; the
// rare word is the piece nearest 20 rows (3 to 48), the common one the piece
// of letters nearest a fifth of the rows.
Words chooseWords(sqlite3* db, Kind k) {
    QHash<QString, qint64> rows;
    qint64 total = 0;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, valuesSql(k).constData(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString value =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0)).toLower();
        const qint64 n = sqlite3_column_int64(s, 1);
        total += n;
        QSet<QString> seen;
        for (int length = 4; length <= 6; ++length)
            for (int i = 0; i + length <= value.size(); ++i) {
                const QString piece = value.mid(i, length);
                if (typable(piece) && !seen.contains(piece)) {
                    seen.insert(piece);
                    rows[piece] += n;
                }
            }
    }
    sqlite3_finalize(s);
    Words w;
    double rareScore = 1e300, commonScore = 1e300;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QString& piece = it.key();
        const qint64 n = it.value();
        // Ties go to the first piece in the alphabet, so that a size picks the same words every run.
        if (n >= 3 && n <= 48) {
            const double score = std::abs(double(n) - 20);
            if (score < rareScore || (score == rareScore && piece < w.rare)) {
                rareScore = score;
                w.rare = piece;
                w.rareRows = n;
            }
        }
        if (piece.size() <= 5 && !piece.contains(QLatin1Char(' '))) {
            const double score = std::abs(double(n) - double(total) / 5);
            if (score < commonScore || (score == commonScore && piece < w.common)) {
                commonScore = score;
                w.common = piece;
                w.commonRows = n;
            }
        }
    }
    return w;
}

// --- our screens, opened as the librarian opens them ---

struct Ours {
    QString screenName;
    QWidget* screen = nullptr;
    QLineEdit* box = nullptr;
    QTreeView* list = nullptr;
};

template <typename T>
T* child(QWidget* in, const char* name) {
    T* w = in->findChild<T*>(QLatin1String(name));
    if (!w) {
        std::fprintf(stderr, "word_search_bench: no %s\n", name);
        std::exit(2);
    }
    return w;
}

void pressF4(QWidget* box) {
    box->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
    bench::untilIdle();
}

Ours openOurs(Kind k) {
    Ours o;
    switch (k) {
    case Kind::MemberFinder:
    case Kind::BookFinder: {
        o.screenName = QStringLiteral("frmBookIssue");
        o.screen = ui::showScreen(o.screenName);
        bench::untilIdle();
        child<QPushButton>(o.screen, "cmdAdd")->click();
        bench::untilIdle();
        if (k == Kind::MemberFinder) {
            pressF4(child<QLineEdit>(o.screen, "txtCardNo"));
            o.box = child<QLineEdit>(o.screen, "txtSrch_0");
            o.list = child<QTreeView>(o.screen, "lvSearch");
        } else {
            pressF4(child<QLineEdit>(o.screen, "txtAccessionNo"));
            QWidget* panel = child<QWidget>(o.screen, "fraSearch1");
            o.box = child<QLineEdit>(panel, "txtSearch1");
            o.list = child<QTreeView>(panel, "lvSearch1");
            if (child<QComboBox>(panel, "cboSearch1")->currentText() != QLatin1String("Title"))
                std::printf("# the book finder's second box is not Title\n");
        }
        if (!o.box->isVisible())
            std::printf("# %s: the finder did not show\n", k == Kind::MemberFinder ? "member-finder" : "book-finder");
        break;
    }
    case Kind::IssueRegister:
    case Kind::ReceiptRegister:
        o.screenName = k == Kind::IssueRegister ? QStringLiteral("frmBookIssueRegister") : QStringLiteral("frmBookReceiptRegister");
        o.screen = ui::showScreen(o.screenName);
        bench::untilIdle();
        child<QComboBox>(o.screen, "cboSearch")->setCurrentText(QStringLiteral("Title"));
        o.box = child<QLineEdit>(o.screen, "txtSearch");
        o.list = child<QTreeView>(o.screen, "LV1");
        break;
    case Kind::BooksList:
        o.screenName = QStringLiteral("frmBooksList");
        o.screen = ui::showScreen(o.screenName);
        bench::untilIdle();
        if (child<QComboBox>(o.screen, "cboSearch1")->currentText() != QLatin1String("Title"))
            std::printf("# the books list's second box is not Title\n");
        o.box = child<QLineEdit>(o.screen, "txtSearch1");
        o.list = child<QTreeView>(o.screen, "LV1");
        break;
    }
    bench::unpainted(o.list);
    bench::untilIdle();
    return o;
}

void closeOurs(const Ours& o) {
    ui::closeScreen(o.screenName);
    bench::untilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::untilIdle();
}

// Ours in front, as the librarian's next key finds it: any refill that the
// window's activation asks for is done before the timing.
void toFront(const Ours& o) {
    if (QMdiArea* area = ui::mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() == o.screen)
                area->setActiveSubWindow(sub);
    o.screen->window()->activateWindow();
    o.box->setFocus();
    bench::untilIdle();
}

// --- the bare program ---

// The session's first and last voucher dates: the registers' pickers as they open.
std::pair<QDate, QDate> sessionRange(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT min(\"Date\"), max(\"Date\") FROM Voucher WHERE SessionID = 0", -1, &s, nullptr);
    std::pair<QDate, QDate> range;
    if (sqlite3_step(s) == SQLITE_ROW)
        range = {QDate::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).left(10), Qt::ISODate),
                 QDate::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))).left(10), Qt::ISODate)};
    sqlite3_finalize(s);
    return range;
}

std::unique_ptr<BareFinder> openBare(sqlite3* db, Kind k) {
    QByteArray walk, sort, count, indexed, indexedCount, column;
    switch (k) {
    case Kind::MemberFinder:
        std::tie(walk, sort) = bench::memberLike("Name");
        indexed = bench::memberIndexedLike("Name");
        column = "Name";
        break;
    case Kind::BookFinder:
        std::tie(walk, sort) = bench::finderLike("Title");
        indexed = bench::finderIndexedLike("Title");
        column = "Title";
        break;
    case Kind::IssueRegister:
    case Kind::ReceiptRegister: {
        const auto [from, to] = sessionRange(db);
        std::tie(walk, sort) = bench::registerStatements(voucherKind(k), QStringLiteral("Title"), from, to, true);
        break;
    }
    case Kind::BooksList:
        walk = bench::ListWalkLike;
        sort = bench::ListSortLike;
        count = bench::ListCountLike;
        // The file's own word index, for a text with a run it looks up.
        indexed = bench::ListIndexedLike;
        indexedCount = bench::ListIndexedCountLike;
        column = "Title";
        break;
    }
    auto bare = std::make_unique<BareFinder>(db, walk.constData(), sort.constData(), count.isEmpty() ? nullptr : count.constData());
    bench::unpainted(bare->view);
    bare->likePattern = true;
    const auto statement = [db](const QByteArray& sql) {
        return sql.isEmpty() ? nullptr : std::make_unique<bench::BareStatement>(db, sql.constData());
    };
    const auto globbed = [](QByteArray sql) { return sql.replace(" LIKE ?1", " GLOB ?1"); };
    bare->indexed = statement(indexed);
    bare->indexedCount = statement(indexedCount);
    bare->indexColumn = column;
    bare->glob = std::make_unique<BareFinder::Globbing>();
    bare->glob->walk = statement(globbed(walk));
    bare->glob->sorted = statement(globbed(sort));
    bare->glob->count = statement(globbed(count));
    bare->glob->indexed = statement(globbed(indexed));
    bare->glob->indexedCount = statement(globbed(indexedCount));
    return bare;
}


QString planText(const std::vector<char>& plans) {
    QString s;
    for (const char plan : plans)
        s += QLatin1Char(plan);
    return s;
}

// --- another desk ---

// Another copy of the program on the same file, saving between the keys.
class OtherDesk {
public:
    explicit OtherDesk(const QString& path) {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        c.setDatabaseName(path);
        if (!c.open()) {
            std::fprintf(stderr, "other desk: %s\n", qPrintable(c.lastError().text()));
            std::exit(2);
        }
        db::registerSqlFunctions(c);
        QSqlQuery columns(c);
        columns.exec(QStringLiteral("PRAGMA table_info(Voucher)"));
        QStringList copied;
        while (columns.next()) {
            const QString name = columns.value(1).toString();
            if (name != QLatin1String("VoucherID") && name != QLatin1String("SrNo"))
                copied << QLatin1Char('"') + name + QLatin1Char('"');
        }
        // The desk's next voucher of a kind: the last one's reader and copy again, on its date.
        voucher_ = QStringLiteral("INSERT INTO Voucher (VoucherID, SrNo, %1) SELECT (SELECT max(VoucherID) + 1 FROM Voucher), "
                                  "(SELECT max(SrNo) + 1 FROM Voucher WHERE TransactionType = ?), %1 FROM Voucher "
                                  "WHERE VoucherID = (SELECT max(VoucherID) FROM Voucher WHERE TransactionType = ?)")
                       .arg(copied.join(QStringLiteral(", ")));
        QSqlQuery top(c);
        top.exec(QStringLiteral("SELECT (SELECT max(BookID) FROM Book), (SELECT max(CardID) FROM Card)"));
        if (top.next()) {
            books_ = top.value(0).toLongLong();
            cards_ = top.value(1).toLongLong();
        }
    }
    ~OtherDesk() {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    OtherDesk(const OtherDesk&) = delete;
    OtherDesk& operator=(const OtherDesk&) = delete;

    // One save that the screen `k` lists from, committed.
    void save(Kind k) {
        ++saves_;
        QSqlQuery q(QSqlDatabase::database(Name, false));
        switch (k) {
        case Kind::MemberFinder:
            q.prepare(QStringLiteral("UPDATE Card SET OT14 = ? WHERE CardID = ?"));
            q.addBindValue(QStringLiteral("District %1").arg(saves_));
            q.addBindValue(1 + (saves_ * 7919) % std::max<qint64>(1, cards_));
            break;
        case Kind::BookFinder:
        case Kind::BooksList:
            q.prepare(QStringLiteral("UPDATE Book SET Remarks = ? WHERE BookID = ?"));
            q.addBindValue(QStringLiteral("Checked on shelf, round %1").arg(saves_));
            q.addBindValue(1 + (saves_ * 7919) % std::max<qint64>(1, books_));
            break;
        case Kind::IssueRegister:
        case Kind::ReceiptRegister:
            q.prepare(voucher_);
            q.addBindValue(voucherKind(k));
            q.addBindValue(voucherKind(k));
            break;
        }
        if (!q.exec()) {
            std::fprintf(stderr, "other desk: %s\n", qPrintable(q.lastError().text()));
            std::exit(2);
        }
    }

private:
    static inline const QString Name = QStringLiteral("other-desk");
    QString voucher_;
    qint64 books_ = 0, cards_ = 0, saves_ = 0;
};

// --- the timings ---

// Each key's figures over the runs.
struct Series {
    std::vector<std::vector<KeyCost>> keys;
    void add(size_t key, const KeyCost& cost) {
        if (keys.size() <= key)
            keys.resize(key + 1);
        keys[key].push_back(cost);
    }
    double cpu(size_t key) const {
        std::vector<double> v;
        for (const KeyCost& c : keys[key])
            v.push_back(c.cpu);
        return bench::median(v);
    }
    double wall(size_t key) const {
        std::vector<double> v;
        for (const KeyCost& c : keys[key])
            v.push_back(c.wall);
        return bench::median(v);
    }
};

struct Summary {
    double first = 0, max = 0, sum = 0, median = 0;
};

// The first key, and the word's keys' slowest and sum (or, with `allKeys`, the
// slowest and the median of every key); of the processor time or the wall time.
Summary summary(const Series& s, bool wall, bool allKeys) {
    Summary out;
    std::vector<double> keys;
    for (size_t k = 0; k < s.keys.size(); ++k)
        keys.push_back(wall ? s.wall(k) : s.cpu(k));
    if (keys.empty())
        return out;
    out.first = keys[0];
    const size_t from = allKeys ? 0 : 1;
    std::vector<double> rest(keys.begin() + long(from), keys.end());
    for (const double k : rest) {
        out.max = std::max(out.max, k);
        out.sum += k;
    }
    out.median = bench::median(rest);
    return out;
}

void printLine(const QString& name, double ours, double bare) { bench::line(name.toUtf8().constData(), ours, bare); }

struct WordTimes {
    QString label;   // "rare", "common"
    Series ours, bare;
};

void report(const char* screen, const char* part, const QString& size, const std::vector<WordTimes>& words, bool duringSaves) {
    const QString head = QStringLiteral("word-search %1 %2 ").arg(QLatin1String(screen), QLatin1String(part));
    // The first key ("*") is the same text for both words: their runs pooled.
    if (!duringSaves) {
        Series oursFirst, bareFirst;
        for (const WordTimes& w : words) {
            for (const KeyCost& c : w.ours.keys[0])
                oursFirst.add(0, c);
            for (const KeyCost& c : w.bare.keys[0])
                bareFirst.add(0, c);
        }
        printLine(head + QStringLiteral("first-key ") + size, oursFirst.cpu(0), bareFirst.cpu(0));
        std::printf("#   wall: ours=%.2fms bare=%.2fms\n", oursFirst.wall(0), bareFirst.wall(0));
    }
    for (const WordTimes& w : words) {
        const Summary o = summary(w.ours, false, duringSaves), b = summary(w.bare, false, duringSaves);
        const Summary ow = summary(w.ours, true, duringSaves), bw = summary(w.bare, true, duringSaves);
        if (duringSaves) {
            printLine(head + w.label + QStringLiteral("-keys-max ") + size, o.max, b.max);
            printLine(head + w.label + QStringLiteral("-keys-median ") + size, o.median, b.median);
            std::printf("#   wall: max ours=%.2fms bare=%.2fms, median ours=%.2fms bare=%.2fms\n", ow.max, bw.max, ow.median,
                        bw.median);
        } else {
            printLine(head + w.label + QStringLiteral("-word-keys-max ") + size, o.max, b.max);
            printLine(head + w.label + QStringLiteral("-word-keys-sum ") + size, o.sum, b.sum);
            std::printf("#   wall: max ours=%.2fms bare=%.2fms, sum ours=%.2fms bare=%.2fms\n", ow.max, bw.max, ow.sum, bw.sum);
        }
        if (qEnvironmentVariableIntValue("WORD_BENCH_EVERY") == 1)
            for (size_t k = 0; k < w.ours.keys.size(); ++k)
                std::printf("#   %s key %zu: ours=%.2fms bare=%.2fms\n", qPrintable(w.label), k, w.ours.cpu(k), w.bare.cpu(k));
    }
    std::fflush(stdout);
}

struct Searched {
    QString label, text;   // "*" and the word
    std::vector<char> plans;
};

// The keys of `text` typed into ours, each timed; `beforeKey` runs untimed before each.
void typeOurs(const Ours& o, const QString& text, Series& into, bool keep, const std::function<void()>& beforeKey = {}) {
    for (int i = 0; i < text.size(); ++i) {
        if (beforeKey)
            beforeKey();
        const KeyCost c = bench::typeKeyCost(o.box, text[i]);
        if (keep)
            into.add(size_t(i), c);
    }
}

void typeBare(BareFinder& bare, const Searched& s, Series& into, bool keep, const std::function<void()>& beforeKey = {}) {
    // In front with the box focused before the timing, as ours (toFront).
    bare.window.activateWindow();
    bare.box->setFocus();
    bench::untilIdle();
    for (int i = 0; i < s.text.size(); ++i) {
        if (beforeKey)
            beforeKey();
        usePlan(bare, s.plans[size_t(i)]);
        const KeyCost c = bench::typeKeyCost(bare.box, s.text[i]);
        if (keep)
            into.add(size_t(i), c);
    }
}

// A bare screen just opened: its list of every row, drawn as `ours` draws.
std::unique_ptr<BareFinder> freshBare(sqlite3* db, Kind k, const Ours& ours) {
    auto bare = openBare(db, k);
    bench::clearBare(*bare);
    bare->mirror(ours.list);
    return bare;
}

void clearOurs(const Ours& o) {
    o.box->clear();
    bench::untilIdle();
}

// Texts without a run of three plain characters, which the word index
// cannot look up ("*v?z" no title holds, "*w?d" one in about 2,500, "*g?a"
// one in about 80), an unclosed "[" (itself to the Like), and words of the
// names: "*aan" (no generated name holds it) and "*deep" and "*raj", which
// about one card in thirty-six holds.
QStringList shortWords(Kind k) {
    switch (k) {
    case Kind::MemberFinder: return {QStringLiteral("*aan"), QStringLiteral("*deep"), QStringLiteral("*raj")};
    case Kind::BookFinder:
    case Kind::BooksList:
        return {QStringLiteral("*qz"), QStringLiteral("*v?z"), QStringLiteral("*w?d"), QStringLiteral("*g?a"),
                QStringLiteral("*[ab]oo"), QStringLiteral("*[ab")};
    case Kind::IssueRegister:
    case Kind::ReceiptRegister: break;
    }
    return {};
}

// Each short text typed a key at a time into the screen, open throughout,
// its box cleared between runs.
void measureShortWords(const Screen& screen, const QString& size, sqlite3* bareDb) {
    const Kind k = screen.kind;
    const QStringList texts = shortWords(k);
    if (texts.isEmpty())
        return;
    const Ours ours = openOurs(k);
    auto bare = freshBare(bareDb, k, ours);
    std::vector<Searched> searched;
    for (const QString& text : texts) {
        searched.push_back({text, text, choosePlans(*bare, text)});
        toFront(ours);
        ours.box->setText(text);
        bench::untilIdle();
        usePlan(*bare, searched.back().plans.back());
        bare->box->setText(text);
        bench::untilIdle();
        std::printf("# %s \"%s\": ours lists %d rows, bare %d; bare plans %s\n", screen.name, qPrintable(text),
                    ours.list->model()->rowCount(), bare->model.rowCount(), qPrintable(planText(searched.back().plans)));
        clearOurs(ours);
        bench::clearBare(*bare);
    }
    std::vector<WordTimes> times;
    for (const Searched& s : searched)
        times.push_back({s.label, {}, {}});
    for (int run = 0; run <= runs(); ++run)
        for (size_t w = 0; w < searched.size(); ++w) {
            toFront(ours);
            clearOurs(ours);
            typeOurs(ours, searched[w].text, times[w].ours, run > 0);
            bench::clearBare(*bare);
            typeBare(*bare, searched[w], times[w].bare, run > 0);
        }
    const QString head = QStringLiteral("word-search %1 short-words ").arg(QLatin1String(screen.name));
    for (const WordTimes& w : times) {
        const Summary o = summary(w.ours, false, false), b = summary(w.bare, false, false);
        printLine(head + QLatin1Char('"') + w.label + QStringLiteral("\"-word-keys-max ") + size, o.max, b.max);
        printLine(head + QLatin1Char('"') + w.label + QStringLiteral("\"-word-keys-sum ") + size, o.sum, b.sum);
        if (qEnvironmentVariableIntValue("WORD_BENCH_EVERY") == 1)
            for (size_t k = 0; k < w.ours.keys.size(); ++k)
                std::printf("#   \"%s\" key %zu: ours=%.2fms bare=%.2fms\n", qPrintable(w.label), k, w.ours.cpu(k), w.bare.cpu(k));
    }
    std::fflush(stdout);
    bare.reset();
    closeOurs(ours);
}

void measureScreen(const Screen& screen, const QString& size, sqlite3* bareDb, OtherDesk& desk, const QStringList& parts) {
    const Kind k = screen.kind;
    if (parts.contains(QLatin1String("short-words")))
        measureShortWords(screen, size, bareDb);
    if (parts.filter(QRegularExpression(QStringLiteral("^(just|after|during)"))).isEmpty())
        return;
    const Words words = chooseWords(bareDb, k);
    std::printf("# %s words: rare \"%s\" (%lld rows), common \"%s\" (%lld rows)\n", screen.name, qPrintable(words.rare),
                words.rareRows, qPrintable(words.common), words.commonRows);
    std::vector<Searched> searched = {{QStringLiteral("rare"), QLatin1Char('*') + words.rare, {}},
                                      {QStringLiteral("common"), QLatin1Char('*') + words.common, {}}};
    {
        Ours ours = openOurs(k);
        auto bare = freshBare(bareDb, k, ours);
        for (Searched& s : searched) {
            s.plans = choosePlans(*bare, s.text);
            std::printf("# %s bare plans for \"%s\": %s (w: the order's index walked, s: the matches sorted, i: the word index's)\n", screen.name,
                        qPrintable(s.text), qPrintable(planText(s.plans)));
        }
        // Both sides list the same rows for the rare word (its few rows fit one page of either).
        ours.box->setText(searched[0].text);
        bench::untilIdle();
        usePlan(*bare, searched[0].plans.back());
        bare->box->setText(searched[0].text);
        bench::untilIdle();
        std::printf("# %s \"%s\": ours lists %d rows, bare %d\n", screen.name, qPrintable(searched[0].text),
                    ours.list->model()->rowCount(), bare->model.rowCount());
        clearOurs(ours);
        bench::clearBare(*bare);
        if (isRegister(k)) {
            const auto [from, to] = sessionRange(bareDb);
            const QDate shownFrom = child<QDateEdit>(ours.screen, "dtpFromDate")->date();
            const QDate shownTo = child<QDateEdit>(ours.screen, "dtpToDate")->date();
            std::printf("# %s shows %s to %s; the session's vouchers run %s to %s\n", screen.name,
                        qPrintable(shownFrom.toString(Qt::ISODate)), qPrintable(shownTo.toString(Qt::ISODate)),
                        qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)));
        }
        closeOurs(ours);
    }
    const int n = runs();
    std::fflush(stdout);

    if (parts.contains(QLatin1String("just-opened"))) {
        std::vector<WordTimes> times = {{QStringLiteral("rare"), {}, {}}, {QStringLiteral("common"), {}, {}}};
        for (int run = 0; run <= n; ++run)
            for (size_t w = 0; w < searched.size(); ++w) {
                const Ours ours = openOurs(k);
                auto bare = freshBare(bareDb, k, ours);
                toFront(ours);
                typeOurs(ours, searched[w].text, times[w].ours, run > 0);
                typeBare(*bare, searched[w], times[w].bare, run > 0);
                bare.reset();
                closeOurs(ours);
            }
        report(screen.name, "just-opened", size, times, false);
    }

    const bool afterSave = parts.contains(QLatin1String("after-save"));
    const bool duringSaves = parts.contains(QLatin1String("during-saves"));
    if (!afterSave && !duringSaves)
        return;
    const Ours ours = openOurs(k);
    auto bare = freshBare(bareDb, k, ours);
    const auto save = [&] { desk.save(k); };
    if (afterSave) {
        std::vector<WordTimes> times = {{QStringLiteral("rare"), {}, {}}, {QStringLiteral("common"), {}, {}}};
        for (size_t w = 0; w < searched.size(); ++w) {
            // Searched once before the first save.
            toFront(ours);
            typeOurs(ours, searched[w].text, times[w].ours, false);
            typeBare(*bare, searched[w], times[w].bare, false);
            for (int run = 0; run <= n; ++run) {
                toFront(ours);
                save();
                clearOurs(ours);
                typeOurs(ours, searched[w].text, times[w].ours, run > 0);
                save();
                bench::clearBare(*bare);
                typeBare(*bare, searched[w], times[w].bare, run > 0);
            }
        }
        report(screen.name, "after-save", size, times, false);
    }
    if (duringSaves) {
        std::vector<WordTimes> times = {{QStringLiteral("rare"), {}, {}}, {QStringLiteral("common"), {}, {}}};
        for (int run = 0; run <= n; ++run)
            for (size_t w = 0; w < searched.size(); ++w) {
                toFront(ours);
                clearOurs(ours);
                typeOurs(ours, searched[w].text, times[w].ours, run > 0, save);
                bench::clearBare(*bare);
                typeBare(*bare, searched[w], times[w].bare, run > 0, save);
            }
        report(screen.name, "during-saves", size, times, true);
    }
    bare.reset();
    closeOurs(ours);
}

// --- memory: each side a fresh process of its own ---

void printMemory(const char* side) {
    malloc_trim(0);   // what is free is not counted as held
    std::printf("%s %.1f %.1f\n", side, bench::peakMb(), bench::rssMb());
    std::fflush(stdout);
}

// Ours: the five lists open as the librarian opens them, "*" and a word typed into each.
[[noreturn]] void memoryOurs(const QString& folder, const QStringList& texts) {
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    ui::setMdiArea(&area);
    circulation::registerScreens();
    registers::registerScreens();
    sys::setProgramFolderForTesting(folder);
    core::OpenMainDatabase();
    core::OpenCompanyList();
    core::CurrentSessionID = 0;
    // The two finders share the issue screen: the member finder's text stays typed while the book finder opens.
    Ours member = openOurs(Kind::MemberFinder);
    for (const QChar c : texts[0])
        bench::typeKey(member.box, c);
    QWidget* issue = member.screen;
    pressF4(child<QLineEdit>(issue, "txtAccessionNo"));
    QWidget* panel = child<QWidget>(issue, "fraSearch1");
    for (const QChar c : texts[1])
        bench::typeKey(child<QLineEdit>(panel, "txtSearch1"), c);
    const Kind others[] = {Kind::IssueRegister, Kind::ReceiptRegister, Kind::BooksList};
    for (int i = 0; i < 3; ++i) {
        const Ours o = openOurs(others[i]);
        for (const QChar c : texts[2 + i])
            bench::typeKey(o.box, c);
    }
    bench::untilIdle();
    std::printf("# rows listed:");
    for (QTreeView* list : {member.list, child<QTreeView>(panel, "lvSearch1")})
        std::printf(" %d", list->model()->rowCount());
    for (const QString& name : {QStringLiteral("frmBookIssueRegister"), QStringLiteral("frmBookReceiptRegister"),
                                QStringLiteral("frmBooksList")})
        std::printf(" %d", child<QTreeView>(ui::openScreen(name), "LV1")->model()->rowCount());
    std::printf("\n");
    printMemory("ours");
    std::_Exit(0);
}

// The bare: five plain lists, each typed with its plans.
[[noreturn]] void memoryBare(const QString& folder, const QStringList& texts, const QStringList& plans) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(folder + QLatin1Char('/') + schema::fileName(schema::DbFile::Main)).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::unique_ptr<BareFinder>> lists;
    for (int i = 0; i < 5; ++i) {
        lists.push_back(openBare(db, screens()[size_t(i)].kind));
        bench::clearBare(*lists.back());
        Searched s{QString(), texts[i], {}};
        for (const QChar p : plans[i])
            s.plans.push_back(char(p.unicode()));
        Series unused;
        typeBare(*lists.back(), s, unused, false);
    }
    bench::untilIdle();
    std::printf("# rows listed:");
    for (const auto& list : lists)
        std::printf(" %d", list->model.rowCount());
    std::printf("\n");
    printMemory("bare");
    std::_Exit(0);
}

struct Memory {
    double oursPeak = 0, oursNow = 0, barePeak = 0, bareNow = 0;
};

Memory measureMemory(const QString& folder, sqlite3* bareDb, const QString& size) {
    QStringList texts, plans;
    // Each list's rare word, and the bare's plans for its starts.
    for (const Screen& s : screens()) {
        texts << QLatin1Char('*') + chooseWords(bareDb, s.kind).rare;
        auto bare = openBare(bareDb, s.kind);
        plans << planText(choosePlans(*bare, texts.back()));
    }
    std::printf("# memory: typed %s\n", qPrintable(texts.join(QStringLiteral(", "))));
    std::vector<double> oursPeak, oursNow, barePeak, bareNow;
    for (int run = 0; run < 3; ++run) {
        const QList<QByteArray> o = bench::runFresh(QStringList{QStringLiteral("memory-ours"), folder} + texts, "ours", "memory ours");
        const QList<QByteArray> b =
            bench::runFresh(QStringList{QStringLiteral("memory-bare"), folder} + texts + plans, "bare", "memory bare");
        if (o.size() < 3 || b.size() < 3) {
            std::printf("# memory: a side did not finish\n");
            continue;
        }
        oursPeak.push_back(o[1].toDouble());
        oursNow.push_back(o[2].toDouble());
        barePeak.push_back(b[1].toDouble());
        bareNow.push_back(b[2].toDouble());
    }
    const Memory m{bench::median(oursPeak), bench::median(oursNow), bench::median(barePeak), bench::median(bareNow)};
    bench::line(("word-search memory peak " + size).toUtf8().constData(), m.oursPeak, m.barePeak, "MB", 1);
    bench::line(("word-search memory current " + size).toUtf8().constData(), m.oursNow, m.bareNow, "MB", 1);
    return m;
}

void measureSize(int copies, const std::vector<Screen>& chosen, const QStringList& parts, std::map<int, Memory>& memory) {
    QTemporaryDir dir;
    const bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    QElapsedTimer made;
    made.start();
    bench::school::makeSchool(dir.path(), shape);
    std::printf("# %d copies, %d cards, %d vouchers ready in %.1f s\n", shape.copies, shape.cards, shape.vouchers,
                double(made.elapsed()) / 1000);
    std::fflush(stdout);
    core::CurrentSessionID = shape.sessionId;
    core::OpenCompanyList();
    const QString size = sizeName(copies);

    sqlite3* bareDb = nullptr;
    sqlite3_open_v2(QFile::encodeName(core::mainDb().path()).constData(), &bareDb, SQLITE_OPEN_READONLY, nullptr);
    {
        OtherDesk desk(core::mainDb().path());
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        ui::setMdiArea(&area);
        const QStringList timed = QStringList(parts).filter(QRegularExpression(QStringLiteral("^(just|after|during|short)")));
        if (!timed.isEmpty())
            for (const Screen& s : chosen)
                measureScreen(s, size, bareDb, desk, timed);
        ui::setMdiArea(nullptr);
    }
    if (parts.contains(QLatin1String("memory")))
        memory[copies] = measureMemory(dir.path(), bareDb, size);
    sqlite3_close(bareDb);
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        return ui::BoxAnswer{ui::OK, QString()};
    });
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("memory-ours"))
        memoryOurs(args.value(2), args.mid(3, 5));
    if (args.value(1) == QLatin1String("memory-bare")) {
        sys::setProgramFolderForTesting(args.value(2));
        memoryBare(args.value(2), args.mid(3, 5), args.mid(8, 5));
    }

    std::vector<int> sizes;
    std::vector<Screen> chosen;
    QStringList parts;
    for (const QString& a : args.mid(1)) {
        if (const Screen* s = bench::named(screens(), a))
            chosen.push_back(*s);
        else if (std::find_if(std::begin(Parts), std::end(Parts), [&](const char* p) { return a == QLatin1String(p); }) !=
                 std::end(Parts))
            parts << a;
        else if (a.toInt() > 0)
            sizes.push_back(a.toInt());
        else {
            std::fprintf(stderr, "word_search_bench: unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {100000, 200000};
    if (chosen.empty())
        chosen = screens();
    if (parts.isEmpty())
        for (const char* p : Parts)
            parts << QLatin1String(p);
    circulation::registerScreens();
    registers::registerScreens();
    std::map<int, Memory> memory;
    for (const int copies : sizes)
        measureSize(copies, chosen, parts, memory);
    if (memory.size() >= 2) {
        const Memory& small = memory.begin()->second;
        const Memory& large = memory.rbegin()->second;
        const QString growth = sizeName(memory.rbegin()->first) + QLatin1Char('/') + sizeName(memory.begin()->first);
        std::printf("word-search memory peak growth %s ours=%.2fx bare=%.2fx\n", qPrintable(growth),
                    large.oursPeak / small.oursPeak, large.barePeak / small.barePeak);
        std::printf("word-search memory current growth %s ours=%.2fx bare=%.2fx\n", qPrintable(growth),
                    large.oursNow / small.oursNow, large.bareNow / small.bareNow);
    }
    ui::setResponder({});
    return 0;
}
