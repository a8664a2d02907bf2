#include "platform/db/KeptRows.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace db {

KeptRows::KeptRows() = default;
KeptRows::~KeptRows() = default;

bool KeptRows::serves(const QString& table, const std::vector<Filter>& filters) {
    bool unranged = false;
    for (const Filter& f : filters) {
        if (f.text.isEmpty())
            continue;
        if (columnKind(table, f.column) != ColumnKind::CaseBlindText)
            return false;
        unranged = unranged || !PrefixTest(f.text).ranged();
    }
    return unranged;
}

const KeptRows::Column* KeptRows::column(const QString& name) const {
    for (const Column& c : columns_)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool KeptRows::read(Database& db, const Scope& scope, const QStringList& columns) {
    held_ = false;
    keys_.clear();
    columns_.clear();
    numbers_.clear();
    lastFound_.reset();
    sqlite3* handle = sqliteHandle(db.connection());
    if (!handle)
        return false;
    QStringList fields{QLatin1Char('"') + scope.key + QLatin1Char('"')};
    for (const QString& c : columns)
        fields << QLatin1Char('"') + c + QLatin1Char('"');
    fields << scope.numbers;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3")
                               .arg(fields.join(QStringLiteral(", ")), scope.table, scope.where)
                               .toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(statement, sqlite3_finalize);
    for (int i = 0; i < scope.params.size(); ++i) {
        const QVariant& p = scope.params[i];
        if (p.typeId() == QMetaType::QString) {
            const QByteArray text = p.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, i + 1, p.toLongLong());
        }
    }
    for (const QString& c : columns)
        columns_.push_back({c, {}, {}, {}});
    numbers_.resize(std::size_t(scope.numbers.size()));
    const int n = int(columns.size());
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        keys_.push_back(sqlite3_column_int64(statement, 0));
        for (int i = 0; i < n; ++i) {
            Column& c = columns_[std::size_t(i)];
            const int type = sqlite3_column_type(statement, i + 1);
            if (type != SQLITE_NULL && type != SQLITE_TEXT)
                return false;   // no case-blind test reads it as SQL does
            const int size = sqlite3_column_bytes(statement, i + 1);
            if (type == SQLITE_TEXT) {
                if (c.bytes.size() + size > std::numeric_limits<quint32>::max())
                    return false;
                const auto* text = reinterpret_cast<const uchar*>(sqlite3_column_text(statement, i + 1));
                const qsizetype at = c.bytes.size();
                c.bytes.resize(at + size);
                char* out = c.bytes.data() + at;
                for (int b = 0; b < size; ++b)
                    out[b] = char(text[b] >= 'A' && text[b] <= 'Z' ? text[b] + 32 : text[b]);
            }
            c.ends.push_back(quint32(c.bytes.size()));
            c.nulls.push_back(type == SQLITE_NULL);
        }
        for (std::size_t e = 0; e < numbers_.size(); ++e)
            numbers_[e].push_back(sqlite3_column_double(statement, n + 1 + int(e)));
    }
    held_ = step == SQLITE_DONE;
    return held_;
}

const std::vector<quint32>* KeptRows::find(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                           bool mayRead, std::size_t enough, bool projects) {
    // An empty box's column is kept too, so that its first key is tested here.
    QStringList wanted;
    for (const Filter& f : filters) {
        const bool caseBlind = columnKind(scope.table, f.column) == ColumnKind::CaseBlindText;
        if (!caseBlind && !f.text.isEmpty())
            return nullptr;
        if (caseBlind && !wanted.contains(f.column))
            wanted << f.column;
    }
    const std::optional<QString> stamp = db.dataStamp();
    if (!stamp) {
        held_ = false;
        return nullptr;
    }
    QStringList values;
    for (const QVariant& v : scope.params)
        values << v.toString();
    const QString place = QStringList{scope.table, scope.key, scope.where, values.join(QChar(0)),
                                      scope.numbers.join(QChar(0))}
                              .join(QChar(1));
    const bool same = held_ && stamp_ == *stamp && scope_ == place;
    bool hasAll = same;
    QStringList reading = wanted;
    for (const QString& c : wanted)
        hasAll = hasAll && column(c);
    if (!hasAll) {
        if (!mayRead)
            return nullptr;
        // A column added while the file is unchanged keeps the ones kept.
        if (same)
            for (const Column& c : columns_)
                if (!reading.contains(c.name))
                    reading << c.name;
        stamp_ = *stamp;
        scope_ = place;
        if (!read(db, scope, reading))
            return nullptr;
    }

    struct Test {
        const Column* column;
        PrefixTest test;
    };
    std::vector<Test> tests;
    for (const Filter& f : filters)
        if (!f.text.isEmpty())
            tests.push_back({column(f.column), PrefixTest(f.text)});
    // A text typed on from the last one in the same column finds only rows
    // that the last look found, unless it holds a "[" that may close into a set.
    bool narrows = lastFound_.has_value() && lastWhole_ && lastFilters_.size() == filters.size();
    for (std::size_t i = 0; narrows && i < filters.size(); ++i) {
        const Filter& last = lastFilters_[i];
        narrows = last.text.isEmpty() || (last.column == filters[i].column && filters[i].text.startsWith(last.text) &&
                                          !last.text.contains(QLatin1Char('[')));
    }
    std::vector<quint32> found;
    const auto consider = [&](quint32 row) {
        for (const Test& t : tests) {
            const Column& c = *t.column;
            if (c.nulls[row])
                return;
            const quint32 start = row == 0 ? 0 : c.ends[row - 1];
            if (!t.test.matches(c.bytes.constData() + start, c.ends[row] - start))
                return;
        }
        found.push_back(row);
    };
    // Found rows enough to project from: a word of that many is spread
    // evenly enough over the rows for its count to tell which plan is cheaper.
    constexpr std::size_t Sample = 64;
    const std::size_t rows = narrows ? lastFound_->size() : keys_.size();
    const auto goOn = [&](std::size_t tested) {
        if (found.size() >= enough)
            return false;
        return !projects || found.size() < Sample || double(found.size()) * double(rows) < 2.0 * double(enough) * double(tested);
    };
    // A word anywhere in a column is searched for in all its bytes at once,
    // and only the rows that hold it are tested whole: a character beyond
    // ASCII never stands for one of the word's.
    const Test* holding = nullptr;
    for (const Test& t : tests)
        if (!holding && !t.test.anywhere().empty())
            holding = &t;
    std::size_t tested = 0;
    if (holding && !narrows) {
        const Column& c = *holding->column;
        const std::string_view word = holding->test.anywhere();
        std::size_t row = nextHolding(c, word, 0);
        while (goOn(tested)) {
            if (row >= rows) {
                tested = rows;
                break;
            }
            consider(quint32(row));
            tested = row + 1;
            row = nextHolding(c, word, row + 1);
        }
    } else {
        for (; tested < rows && goOn(tested); ++tested)
            consider(narrows ? (*lastFound_)[tested] : quint32(tested));
    }
    lastWhole_ = tested == rows;
    lastFilters_ = filters;
    lastFound_ = std::move(found);
    return &*lastFound_;
}

// The first row from `from` on whose (folded) value holds `word`, or the
// number of rows.
std::size_t KeptRows::nextHolding(const Column& c, std::string_view word, std::size_t from) const {
    const std::size_t rows = c.ends.size();
    const char* bytes = c.bytes.constData();
    const std::size_t size = std::size_t(c.bytes.size());
    std::size_t at = from == 0 ? 0 : c.ends[from - 1];
    while (from < rows && at + word.size() <= size) {
        const void* found = memmem(bytes + at, size - at, word.data(), word.size());
        if (!found)
            return rows;
        const std::size_t pos = std::size_t(static_cast<const char*>(found) - bytes);
        // The row whose value holds the first byte found; a find across two values is none.
        from = std::size_t(std::upper_bound(c.ends.begin() + std::ptrdiff_t(from), c.ends.end(), quint32(pos)) -
                           c.ends.begin());
        if (from < rows && pos + word.size() <= c.ends[from])
            return from;
        at = pos + 1;
    }
    return rows;
}

std::optional<PrefixCondition> KeptRows::fewFound(Database& db, const Scope& scope, const std::vector<Filter>& filters,
                                                  int rows, Walk walk) {
    const qint64 limit = sortLimit(db, scope.table, rows, walk);
    const std::vector<quint32>* found = find(db, scope, filters, true, std::size_t(limit), true);
    if (!found || !lastWhole_ || qint64(found->size()) >= limit)
        return std::nullopt;
    QByteArray keys = "[";
    for (const quint32 row : *found) {
        if (keys.size() > 1)
            keys += ',';
        keys += QByteArray::number(keys_[row]);
    }
    keys += ']';
    // A later page is read when the list is scrolled, maybe after another
    // desk added a row: a new row's key is above every key the table holds
    // now (or takes the largest again once that row went), so those keys are
    // read too, and the list's own conditions tell them, as they do for a
    // common word. The largest found may lie far below: it would read most of the table.
    const qint64 newFrom = db.scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM \"%1\"").arg(scope.table)).toLongLong();
    const QString sql = QStringLiteral("(\"%1\" IN (SELECT value FROM json_each(?)) OR \"%1\" >= ?)").arg(scope.key);
    return PrefixCondition{sql, {QString::fromLatin1(keys), newFrom}, true, sql, {}};
}

}
