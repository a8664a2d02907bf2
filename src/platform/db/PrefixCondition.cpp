#include "platform/db/PrefixCondition.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace db {

QString likePrefix(const QString& text) { return text + QLatin1Char('*'); }

namespace {

bool patternCharacter(QChar c) {
    return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('[');
}

}

QString caseBlindRangeEnd(const QString& start) {
    QString end = start.toLower();
    char16_t last = end.back().unicode() + 1;
    // No value holds a character between "@" and "[" as NOCASE reads it: "A"
    // would compare as "a" and let "[", "\", "]", "^", "_" and "`" in.
    if (last == u'A')
        last = u'[';
    end.back() = QChar(last);
    return end;
}

ColumnKind columnKind(const QString& table, const QString& column) {
    const QString declared = schema::sqlDeclaration(table, column);
    if (declared.startsWith(QLatin1String("INTEGER")) || declared.startsWith(QLatin1String("REAL")))
        return ColumnKind::Number;
    if (declared.isEmpty() || declared.contains(QLatin1String("NOCASE")))
        return ColumnKind::CaseBlindText;
    return ColumnKind::Text;
}

namespace {

// The start of a text typed for a case-blind column that stands for itself
// (printable ASCII before any pattern character), and whether stars alone
// follow it: then the start's range is the condition's whole answer.
struct CaseBlindStart {
    QString start;
    bool starsOnly = true;
};
CaseBlindStart caseBlindStart(const QString& text) {
    qsizetype plain = 0;
    while (plain < text.size() && text[plain].unicode() >= 32 && text[plain].unicode() < 127 &&
           !patternCharacter(text[plain]))
        ++plain;
    CaseBlindStart out{text.left(plain)};
    for (qsizetype i = plain; i < text.size(); ++i)
        out.starsOnly = out.starsOnly && text[i] == QLatin1Char('*');
    return out;
}

// SQLite's NOCASE order, by its own comparison: A to Z read as a to z, up to
// the shorter length, then the shorter first.
int caseBlindCompare(const char* a, qsizetype aSize, const QByteArray& b) {
    if (const int r = sqlite3_strnicmp(a, b.constData(), int(std::min(aSize, b.size()))))
        return r;
    return aSize < b.size() ? -1 : aSize > b.size() ? 1 : 0;
}

}

PrefixTest::PrefixTest(const QString& text) {
    if (text.isEmpty()) {
        any_ = true;
        return;
    }
    const CaseBlindStart plain = caseBlindStart(text);
    if (!plain.start.isEmpty()) {
        low_ = plain.start.toUtf8();
        high_ = caseBlindRangeEnd(plain.start).toUtf8();
    }
    if (plain.start.isEmpty() || !plain.starsOnly)
        like_.emplace(likePrefix(text));
}

bool PrefixTest::matches(const char* utf8, qsizetype size) const {
    if (!utf8)
        return false;
    if (any_)
        return true;
    if (!low_.isEmpty() && (caseBlindCompare(utf8, size, low_) < 0 || caseBlindCompare(utf8, size, high_) >= 0))
        return false;
    return !like_ || like_->matchesUtf8(utf8, size);
}

namespace {

// The digits a number column's value is written with when it begins with
// `text`: SQLite writes an integer with its digits and a real with its digits,
// a point and more, or in exponent form ("1.5e-05", "1.0e+20"); a text that
// is no number stays text in the column and sorts after every number. So the
// values are within the ranges [p * 10^k, (p + 1) * 10^k) of the typed digits
// p, and every number there is written with them; the rest may be below 1
// (exponent form), from 10^15 on (where a real may take exponent form) or
// text, and the Like decides those.
PrefixCondition numberPrefix(const QString& column, const QString& text, const QString& like) {
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= QLatin1Char('0') && text[digits] <= QLatin1Char('9'))
        ++digits;
    // A start of "0" or of no digit at all ("-", "*") has no such ranges.
    if (digits == 0 || text[0] == QLatin1Char('0'))
        return {like, {likePrefix(text)}, false, like, {}};
    constexpr qsizetype ExactDigits = 15;
    constexpr qint64 Large = 1'000'000'000'000'000;   // 10^15: doubles hold every integer below it
    const qint64 start = text.left(std::min(digits, ExactDigits)).toLongLong();
    QStringList ranges;
    QVariantList params;
    for (qint64 low = start, high = start + 1; low < Large; low *= 10, high *= 10) {
        ranges << QStringLiteral("%1 >= ? AND %1 < ?");
        params << low << high;
    }
    // Digits followed by stars alone are the ranges' own answer.
    bool starsOnly = digits <= ExactDigits;
    for (qsizetype i = digits; i < text.size(); ++i)
        starsOnly = starsOnly && text[i] == QLatin1Char('*');
    const QVariant pattern = likePrefix(text);
    const QString likeTerm = QStringLiteral(" AND %2");
    if (!starsOnly) {
        for (QString& r : ranges)
            r += likeTerm;
        for (qsizetype i = ranges.size(); i > 0; --i)
            params.insert(i * 2, pattern);
    }
    ranges << QStringLiteral("%1 > 0 AND %1 < 1") + likeTerm << QStringLiteral("%1 >= ?") + likeTerm
           << QStringLiteral("%1 >= ''") + likeTerm;
    params << pattern << Large << pattern << pattern;
    const QString any = QLatin1Char('(') + ranges.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return {any.arg(column, like), params, true, any.arg(QLatin1Char('+') + column, QLatin1Char('+') + like), {}};
}

}

PrefixCondition prefixCondition(const QString& column, const QString& text, ColumnKind kind) {
    // Stars alone match every value but Null, as no text does: no Like need
    // run on every row for them.
    if (text.isEmpty() || starsOnly(text))
        return {column + QStringLiteral(" IS NOT NULL"), {}, false, QLatin1Char('+') + column + QStringLiteral(" IS NOT NULL"), {}};
    const QString like = column + QStringLiteral(" LIKE ?");
    const bool noPattern = std::none_of(text.cbegin(), text.cend(), patternCharacter);
    if (kind == ColumnKind::Number) {
        PrefixCondition c = numberPrefix(column, text, like);
        if (c.ranged && noPattern)
            c.start = text;
        return c;
    }
    const CaseBlindStart plain = kind == ColumnKind::CaseBlindText ? caseBlindStart(text) : CaseBlindStart{};
    if (plain.start.isEmpty())
        return {like, {likePrefix(text)}, false, like, {}};
    // The column's case-blind order folds A to Z as the Like does, so the
    // values from the start up to (not including) the range's end are exactly
    // those that begin with it. A column behind "+" keeps its collation.
    PrefixCondition c{QStringLiteral("%1 >= ? AND %1 < ?").arg(column),
                      {plain.start, caseBlindRangeEnd(plain.start)},
                      true,
                      QStringLiteral("+%1 >= ? AND +%1 < ?").arg(column),
                      {}};
    if (!plain.starsOnly) {
        c.sql += QStringLiteral(" AND ") + like;
        c.filterSql += QStringLiteral(" AND ") + like;
        c.params << likePrefix(text);
    }
    if (noPattern)
        c.start = text;
    return c;
}

namespace {

// A start counted for a list's choice of how to read it.
struct Counted {
    QString place;   // the file, table, condition, the list's own rows and its walk
    QString start;
    qint64 found;    // at most `limit`
    qint64 limit;
};
constexpr qsizetype CountsKept = 32;

// Whether the counts already made answer `start`: one it begins with found
// fewer than its limit, or one that begins with it found as many. A count may
// be a few keystrokes old; another desk's saves since change how fast the
// list reads, never which rows it lists.
std::optional<bool> knownFew(const QList<Counted>& counted, const QString& place, const QString& start) {
    for (const Counted& c : counted) {
        if (c.place != place)
            continue;
        if (c.found < c.limit && start.startsWith(c.start))
            return true;
        if (c.found >= c.limit && c.start.startsWith(start))
            return false;
    }
    return std::nullopt;
}

}

bool fewEnoughToSort(Database& db, const QString& table, const PrefixCondition& condition, int rows,
                     Walk walk, const Within& within) {
    if (!condition.ranged)
        return false;
    const QString where = within.sql.isEmpty() ? condition.sql : within.sql + QStringLiteral(" AND ") + condition.sql;
    thread_local QList<Counted> counted;   // the latest first
    QString place;
    if (!condition.start.isEmpty()) {
        QStringList values;
        for (const QVariant& v : within.params)
            values << v.toString();
        place = QStringList{db.path(), table, where, values.join(QChar(0)), QString::number(rows),
                            QString::number(int(walk))}
                    .join(QChar(1));
        if (const std::optional<bool> few = knownFew(counted, place, condition.start))
            return *few;
    }
    const qint64 limit = sortLimit(db, table, rows, walk);
    const qint64 found = db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"%1\" WHERE %2 LIMIT %3)")
                                       .arg(table, where)
                                       .arg(limit),
                                   within.params + condition.params)
                             .toLongLong();
    if (!place.isEmpty()) {
        counted.prepend({place, condition.start, found, limit});
        if (counted.size() > CountsKept)
            counted.removeLast();
    }
    return found < limit;
}

qint64 sortLimit(Database& db, const QString& table, int rows, Walk walk) {
    // The keys run from 1 with few gaps: the largest is the table's size, read from its end.
    return sortLimit(db.scalar(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table)).toLongLong(), rows, walk);
}

qint64 sortLimit(qint64 largest, int rows, Walk walk) {
    const double size = double(largest);
    // A range of k rows spread over the order: the walk passes about
    // rows * size / k rows, the sort reads the k rows by key and sorts them.
    // A walk that decides by the index entry alone passes rows about four
    // times as fast as the sort reads them; one that reads the rows in their
    // stored order about twenty times (the size counts every kind of voucher
    // where the walk passes one kind); otherwise both read rows alike.
    const double rowCostInEntries = walk == Walk::ReadsEntries ? 4 : walk == Walk::ReadsStoredOrder ? 20 : 1;
    return std::max<qint64>(rows, qint64(std::sqrt(double(rows) * size / rowCostInEntries)));
}

}
