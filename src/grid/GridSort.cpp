// The row order. The quicksort's sequence of exchanges fixes where equal keys
// end up, so it is kept exactly; what makes it fast is that every key is read
// once per row before the sort (a collation key, a number, a date), that a
// pass whose outcome is known without comparing is applied directly (a pivot
// that nothing can go before, a part of texts that are not dates), and that
// the recursion goes into the smaller part and loops over the larger, so its
// depth stays logarithmic even when every key is the same.
#include "grid/GridSort.h"

#include "core/Dates.h"
#include "grid/GridConvert.h"

#include "platform/system/AppError.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace grid::sort {

void SwapLong(qint32& a, qint32& b) { std::swap(a, b); }

qint32 Middle(qint32 lo, qint32 hi) {
    const qint64 sum = qint64(lo) + qint64(hi);
    qint64 m = sum / 2;
    if (sum % 2 != 0 && m % 2 != 0)
        ++m;
    return qint32(m);
}

QDate DateKey(const QString& text) {
    QDate date;
    try {
        date = core::ParseDateText(text);
    } catch (const AppError&) {
        date = QDate();   // a part that is no number: not a date
    }
    if (!date.isValid())
        date = QDate::fromString(text.trimmed(), Qt::ISODate);
    return date;
}

std::unique_ptr<QCollator> TextCollator() {
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    auto collator = std::make_unique<QCollator>(locale);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

namespace {

template <class Key>
struct Entry {
    Key key;
    qint32 row;
};

// The display rows lo..hi as entries with their keys, read once per row.
template <class Key, class MakeKey>
std::vector<Entry<Key>> readKeys(const GridTables& t, qint32 lo, qint32 hi, qint32 col, MakeKey make) {
    std::vector<Entry<Key>> out;
    out.reserve(size_t(hi - lo + 1));
    for (qint32 p = lo; p <= hi; ++p)
        out.push_back({make(t.cellAt(p, col)), t.RowIndex[size_t(p)]});
    return out;
}

template <class Key>
void writeBack(GridTables& t, qint32 lo, const std::vector<Entry<Key>>& entries) {
    for (size_t k = 0; k < entries.size(); ++k)
        t.RowIndex[size_t(lo) + k] = entries[k].row;
}

// The quicksort for keys with a total order: a row goes before the pivot when
// its key is smaller (larger when descending). Each part carries a bound, a
// key that no row of the part goes before; a pivot equal to it has nothing
// going before it, and its pass is one exchange.
template <class Key, class Compare>
class OrderedSort {
public:
    OrderedSort(std::vector<Entry<Key>>& entries, qint32 base, bool descending, Compare compare)
        : e_(entries), base_(base), descending_(descending), compare_(compare) {}

    void run(qint32 lo, qint32 hi) {
        if (hi <= lo)
            return;
        qint32 extreme = lo;
        for (qint32 p = lo + 1; p <= hi; ++p)
            if (before(at(p).key, at(extreme).key))
                extreme = p;
        part(lo, hi, at(extreme).key);
    }

private:
    Entry<Key>& at(qint32 p) { return e_[size_t(p - base_)]; }
    bool before(const Key& a, const Key& b) const {
        const int c = compare_(a, b);
        return descending_ ? c > 0 : c < 0;
    }

    void part(qint32 lo, qint32 hi, Key bound) {
        while (hi > lo) {
            std::swap(at(lo), at(Middle(lo, hi)));
            if (!before(bound, at(lo).key)) {
                ++lo;   // the pivot stays first; the rest is the next part
                continue;
            }
            qint32 last = lo;
            const Key& pivot = at(lo).key;
            for (qint32 j = lo + 1; j <= hi; ++j) {
                if (before(at(j).key, pivot)) {
                    ++last;
                    std::swap(at(last), at(j));
                }
            }
            std::swap(at(lo), at(last));
            Key pivotKey = at(last).key;
            if (last - lo < hi - last) {
                part(lo, last - 1, bound);
                lo = last + 1;
                bound = std::move(pivotKey);
            } else {
                part(last + 1, hi, std::move(pivotKey));
                hi = last - 1;
            }
        }
    }

    std::vector<Entry<Key>>& e_;
    qint32 base_;
    bool descending_;
    Compare compare_;
};

template <class Key, class Compare>
void orderedSort(std::vector<Entry<Key>>& entries, qint32 lo, qint32 hi, bool descending, Compare compare) {
    OrderedSort<Key, Compare>(entries, lo, descending, compare).run(lo, hi);
}

struct DateValue {
    bool date = false;
    qint64 day = 0;
};

// Dates: ascending, a text that is not a date goes before any pivot, and a date
// before a larger date; descending, a date goes before a pivot that is no date
// or a smaller date. Each part knows whether it holds only texts that are not
// dates, only dates, and a bound on its dates (the smallest ascending, the
// largest descending).
class DateSort {
public:
    struct Part {
        bool onlyNonDates = false;
        bool onlyDates = false;
        bool hasBound = false;
        qint64 bound = 0;
    };

    DateSort(std::vector<Entry<DateValue>>& entries, qint32 base, bool descending)
        : e_(entries), base_(base), descending_(descending) {}

    void run(qint32 lo, qint32 hi) {
        Part whole;
        bool anyDate = false, anyOther = false;
        for (qint32 p = lo; p <= hi; ++p) {
            const DateValue& k = at(p).key;
            if (!k.date) {
                anyOther = true;
                continue;
            }
            if (!anyDate || (descending_ ? k.day > whole.bound : k.day < whole.bound))
                whole.bound = k.day;
            anyDate = true;
        }
        whole.onlyNonDates = !anyDate;
        whole.onlyDates = !anyOther;
        whole.hasBound = anyDate;
        part(lo, hi, whole);
    }

private:
    Entry<DateValue>& at(qint32 p) { return e_[size_t(p - base_)]; }
    bool before(const DateValue& j, const DateValue& p) const {
        if (!descending_)
            return !j.date || (p.date && j.day < p.day);
        return j.date && (!p.date || j.day > p.day);
    }

    void part(qint32 lo, qint32 hi, Part s) {
        while (hi > lo) {
            std::swap(at(lo), at(Middle(lo, hi)));
            const DateValue pivot = at(lo).key;
            if (s.onlyNonDates) {
                if (!descending_) {
                    // Every row goes before the pivot, which lands last.
                    std::swap(at(lo), at(hi));
                    --hi;
                } else {
                    ++lo;   // none does
                }
                continue;
            }
            if (pivot.date && s.hasBound && pivot.day == s.bound && (descending_ || s.onlyDates)) {
                ++lo;
                continue;
            }
            qint32 last = lo;
            for (qint32 j = lo + 1; j <= hi; ++j) {
                if (before(at(j).key, pivot)) {
                    ++last;
                    std::swap(at(last), at(j));
                }
            }
            std::swap(at(lo), at(last));
            Part left, right;
            if (!descending_) {
                if (!pivot.date) {
                    left = {true, false, false, 0};
                    right = {false, true, s.hasBound, s.bound};
                } else {
                    left = {false, s.onlyDates, s.hasBound, s.bound};
                    right = {false, true, true, pivot.day};
                }
            } else {
                if (!pivot.date) {
                    left = {false, true, s.hasBound, s.bound};
                    right = {true, false, false, 0};
                } else {
                    left = {false, true, s.hasBound, s.bound};
                    right = {false, s.onlyDates, true, pivot.day};
                }
            }
            if (last - lo < hi - last) {
                part(lo, last - 1, left);
                lo = last + 1;
                s = right;
            } else {
                part(last + 1, hi, right);
                hi = last - 1;
                s = left;
            }
        }
    }

    std::vector<Entry<DateValue>>& e_;
    qint32 base_;
    bool descending_;
};

}  // namespace

RowSorter::RowSorter(GridTables& t, CustomCompare custom) : t_(t), custom_(std::move(custom)) {}

RowSorter::~RowSorter() = default;

void RowSorter::SortRange(qint32 lo, qint32 hi, qint32 col, qint16 direction) {
    const bool descending = direction == 1;
    switch (t_.column(col).ColType) {
    case ColTypeCheckBox: sortChecked(lo, hi, col, descending); break;
    case ColTypeDate: sortDate(lo, hi, col, descending); break;
    case ColTypeNumber: sortNumber(lo, hi, col, descending); break;
    case ColTypeCustomSort: sortCustom(lo, hi, col, direction); break;
    default: sortText(lo, hi, col, descending); break;
    }
}

void RowSorter::SortSecondary(qint32 col1, qint32 col2, qint16 direction2) {
    if (col2 < 0)
        return;
    qint32 first = 0;
    while (first <= t_.RowCount) {
        const QString& text = t_.cellAt(first, col1).Text;
        qint32 last = first;
        while (last < t_.RowCount && t_.cellAt(last + 1, col1).Text == text)
            ++last;
        if (last > first)
            SortRange(first, last, col2, direction2);
        first = last + 1;
    }
}

// Collation keys are compared through two indirections each; the quicksort
// runs on their ranks instead (equal keys, equal ranks), which a single sort of
// the keys gives.
void RowSorter::sortText(qint32 lo, qint32 hi, qint32 col, bool descending) {
    if (hi <= lo)
        return;
    if (!collator_)
        collator_ = TextCollator();
    const size_t n = size_t(hi - lo + 1);
    std::vector<std::pair<QCollatorSortKey, qint32>> byKey;
    byKey.reserve(n);
    for (qint32 p = lo; p <= hi; ++p)
        byKey.emplace_back(collator_->sortKey(t_.cellAt(p, col).Text), p - lo);
    std::stable_sort(byKey.begin(), byKey.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::vector<Entry<qint32>> entries(n);
    qint32 rank = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k > 0 && byKey[k - 1].first.compare(byKey[k].first) != 0)
            ++rank;
        const size_t at = size_t(byKey[k].second);
        entries[at] = {rank, t_.RowIndex[size_t(lo) + at]};
    }
    orderedSort(entries, lo, hi, descending, [](qint32 a, qint32 b) { return a < b ? -1 : (b < a ? 1 : 0); });
    writeBack(t_, lo, entries);
}

void RowSorter::sortNumber(qint32 lo, qint32 hi, qint32 col, bool descending) {
    if (hi <= lo)
        return;
    auto entries = readKeys<double>(t_, lo, hi, col, [](const CellRecord& c) { return conv::rVal(c.Text); });
    orderedSort(entries, lo, hi, descending, [](double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); });
    writeBack(t_, lo, entries);
}

void RowSorter::sortChecked(qint32 lo, qint32 hi, qint32 col, bool descending) {
    if (hi <= lo)
        return;
    // A checked cell is -1, so ascending puts the checked cells first.
    auto entries = readKeys<qint16>(t_, lo, hi, col, [](const CellRecord& c) {
        return qint16(HasFlag(c.Flags, CellFlagChecked) ? -1 : 0);
    });
    orderedSort(entries, lo, hi, descending, [](qint16 a, qint16 b) { return int(a) - int(b); });
    writeBack(t_, lo, entries);
}

void RowSorter::sortDate(qint32 lo, qint32 hi, qint32 col, bool descending) {
    if (hi <= lo)
        return;
    auto entries = readKeys<DateValue>(t_, lo, hi, col, [](const CellRecord& c) {
        const QDate d = DateKey(c.Text);
        return d.isValid() ? DateValue{true, d.toJulianDay()} : DateValue{};
    });
    DateSort(entries, lo, descending).run(lo, hi);
    writeBack(t_, lo, entries);
}

// The container decides each comparison, so nothing is read ahead and no pass
// is skipped: one event per comparison, on the cells' current texts.
void RowSorter::sortCustom(qint32 lo, qint32 hi, qint32 col, qint16 direction) {
    const bool ascending = direction == 1;
    while (hi > lo) {
        SwapLong(t_.RowIndex[size_t(lo)], t_.RowIndex[size_t(Middle(lo, hi))]);
        qint32 last = lo;
        for (qint32 j = lo + 1; j <= hi; ++j) {
            bool goesBefore = false;
            if (custom_)
                goesBefore = custom_(ascending, col, t_.cellAt(j, col).Text, t_.cellAt(lo, col).Text);
            if (goesBefore) {
                ++last;
                SwapLong(t_.RowIndex[size_t(last)], t_.RowIndex[size_t(j)]);
            }
        }
        SwapLong(t_.RowIndex[size_t(lo)], t_.RowIndex[size_t(last)]);
        if (last - lo < hi - last) {
            sortCustom(lo, last - 1, col, direction);
            lo = last + 1;
        } else {
            sortCustom(last + 1, hi, col, direction);
            hi = last - 1;
        }
    }
}

}
