#include "platform/db/SqlFunctions.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace db {

namespace {

// Letter case counts for nothing. A character beyond ASCII never stands for
// one of ASCII (the Kelvin sign for "k", the long s for "s"), as in a case-blind
// column's order: a plain start is then the range of its values there.
char32_t fold(char32_t c) {
    if (c < 128)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    const char32_t folded = QChar::toCaseFolded(c);
    return folded < 128 ? c : folded;
}

// One character of UTF-8; a broken sequence reads as one replacement character.
char32_t nextUtf8(const uchar*& p, const uchar* end) {
    const uchar b = *p++;
    if (b < 0x80)
        return b;
    const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (more == 0)
        return 0xFFFD;
    char32_t c = b & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if (p >= end || (*p & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (*p++ & 0x3F);
    }
    return c;
}

char32_t nextUtf16(const QChar*& p, const QChar* end) {
    const QChar c = *p++;
    if (c.isHighSurrogate() && p < end && p->isLowSurrogate())
        return QChar::surrogateToUcs4(c, *p++);
    return c.unicode();
}

}

struct LikePattern::Compiled {
    enum Kind : unsigned char { Char, Any, Digit, Set, Star };
    struct Token {
        Kind kind;
        char32_t c = 0;   // Char: the character folded; Set: the index of its set
    };
    struct CharSet {
        bool negate = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        // One character of the set stands for what it stands for alone; a
        // range holds the value in either case, though never by a case of it
        // on the other side of ASCII (the dotless i is no "I", the long s no "S").
        bool contains(char32_t folded) const {
            const bool ascii = folded < 128;
            bool in = false;
            for (const auto& [lo, hi] : ranges) {
                if (lo == hi) {
                    in = in || fold(lo) == folded;
                    continue;
                }
                for (const char32_t c : {folded, QChar::toUpper(folded), QChar::toLower(folded)})
                    in = in || ((c < 128) == ascii && c >= lo && c <= hi);
            }
            return in != negate;
        }
    };
    std::vector<Token> tokens;
    std::vector<CharSet> sets;
    // The pattern is characters and one closing "*": only the value's start counts.
    bool plainPrefix = false;
    // The pattern is "*", then characters of plain ASCII, "?" and "#" with at
    // least one character among them, then "*" (what a search box makes of
    // "*word" or "*v?z"): the value holds them anywhere. Each place keeps its
    // character folded, beside 0x20 for a letter, which OR-ed into a byte folds it.
    struct Place {
        Kind kind;
        uchar want = 0;
        uchar lift = 0;
    };
    std::vector<Place> anywhere;
    std::size_t anchor = 0;       // the first place that is a character
    bool anywhereWild = false;    // a "?" or "#" among them

    enum class Found { No, Yes, Unsure };
    // Whether the bytes hold `anywhere`, from where the anchor's character
    // stands. Bytes of plain ASCII are characters of their own in any UTF-8,
    // and no other character folds to one of them: characters alone are told
    // by the bytes. With "?" or "#" only a place of plain ASCII bytes is; a
    // place holding any other byte may hold fewer characters than bytes, and
    // is left to the characters (Unsure) unless another place matches.
    Found findAnywhere(const uchar* p, const uchar* end) const {
        const std::size_t k = anywhere.size(), n = std::size_t(end - p);
        if (n < k)
            return Found::No;
        // The anchor's character is looked for by memchr, which passes many
        // bytes at a time, in both cases for a letter; one past where the places still fit.
        const Place& first = anywhere[anchor];
        const uchar* const stop = p + (n - k + anchor + 1);
        const auto next = [stop](uchar c, const uchar* from) {
            return from < stop ? static_cast<const uchar*>(std::memchr(from, c, std::size_t(stop - from))) : nullptr;
        };
        const uchar other = first.lift ? uchar(first.want & ~0x20) : first.want;
        const uchar* low = next(first.want, p + anchor);
        const uchar* high = other != first.want ? next(other, p + anchor) : nullptr;
        bool unsure = false;
        while (low || high) {
            const uchar* found = nullptr;
            if (low && (!high || low < high)) {
                found = low;
                low = next(first.want, low + 1);
            } else {
                found = high;
                high = next(other, high + 1);
            }
            const uchar* at = found - anchor;
            if (anywhereWild && !std::all_of(at, at + k, [](uchar b) { return b < 0x80; })) {
                unsure = true;
                continue;
            }
            std::size_t j = 0;
            for (; j < k; ++j) {
                const Place& place = anywhere[j];
                const uchar b = at[j];
                if (place.kind == Char ? (b | place.lift) != place.want : place.kind == Digit && (b < '0' || b > '9'))
                    break;
            }
            if (j == k)
                return Found::Yes;
        }
        return unsure ? Found::Unsure : Found::No;
    }

    bool single(const Token& t, char32_t folded) const {
        switch (t.kind) {
        case Char: return t.c == folded;
        case Any: return true;
        case Digit: return folded >= '0' && folded <= '9';
        case Set: return sets[t.c].contains(folded);
        case Star: return false;
        }
        return false;
    }

    // Every token but "*" takes one character; a "*" that fails to go on
    // takes one more, from the last "*" only. `text` is the folded characters.
    template <typename Text>
    bool match(const Text& text, std::size_t n) const {
        std::size_t t = 0, p = 0, starP = std::u32string::npos, starT = 0;
        const std::size_t m = tokens.size();
        while (t < n) {
            if (p < m && tokens[p].kind == Star) {
                starP = p++;
                starT = t;
            } else if (p < m && single(tokens[p], text(t))) {
                ++p;
                ++t;
            } else if (starP != std::u32string::npos) {
                p = starP + 1;
                t = ++starT;
            } else {
                return false;
            }
        }
        while (p < m && tokens[p].kind == Star)
            ++p;
        return p == m;
    }

    template <typename Next, typename It>
    bool matchAny(It p, It end, Next next) const {
        if (plainPrefix) {
            for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
                if (p >= end)
                    return false;
                const char32_t got = next(p, end);
                if (got != tokens[i].c && fold(got) != tokens[i].c)
                    return false;
            }
            return true;
        }
        if constexpr (std::is_same_v<It, const uchar*>) {
            if (!anywhere.empty())
                if (const Found found = findAnywhere(p, end); found != Found::Unsure)
                    return found == Found::Yes;
            // A value of plain ASCII (most titles and names) is matched on its
            // bytes: one byte is one character, folded as fold() does.
            if (std::all_of(p, end, [](uchar b) { return b < 0x80; }))
                return match([p](std::size_t i) { return char32_t(p[i] >= 'A' && p[i] <= 'Z' ? p[i] + 32 : p[i]); },
                             std::size_t(end - p));
        }
        thread_local std::u32string text;
        text.clear();
        while (p < end)
            text.push_back(fold(next(p, end)));
        return match([](std::size_t i) { return text[i]; }, text.size());
    }
};

LikePattern::LikePattern(QStringView pattern) : c_(std::make_unique<Compiled>()) {
    using C = Compiled;
    std::vector<char32_t> chars;
    for (const QChar *p = pattern.begin(), *end = pattern.end(); p < end;)
        chars.push_back(nextUtf16(p, end));
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t ch = chars[i];
        if (ch == '*') {
            if (c_->tokens.empty() || c_->tokens.back().kind != C::Star)
                c_->tokens.push_back({C::Star});
        } else if (ch == '?') {
            c_->tokens.push_back({C::Any});
        } else if (ch == '#') {
            c_->tokens.push_back({C::Digit});
        } else if (ch == '[') {
            std::size_t close = i + 1;
            while (close < chars.size() && chars[close] != ']')
                ++close;
            if (close >= chars.size()) {   // no closing bracket: "[" is itself
                c_->tokens.push_back({C::Char, fold(ch)});
                continue;
            }
            C::CharSet set;
            std::size_t k = i + 1;
            if (k < close && chars[k] == '!') {
                set.negate = true;
                ++k;
            }
            const std::size_t first = k;
            for (; k < close; ++k) {
                // "a-c" is a range; a "-" first or last is itself.
                if (chars[k] == '-' && k > first && k + 1 < close && !set.ranges.empty()) {
                    set.ranges.back().second = chars[++k];
                    continue;
                }
                set.ranges.push_back({chars[k], chars[k]});
            }
            i = close;
            // "[*]" is how a literal "*" is written: one character, as any other.
            if (!set.negate && set.ranges.size() == 1 && set.ranges[0].first == set.ranges[0].second) {
                c_->tokens.push_back({C::Char, fold(set.ranges[0].first)});
                continue;
            }
            c_->tokens.push_back({C::Set, char32_t(c_->sets.size())});
            c_->sets.push_back(std::move(set));
        } else {
            c_->tokens.push_back({C::Char, fold(ch)});
        }
    }
    c_->plainPrefix = !c_->tokens.empty() && c_->tokens.back().kind == C::Star;
    for (std::size_t i = 0; i + 1 < c_->tokens.size(); ++i)
        c_->plainPrefix = c_->plainPrefix && c_->tokens[i].kind == C::Char;
    const auto& t = c_->tokens;
    bool anywhere = t.size() > 2 && t.front().kind == C::Star && t.back().kind == C::Star;
    bool character = false;
    for (std::size_t i = 1; anywhere && i + 1 < t.size(); ++i) {
        const bool plain = t[i].kind == C::Char && t[i].c < 0x80 && !(t[i].c >= 'A' && t[i].c <= 'Z');
        anywhere = plain || t[i].kind == C::Any || t[i].kind == C::Digit;
        if (plain && !character) {
            character = true;
            c_->anchor = i - 1;
        }
    }
    for (std::size_t i = 1; anywhere && character && i + 1 < t.size(); ++i) {
        const bool letter = t[i].kind == C::Char && t[i].c >= 'a' && t[i].c <= 'z';
        c_->anywhere.push_back({t[i].kind, uchar(t[i].kind == C::Char ? t[i].c : 0), uchar(letter ? 0x20 : 0)});
        c_->anywhereWild = c_->anywhereWild || t[i].kind != C::Char;
    }
}

LikePattern::~LikePattern() = default;
LikePattern::LikePattern(LikePattern&&) noexcept = default;
LikePattern& LikePattern::operator=(LikePattern&&) noexcept = default;

bool LikePattern::matches(QStringView value) const { return c_->matchAny(value.begin(), value.end(), nextUtf16); }


bool LikePattern::matchesUtf8(const char* utf8, qsizetype size) const {
    const auto* p = reinterpret_cast<const uchar*>(utf8);
    return c_->matchAny(p, p + size, nextUtf8);
}

bool starsOnly(QStringView pattern) {
    return !pattern.isEmpty() && std::all_of(pattern.begin(), pattern.end(), [](QChar c) { return c == QLatin1Char('*'); });
}

bool likeMatch(const QString& pattern, const QString& value) { return LikePattern(pattern).matches(value); }

QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

namespace {

QString argText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void deletePattern(void* p) { delete static_cast<LikePattern*>(p); }

// The pattern is read once per statement: SQLite keeps it beside the bound
// value for every row the statement compares.
void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        sqlite3_set_auxdata(ctx, 0, new LikePattern(argText(argv[0])), deletePattern);
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    }
    // A BLOB is no text: a case-blind column's order puts it after every
    // text, out of any start's range, and no pattern of text finds it. Stars
    // alone stand for every value but Null, as the list's own condition has it.
    if (sqlite3_value_type(argv[1]) == SQLITE_BLOB) {
        sqlite3_result_int(ctx, starsOnly(argText(argv[0])) ? 1 : 0);
        return;
    }
    const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int bytes = sqlite3_value_bytes(argv[1]);
    const bool match = pattern ? pattern->matchesUtf8(value, bytes) : LikePattern(argText(argv[0])).matchesUtf8(value, bytes);
    sqlite3_result_int(ctx, match ? 1 : 0);
}

void sqlVal(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_double(ctx, 0.0);
        return;
    }
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    default:
        sqlite3_result_double(ctx, Val(argText(argv[0])));
    }
}

}

sqlite3* sqliteHandle(const QSqlDatabase& connection) {
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

SqliteFile::SqliteFile(sqlite3* handle) {
    sqlite3_file* file = nullptr;
    if (handle && sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods)
        file_ = file;
}

bool SqliteFile::size(long long& bytes) const {
    sqlite3_int64 size = 0;
    if (!file_ || file_->pMethods->xFileSize(file_, &size) != SQLITE_OK)
        return false;
    bytes = size;
    return true;
}

bool SqliteFile::read(void* into, int bytes, long long at) const {
    return file_ && file_->pMethods->xRead(file_, into, bytes, at) == SQLITE_OK;
}

void registerSqlFunctions(const QSqlDatabase& connection) {
    sqlite3* sqlite = sqliteHandle(connection);
    if (!sqlite)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(sqlite, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(sqlite, "val", 1, flags, nullptr, sqlVal, nullptr, nullptr);
}

}
