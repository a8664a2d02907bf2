// The row order: every key is read once per row before the sort (a collation
// key, a number, a date), then a stable sort orders the rows in n log n on any
// input, rows with equal keys keeping the order they had.
#include "grid/GridSort.h"

#include "grid/GridConvert.h"
#include "platform/values/Dates.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace grid::sort {

QDate DateKey(const QString& text) {
    // A typed date first (a part that is no number makes it none), then stored ISO text.
    const QDate typed = values::readTypedDate(text).date;
    return typed.isValid() ? typed : values::dateFromIso(text);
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

// Sorts entries by a key with a strict weak order, ascending or descending,
// rows with equal keys keeping the order they had.
template <class Key, class Less>
void sortEntries(std::vector<Entry<Key>>& entries, bool descending, Less less) {
    if (descending)
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry<Key>& a, const Entry<Key>& b) { return less(b.key, a.key); });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry<Key>& a, const Entry<Key>& b) { return less(a.key, b.key); });
}

// A merge sort that stays inside its arrays whatever the comparison answers,
// for orders decided by the host, which need not be consistent.
template <class Before>
void mergeSort(std::vector<qint32>& items, std::vector<qint32>& buffer, size_t lo, size_t hi, Before& before) {
    if (hi - lo < 2)
        return;
    const size_t mid = lo + (hi - lo) / 2;
    mergeSort(items, buffer, lo, mid, before);
    mergeSort(items, buffer, mid, hi, before);
    size_t a = lo, b = mid, out = lo;
    while (a < mid && b < hi) {
        // The right one goes first only when it goes before the left one.
        if (before(items[b], items[a]))
            buffer[out++] = items[b++];
        else
            buffer[out++] = items[a++];
    }
    while (a < mid)
        buffer[out++] = items[a++];
    while (b < hi)
        buffer[out++] = items[b++];
    std::copy(buffer.begin() + std::ptrdiff_t(lo), buffer.begin() + std::ptrdiff_t(hi), items.begin() + std::ptrdiff_t(lo));
}

struct DateValue {
    bool date = false;
    qint64 day = 0;
};

// Sorts display rows lo..hi by a key read once from each row's cell in col.
template <class Key, class MakeKey, class Less>
void sortByKey(GridTables& t, qint32 lo, qint32 hi, qint32 col, bool descending, MakeKey make, Less less) {
    if (hi <= lo)
        return;
    auto entries = readKeys<Key>(t, lo, hi, col, make);
    sortEntries(entries, descending, less);
    writeBack(t, lo, entries);
}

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

// Collation keys are sorted once; descending takes the runs of equal keys
// from the last to the first, each run in its own order.
void RowSorter::sortText(qint32 lo, qint32 hi, qint32 col, bool descending) {
    if (hi <= lo)
        return;
    if (!collator_)
        collator_ = TextCollator();
    const size_t n = size_t(hi - lo + 1);
    std::vector<std::pair<QCollatorSortKey, qint32>> byKey;
    byKey.reserve(n);
    for (qint32 p = lo; p <= hi; ++p)
        byKey.emplace_back(collator_->sortKey(t_.cellAt(p, col).Text), t_.RowIndex[size_t(p)]);
    std::stable_sort(byKey.begin(), byKey.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    size_t out = size_t(lo);
    if (!descending) {
        for (const auto& entry : byKey)
            t_.RowIndex[out++] = entry.second;
        return;
    }
    size_t end = n;
    while (end > 0) {
        size_t begin = end - 1;
        while (begin > 0 && byKey[begin - 1].first.compare(byKey[end - 1].first) == 0)
            --begin;
        for (size_t k = begin; k < end; ++k)
            t_.RowIndex[out++] = byKey[k].second;
        end = begin;
    }
}

void RowSorter::sortNumber(qint32 lo, qint32 hi, qint32 col, bool descending) {
    sortByKey<double>(t_, lo, hi, col, descending, [](const CellRecord& c) { return conv::rVal(c.Text); },
                      [](double a, double b) { return a < b; });
}

void RowSorter::sortChecked(qint32 lo, qint32 hi, qint32 col, bool descending) {
    // A checked cell is -1, so ascending puts the checked cells first.
    sortByKey<qint16>(
        t_, lo, hi, col, descending, [](const CellRecord& c) { return qint16(HasFlag(c.Flags, CellFlagChecked) ? -1 : 0); },
        [](qint16 a, qint16 b) { return a < b; });
}

void RowSorter::sortDate(qint32 lo, qint32 hi, qint32 col, bool descending) {
    // Texts that are no dates are equal among themselves: they come before
    // every date ascending and after every date descending.
    sortByKey<DateValue>(
        t_, lo, hi, col, descending,
        [](const CellRecord& c) {
            const QDate d = DateKey(c.Text);
            return d.isValid() ? DateValue{true, d.toJulianDay()} : DateValue{};
        },
        [](const DateValue& a, const DateValue& b) { return a.date ? (b.date && a.day < b.day) : b.date; });
}

// The container decides each comparison, on the cells' current texts: one
// event per comparison, nothing read ahead.
void RowSorter::sortCustom(qint32 lo, qint32 hi, qint32 col, qint16 direction) {
    if (hi <= lo)
        return;
    const bool ascending = direction == 1;
    std::vector<qint32> rows(t_.RowIndex.begin() + lo, t_.RowIndex.begin() + hi + 1);
    std::vector<qint32> buffer(rows.size());
    auto before = [&](qint32 a, qint32 b) {
        if (!custom_)
            return false;
        return custom_(ascending, col, t_.RowTable[size_t(a)].Cells[size_t(col)].Text,
                       t_.RowTable[size_t(b)].Cells[size_t(col)].Text);
    };
    mergeSort(rows, buffer, 0, rows.size(), before);
    std::copy(rows.begin(), rows.end(), t_.RowIndex.begin() + lo);
}

}
