#pragma once

// The bare side of a list searched from a box, shared by the search benches:
// a plain line edit and QTableView over a plain model of texts, drawn as our
// list is drawn (mirror), fed by a sqlite3 connection of the bench's own with
// statements prepared once and SQLite's built-in functions; for each text the
// faster of two plans for the same rows in the same order (walk the order's
// index and stop at the page, or read the matches and sort them). Then the
// statements of the finders', the books list's and the registers' bare lists.

#include "BenchSupport.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

// The thread's processor time and the wall time of one key typed into `box`,
// until the event loop is idle (a function of its own, so a profile can
// collect the keystrokes alone).
struct KeyCost {
    double cpu = 0;
    double wall = 0;
};

[[gnu::noinline]] inline KeyCost typeKeyCost(QLineEdit* box, QChar c) {
    box->setFocus();
    QElapsedTimer clock;
    clock.start();
    const double cpu = bench::threadCpuUntilIdleMs([&] {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    });
    return {cpu, double(clock.nsecsElapsed()) / 1e6};
}

// The processor time alone (a function of its own too: a profile names it).
[[gnu::noinline]] inline double typeKey(QLineEdit* box, QChar c) { return typeKeyCost(box, c).cpu; }

// Keeps a list's rows from being painted, for the benches that time what a
// key makes a list read: our list's rows and the bare's are the same, but
// their delegates paint them at different costs (ours lays each text out
// once, Qt's standard one four times), a matter of its own (finder_bench,
// suggestion_bench), so there neither side paints them.
inline void unpainted(QAbstractItemView* view) { view->viewport()->setUpdatesEnabled(false); }

// --- the bare program ---

class BareStatement {
public:
    BareStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare prepare: %s\n%s\n", sqlite3_errmsg(db), sql);
            std::exit(2);
        }
    }
    ~BareStatement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt* bind(const QByteArray& from, const QByteArray& to) {
        sqlite3_reset(stmt_);
        sqlite3_bind_text(stmt_, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        if (sqlite3_bind_parameter_count(stmt_) > 1)
            sqlite3_bind_text(stmt_, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        return stmt_;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The rows of a bare list as texts: what a plain table model holds.
class PlainRows : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return rows_[index.row()][index.column()];
    }
    void fill(sqlite3_stmt* s) {
        beginResetModel();
        columns_ = sqlite3_column_count(s);
        rows_.clear();
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            row.reserve(columns_);
            for (int c = 0; c < columns_; ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
            rows_.push_back(std::move(row));
        }
        endResetModel();
    }

private:
    int columns_ = 0;
    std::vector<QStringList> rows_;
};

// The MATCH text of the longest run of three characters or more that every
// value the text finds holds, in `column` of a trigram index: what stands
// for itself (a "[" that no "]" follows among it). Empty when there is none.
inline QByteArray ftsMatch(const QString& text, const QByteArray& column) {
    QString best, run;
    const auto end = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('[') && text.indexOf(QLatin1Char(']'), i + 1) > i) {
            end();
            i = text.indexOf(QLatin1Char(']'), i + 1);
        } else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c.unicode() < 32 ||
                   c.unicode() >= 127) {
            end();
        } else {
            run += c;
        }
    }
    end();
    if (best.size() < 3)
        return {};
    // An index that keeps no positions (detail=column) takes no phrase: each three characters of the run.
    QStringList pieces;
    for (qsizetype i = 0; i + 3 <= best.size(); ++i)
        pieces << QLatin1Char('"') + best.mid(i, 3).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return column + " : (" + pieces.join(QStringLiteral(" AND ")).toUtf8() + ')';
}

// The GLOB pattern of a box's text followed by "*": "?" one character, "#" a
// digit, "[ab]" and "[!ab]" sets, a "[" that no "]" follows itself; letter
// case counts for nothing.
inline QByteArray globOf(const QString& text) {
    const auto both = [](QChar c) {
        return c.isLetter() && c.unicode() < 128 ? QString(c.toLower()) + c.toUpper() : QString(c);
    };
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const qsizetype close = c == QLatin1Char('[') ? text.indexOf(QLatin1Char(']'), i + 1) : -1;
        if (close > i) {
            QString set;
            for (qsizetype k = i + 1; k < close; ++k)
                set += k == i + 1 && text[k] == QLatin1Char('!') ? QStringLiteral("^") : both(text[k]);
            out += QLatin1Char('[') + set + QLatin1Char(']');
            i = close;
        } else if (c == QLatin1Char('[')) {
            out += QStringLiteral("[[]");
        } else if (c == QLatin1Char('#')) {
            out += QStringLiteral("[0-9]");
        } else if (c == QLatin1Char('*') || c == QLatin1Char('?')) {
            out += c;
        } else {
            const QString cs = both(c);
            out += cs.size() > 1 ? QLatin1Char('[') + cs + QLatin1Char(']') : cs;
        }
    }
    return (out + QLatin1Char('*')).toUtf8();
}

// Whether a box's text needs GLOB: a set ("[ab]", "[!ab]") or one digit ("#").
// An unclosed "[" is itself, which LIKE matches as it stands.
inline bool needsGlob(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1Char('['));
    return text.contains(QLatin1Char('#')) || (open >= 0 && text.indexOf(QLatin1Char(']'), open + 1) > open);
}

// A list screen of the bare program: a box, a table view, and what a keystroke runs.
struct BareFinder {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QTableView* view = new QTableView(&window);
    QLabel* totals = new QLabel(&window);
    PlainRows model;
    std::unique_ptr<BareStatement> walk, sorted, count;
    bool preferWalk = true;
    // A third plan where the text has a run the file's own trigram index
    // (FTS5) looks up: its rows by their keys, tested and sorted (?1 the Like
    // pattern, ?2 the MATCH text of `indexColumn`).
    std::unique_ptr<BareStatement> indexed, indexedCount;
    QByteArray indexColumn;
    bool preferIndex = false;
    // The statements take SQLite's own Like pattern ("*" as "%", "?" as "_",
    // then "%") in place of a range.
    bool likePattern = false;
    // SQLite's LIKE has no sets nor one digit: a text with them ("*[ab]oo")
    // is matched by these statements, made with GLOB in place of LIKE, letter
    // case left out by a set of both cases for each letter. Every other text
    // keeps LIKE, which SQLite matches several times faster.
    struct Globbing {
        std::unique_ptr<BareStatement> walk, sorted, count, indexed, indexedCount;
    };
    std::unique_ptr<Globbing> glob;

    BareFinder(sqlite3* db, const char* walkSql, const char* sortSql, const char* countSql) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(view);
        layout->addWidget(totals);
        view->setModel(&model);
        walk = std::make_unique<BareStatement>(db, walkSql);
        sorted = std::make_unique<BareStatement>(db, sortSql);
        if (countSql)
            count = std::make_unique<BareStatement>(db, countSql);
        QObject::connect(box, &QLineEdit::textChanged, box, [this](const QString& text) { fill(text); });
        window.resize(1100, 600);
        window.show();
        bench::untilIdle();
    }

    // Draws what our list draws: the same columns as wide (the key's hidden),
    // rows as high, no row numbers or grid lines, so a keystroke paints the
    // same cells on both sides. `ours` shows a page of rows.
    void mirror(const QTreeView* ours) {
        view->verticalHeader()->hide();
        view->setShowGrid(false);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setDefaultSectionSize(ours->sizeHintForRow(0));
        view->horizontalHeader()->setStretchLastSection(ours->header()->stretchLastSection());
        for (int c = 0; c < model.columnCount(); ++c) {
            view->setColumnHidden(c, ours->isColumnHidden(c));
            view->setColumnWidth(c, ours->columnWidth(c));
        }
        bench::untilIdle();
        const QSize more = ours->viewport()->size() - view->viewport()->size();
        window.resize(window.size() + more);
        bench::untilIdle();
    }

    void fill(const QString& text) {
        // The start and the start with its last letter one up bound the prefix's range.
        QByteArray from = text.toUtf8();
        QByteArray to = text.toLower().toUtf8();
        const bool globbing = glob && needsGlob(text);
        if (globbing)
            from = globOf(text);
        else if (likePattern)
            from = QString(text).replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_')).toUtf8() + '%';
        else if (!to.isEmpty())
            to.back() = char(to.back() + 1);
        else
            to = "\x7f\x7f\x7f\x7f";
        const QByteArray match = indexed ? ftsMatch(text, indexColumn) : QByteArray();
        const bool byIndex = preferIndex && !match.isEmpty();
        if (byIndex)
            to = match;
        const auto pick = [globbing](const std::unique_ptr<BareStatement>& plain, const std::unique_ptr<BareStatement>& globbed) {
            return globbing ? globbed.get() : plain.get();
        };
        BareStatement* read = byIndex ? pick(indexed, glob ? glob->indexed : indexed)
                              : preferWalk ? pick(walk, glob ? glob->walk : walk)
                                           : pick(sorted, glob ? glob->sorted : sorted);
        model.fill(read->bind(from, to));
        BareStatement* counter = byIndex && indexedCount ? pick(indexedCount, glob ? glob->indexedCount : indexedCount)
                                                         : pick(count, glob ? glob->count : count);
        if (counter) {
            sqlite3_stmt* c = counter->bind(from, to);
            if (sqlite3_step(c) == SQLITE_ROW)
                totals->setText(QStringLiteral("%1 copies, %2").arg(sqlite3_column_int64(c, 0)).arg(sqlite3_column_double(c, 1)));
            sqlite3_reset(c);   // its read ends here, as a desk's would
        }
    }
};

// An empty box lists every row: by the walk, which stops at the page (the
// sort would read and sort them all, untimed but for seconds).
inline void clearBare(BareFinder& bare) {
    const bool walk = bare.preferWalk, index = bare.preferIndex;
    bare.preferWalk = true;
    bare.preferIndex = false;
    bare.box->clear();
    bench::untilIdle();
    bare.preferWalk = walk;
    bare.preferIndex = index;
}

// The plans the bare can take for a text: walk the list's own index ('w'),
// sort the rows the text's range reads ('s'), or ask the word index ('i').
inline void usePlan(BareFinder& bare, char plan) {
    bare.preferWalk = plan != 's';
    bare.preferIndex = plan == 'i';
}

// The bare's plan for each start of `text`: whichever took least thread time
// of three tries (the word index only where the start has a run of three).
inline std::vector<char> choosePlans(BareFinder& bare, const QString& text) {
    static const char Plans[] = {'w', 's', 'i'};
    std::vector<char> chosen;
    for (int n = 1; n <= text.size(); ++n) {
        double times[3] = {1e300, 1e300, 1e300};
        const int plans = bare.indexed && !bench::ftsMatch(text.left(n), bare.indexColumn).isEmpty() ? 3 : 2;
        for (int plan = 0; plan < plans; ++plan) {
            usePlan(bare, Plans[plan]);
            std::vector<double> v;
            for (int i = 0; i < 3; ++i) {
                clearBare(bare);
                const double before = bench::threadCpuMs();
                bare.box->setText(text.left(n));
                v.push_back(bench::threadCpuMs() - before);
            }
            times[plan] = bench::median(v);
        }
        chosen.push_back(Plans[std::min_element(times, times + 3) - times]);
    }
    clearBare(bare);
    return chosen;
}

// --- the statements of the bare lists ---

// The book finder's, by a title's start.
const char* const FinderWalk =
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 FROM Book "
    "INDEXED BY idx_Book_SessionID_AccessionValue_Title_BookID "
    "WHERE SessionID = 0 AND +Title >= ?1 AND +Title < ?2 ORDER BY AccessionValue, Title, BookID LIMIT 64";
const char* const FinderSort =
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 FROM Book INDEXED BY idx_Book_Title "
    "WHERE +SessionID = 0 AND Title >= ?1 AND Title < ?2 ORDER BY AccessionValue, Title, BookID LIMIT 64";

#define BOOKS_LIST_FIELDS                                                                                              \
    "BookID, AccessionNo, OT13, Title, Author, Subject, Publisher, Edition, \"Year\", Pages, Vol, Source, BillNo, "    \
    "\"Date\", Cost, BookNo, Class, WithdrawlNo, Remarks, OT11, OT12, OT14, OT15, OT16, OT17, OT18"
const char* const ListWalkLike = "SELECT " BOOKS_LIST_FIELDS " FROM Book INDEXED BY idx_Book_SessionID_AccessionNo "
                                 "WHERE SessionID = 0 AND Title LIKE ?1 ORDER BY AccessionNo, Title, BookID LIMIT 64";
const char* const ListSortLike = "SELECT " BOOKS_LIST_FIELDS " FROM Book NOT INDEXED "
                                 "WHERE +SessionID = 0 AND Title LIKE ?1 ORDER BY AccessionNo, Title, BookID LIMIT 64";
const char* const ListCountLike = "SELECT count(*), total(Cost) FROM Book WHERE +SessionID = 0 AND Title LIKE ?1";
// The books list's page and totals of the copies the word index names.
const char* const ListIndexedLike = "SELECT " BOOKS_LIST_FIELDS " FROM Book NOT INDEXED WHERE +SessionID = 0 AND Title LIKE ?1 "
                                    "AND BookID IN (SELECT rowid FROM words_Book WHERE words_Book MATCH ?2) "
                                    "ORDER BY AccessionNo, Title, BookID LIMIT 64";
const char* const ListIndexedCountLike = "SELECT count(*), total(Cost) FROM Book NOT INDEXED WHERE +SessionID = 0 AND "
                                         "Title LIKE ?1 AND BookID IN (SELECT rowid FROM words_Book WHERE words_Book MATCH ?2)";
// The finders' page of the rows the word index names, for a word anywhere in `column`.
inline QByteArray finderIndexedLike(const char* column) {
    return "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 FROM Book NOT INDEXED WHERE "
           "+SessionID = 0 AND " + QByteArray(column) + " LIKE ?1 AND BookID IN (SELECT rowid FROM words_Book WHERE "
           "words_Book MATCH ?2) ORDER BY AccessionValue, Title, BookID LIMIT 64";
}
inline QByteArray memberIndexedLike(const char* column) {
    return "SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card NOT INDEXED WHERE " +
           QByteArray(column) + " LIKE ?1 AND CardID IN (SELECT rowid FROM words_Card WHERE words_Card MATCH ?2) "
           "ORDER BY +Name, CardID LIMIT 64";
}
// The book finder's two lists for a word anywhere in `column`.
inline std::pair<QByteArray, QByteArray> finderLike(const char* column) {
    const QByteArray fields = "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 FROM Book ";
    const QByteArray tail = QByteArray(" LIKE ?1 ORDER BY AccessionValue, Title, BookID LIMIT 64");
    return {fields + "INDEXED BY idx_Book_SessionID_AccessionValue_Title_BookID WHERE SessionID = 0 AND " + column + tail,
            fields + "NOT INDEXED WHERE +SessionID = 0 AND " + column + tail};
}
// The member finder's two lists for a word anywhere in `column`: the names'
// index walked, or every card read and the matches sorted.
inline std::pair<QByteArray, QByteArray> memberLike(const char* column) {
    const QByteArray fields = "SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card ";
    const QByteArray like = QByteArray(column) + " LIKE ?1";
    return {fields + "WHERE " + like + " ORDER BY Name, CardID LIMIT 64",
            fields + "NOT INDEXED WHERE " + like + " ORDER BY +Name, CardID LIMIT 64"};
}
// A register's page of the session's vouchers of a kind within its dates, in
// its order: the dates' index walked with the typed start told by each row,
// or the start's range of the column's index read and sorted.
inline std::pair<QByteArray, QByteArray> registerStatements(const QString& kind, const QString& column, const QDate& from,
                                                     const QDate& to, bool like) {
    const QString shown =
        QStringLiteral("VoucherID, \"Date\", SrNo, CardNo, AccessionNo, Name, RollNo, Title, Author, Subject, Publisher, "
                       "Edition, ") +
        (kind == QLatin1String("Issue") ? QStringLiteral("\"Year\", date(\"Date\", '+' || ON1 || ' days')")
                                        : QStringLiteral("DaysDelayed, TotalFine, FineReceiptNo"));
    const QString scope = QStringLiteral("SessionID = 0 AND TransactionType = '%1' AND %3\"Date\" >= '%4' AND %3\"Date\" < '%5' "
                                         "AND %6\"%2\" >= ?1 AND %6\"%2\" < ?2 ORDER BY \"Date\", SrNo, VoucherID LIMIT 64");
    const QString fromIso = from.toString(Qt::ISODate), toIso = to.addDays(1).toString(Qt::ISODate);
    if (like) {
        // No index serves a word anywhere: the dates' index walked, or the session's vouchers of the kind read and sorted.
        const QString where = QStringLiteral("%3SessionID = 0 AND %3TransactionType = '%1' AND %3\"Date\" >= '%4' AND "
                                             "%3\"Date\" < '%5' AND \"%2\" LIKE ?1 ORDER BY \"Date\", SrNo, VoucherID LIMIT 64");
        return {(QStringLiteral("SELECT %1 FROM Voucher WHERE ").arg(shown) + where.arg(kind, column, QString(), fromIso, toIso)).toUtf8(),
                (QStringLiteral("SELECT %1 FROM Voucher NOT INDEXED WHERE ").arg(shown) +
                 where.arg(kind, column, QStringLiteral("+"), fromIso, toIso))
                    .toUtf8()};
    }
    const QString walk = QStringLiteral("SELECT %1 FROM Voucher WHERE ").arg(shown) +
                         scope.arg(kind, column, QString(), fromIso, toIso, QStringLiteral("+"));
    const QString sort = QStringLiteral("SELECT %1 FROM Voucher INDEXED BY idx_Voucher_SessionID_TransactionType_%2_Date WHERE ")
                             .arg(shown, column) +
                         scope.arg(kind, column, QStringLiteral("+"), fromIso, toIso, QString());
    return {walk.toUtf8(), sort.toUtf8()};
}

}
