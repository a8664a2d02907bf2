// Times the grid's bulk work beside a plain baseline measured in the same run,
// on a school's catalogue and members (bench/SchoolData.h): rows added (against
// a QStandardItemModel and a QTableWidget), rows of wrapping text measured
// (against QTextLayout), the page repainted (against a QTableView rendering the
// same rows), a filter on and off (against a plain loop) and the ascending sort
// of each column type (against QCollator sort keys, QString::toDouble and a
// hand-read date with std::stable_sort). The bare sides use Qt and the
// standard library only. After the timing the totals, the rows filtered out
// and the sorted orders are checked against the grid's; a difference is
// printed under its line.
// Run: QT_QPA_PLATFORM=offscreen build/bench/grid_bench [rows]
#include "BenchSupport.h"
#include "SchoolData.h"
#include "grid/RecordGrid.h"

#include <QApplication>
#include <QCollator>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

using bench::school::Copy;
using bench::school::Member;
using Totals = std::array<double, 2>;

// The catalogue as the books list shows it: a title and its cost.
QStringList catalogueRows(const std::vector<Copy>& copies) {
    QStringList texts;
    texts.reserve(qsizetype(copies.size()));
    for (const Copy& c : copies)
        texts << c.title + QChar(9) + QString::number(c.cost, 'f', 2);
    return texts;
}

void reportTotals(const Totals& ours, const Totals& bare) {
    for (int c = 0; c < 2; ++c)
        if (std::abs(ours[size_t(c)] - bare[size_t(c)]) > 1e-6 * std::max(1.0, std::abs(ours[size_t(c)])))
            std::printf("  (column %d totals differ: %.2f and %.2f)\n", c, ours[size_t(c)], bare[size_t(c)]);
}

double addItems(const QStringList& texts, Totals* totals) {
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setAllowWordWrap(false);
    grid.AddColumn(QStringLiteral("Title"), 5000, 4, 0);
    grid.AddColumn(QStringLiteral("Cost"), 1000, 4, 1);
    QElapsedTimer timer;
    timer.start();
    for (const QString& text : texts)
        grid.AddItem(text);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (grid.Rows() != texts.size())
        std::printf("wrong row count %d\n", grid.Rows());
    for (int c = 0; c < 2; ++c)
        (*totals)[size_t(c)] = grid.TotalsCol(c);
    return ms;
}

// A Qt item model taking the same rows: each text split into its cells, one
// item per cell, and every column summed as the grid's totals are (a text
// that is no number counts 0).
double standardModelRows(const QStringList& texts, Totals* totals) {
    QElapsedTimer timer;
    timer.start();
    QStandardItemModel model(0, 2);
    *totals = {0, 0};
    for (const QString& text : texts) {
        const QStringList cells = text.split(QChar(9));
        QList<QStandardItem*> items;
        for (int c = 0; c < 2; ++c) {
            const QString cell = c < cells.size() ? cells[c] : QString();
            (*totals)[size_t(c)] += cell.toDouble();
            items << new QStandardItem(cell);
        }
        model.appendRow(items);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (model.rowCount() != texts.size())
        std::printf("wrong row count\n");
    return ms;
}

// The same rows in a QTableWidget, one item per cell.
double tableWidgetRows(const QStringList& texts, Totals* totals) {
    QElapsedTimer timer;
    timer.start();
    QTableWidget table(0, 2);
    *totals = {0, 0};
    for (const QString& text : texts) {
        const QStringList cells = text.split(QChar(9));
        const int row = table.rowCount();
        table.insertRow(row);
        for (int c = 0; c < 2; ++c) {
            const QString cell = c < cells.size() ? cells[c] : QString();
            (*totals)[size_t(c)] += cell.toDouble();
            table.setItem(row, c, new QTableWidgetItem(cell));
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (table.rowCount() != texts.size())
        std::printf("wrong row count\n");
    return ms;
}

// Overdue notices to members, which wrap in a column of 5001 twips (333
// pixels): two to five lines each.
QStringList wrappingTexts(const std::vector<Copy>& copies, const std::vector<Member>& members) {
    QStringList texts;
    texts.reserve(qsizetype(copies.size()));
    for (size_t i = 0; i < copies.size(); ++i) {
        const Copy& c = copies[i];
        const Member& m = members[i % members.size()];
        QString text = QStringLiteral("Dear %1 (%2), the book \"%3\" by %4, accession %5, was due back on %6.")
                           .arg(m.name, m.groupName, c.title, c.author, c.accessionNo, c.date);
        const QString more[] = {QStringLiteral(" Please return it to the library on time."),
                                QStringLiteral(" If it is lost, its cost of Rs %1 is charged.").arg(c.cost),
                                QStringLiteral(" You may renew it once at the counter."),
                                QStringLiteral(" It was published by %1.").arg(c.publisher),
                                QStringLiteral(" Thank you for reading with us this term.")};
        for (size_t k = 0; k < i % 3; ++k)
            text += more[(i + k) % 5];
        texts << text;
    }
    return texts;
}

// AddItem of every text into a word-wrapping column: each row's height is
// measured for its text.
double wrapRows(const QStringList& texts, const QFont& font, int* heightSum) {
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setFont(std::make_shared<QFont>(font));
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setAllowWordWrap(true);
    grid.AddColumn(QStringLiteral("Message"), 5000, 4, 0, QString(), QString(), 4, true);
    QElapsedTimer timer;
    timer.start();
    for (const QString& text : texts)
        grid.AddItem(text);
    const double ms = timer.nsecsElapsed() / 1e6;
    *heightSum = 0;
    for (int r = 0; r < grid.Rows(); ++r)
        *heightSum += int(grid.RowHeight(r));
    return ms;
}

// The same rows kept with their heights measured by Qt's own text layout at
// the same width and font: the lines QTextLayout breaks the text into.
double bareWrapRows(const QStringList& texts, const QFont& font, int width, int* lineSum) {
    QElapsedTimer timer;
    timer.start();
    std::vector<std::pair<QString, int>> rows;
    rows.reserve(size_t(texts.size()));
    *lineSum = 0;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (const QString& text : texts) {
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        *lineSum += lines;
        rows.emplace_back(text, lines);
    }
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds per full repaint of the page in view, the first `rows` rows
// held; `rowHeight` is given the height of the grid's rows.
double repaint(const QStringList& texts, int rows, bool middle, int* rowHeight) {
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.show();
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setShowRowNumbers(true);
    grid.AddColumn(QStringLiteral("Title"), 5000, 4, 0);
    grid.AddColumn(QStringLiteral("Cost"), 1500, 6, 1);
    for (int i = 0; i < rows; ++i)
        grid.AddItem(texts[i]);
    grid.setRedraw(true);
    if (middle)
        grid.verticalScrollBar()->setValue(rows / 2);
    *rowHeight = grid.defaultRowHeight();
    const int passes = 50;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < passes; ++i)
        grid.Refresh();
    return timer.nsecsElapsed() / 1e6 / passes;
}

// The same rows in a plain table view with its row numbers, the same column
// widths and row height, scrolled to the same top row, rendered into an image
// of the same size.
double tableViewRepaint(const QStringList& texts, int rows, bool middle, int rowHeight) {
    QStandardItemModel model(rows, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Cost")});
    for (int i = 0; i < rows; ++i) {
        const qsizetype tab = texts[i].indexOf(QChar(9));
        model.setItem(i, 0, new QStandardItem(texts[i].left(tab)));
        auto* cost = new QStandardItem(texts[i].mid(tab + 1));
        cost->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model.setItem(i, 1, cost);
    }
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    view.setColumnWidth(0, 333);
    view.setColumnWidth(1, 100);
    view.resize(600, 400);
    view.show();
    bench::untilIdle();
    if (middle)
        view.scrollTo(model.index(rows / 2, 0), QAbstractItemView::PositionAtTop);
    QImage image(view.size(), QImage::Format_RGB32);
    const int passes = 50;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < passes; ++i)
        view.render(&image);
    return timer.nsecsElapsed() / 1e6 / passes;
}

// FilterOn then FilterOff over every row, and the same titles matched in a
// plain loop; the number of rows each hid.
struct Filtered {
    double ours = 0, bare = 0;
    int oursHidden = 0, bareHidden = 0;
};

Filtered filter(const QStringList& texts, const QString& needle) {
    Filtered out;
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.AddColumn(QStringLiteral("Title"), 5000, 4, 0);
    for (const QString& text : texts)
        grid.AddItem(text);
    grid.setRedraw(true);
    QElapsedTimer timer;
    timer.start();
    grid.FilterOn(needle, 0, 2);
    grid.FilterOff();
    out.ours = timer.nsecsElapsed() / 1e6;
    grid.FilterOn(needle, 0, 2);
    for (int r = 0; r < grid.Rows(); ++r)
        out.oursHidden += grid.RowVisible(r) ? 0 : 1;
    grid.FilterOff();

    // The bare rows hold their cells split, as the grid's do.
    QStringList titles;
    titles.reserve(texts.size());
    for (const QString& text : texts)
        titles << text.section(QChar(9), 0, 0);
    timer.restart();
    std::vector<char> visible(size_t(titles.size()), 1);
    for (qsizetype i = 0; i < titles.size(); ++i)
        visible[size_t(i)] = titles[i].toUpper().contains(needle);
    out.bareHidden = int(std::count(visible.begin(), visible.end(), 0));
    std::fill(visible.begin(), visible.end(), 1);
    out.bare = timer.nsecsElapsed() / 1e6;
    return out;
}

// The user's locale, case ignored; the C locale has no collation of its own
// (it would put capitals first), so English stands in for it.
QCollator bareCollator() {
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The cells of one sort column, from the catalogue in accession order:
// 0 titles, 1 costs, 2 bill dates (a gift has no bill, and its text is no
// date), 3 check boxes (bought copies checked), 4 one title repeated.
struct SortColumn {
    QStringList cells;
    std::vector<bool> checked;
};

SortColumn sortColumn(int kind, const std::vector<Copy>& copies) {
    SortColumn column;
    column.cells.reserve(qsizetype(copies.size()));
    for (const Copy& c : copies) {
        switch (kind) {
        case 0: column.cells << c.title; break;
        case 1: column.cells << QString::number(c.cost, 'f', 2); break;
        case 2: column.cells << (c.source == QLatin1String("Gift") ? QStringLiteral("(gift)") : c.date); break;
        case 3:
            column.cells << QString();
            column.checked.push_back(c.source == QLatin1String("Purchase"));
            break;
        default: column.cells << copies.front().title; break;
        }
    }
    return column;
}

// Titles that rise and then fall again: the first half of the catalogue's
// titles in ascending order, the second half in descending.
SortColumn zigzagColumn(const std::vector<Copy>& copies) {
    const QCollator collator = bareCollator();
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    for (const Copy& c : copies)
        keyed.emplace_back(collator.sortKey(c.title), c.title);
    const auto half = keyed.begin() + std::ptrdiff_t(keyed.size() / 2);
    std::stable_sort(keyed.begin(), half, [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::stable_sort(half, keyed.end(), [](const auto& a, const auto& b) { return b.first.compare(a.first) < 0; });
    SortColumn column;
    for (const auto& k : keyed)
        column.cells << k.second;
    return column;
}

// A row's sort cell as compared between the two sides: its text, or its check.
QString shown(const SortColumn& column, int row) {
    return column.checked.empty() ? column.cells[row] : QString::number(int(column.checked[size_t(row)]));
}

// The keys read once per row, std::stable_sort, and the rows' new order
// written out.
template <class Key, class Make, class Less>
double stableSort(int rows, Make make, Less less, std::vector<int>* order) {
    QElapsedTimer timer;
    timer.start();
    {
        // The keys are released inside the time, as the grid's are.
        std::vector<std::pair<Key, int>> keys;
        keys.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i)
            keys.emplace_back(make(i), i);
        std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
        order->resize(size_t(rows));
        for (size_t k = 0; k < keys.size(); ++k)
            (*order)[k] = keys[k].second;
    }
    return timer.nsecsElapsed() / 1e6;
}

// A dd-MM-yyyy text read by hand; any other text is no date. The same dates
// as QDate::fromString(text, "dd-MM-yyyy"), which builds a parser for every
// text and took about six times as long over the column.
QDate dashedDate(QStringView text) {
    if (text.size() != 10 || text[2] != u'-' || text[5] != u'-')
        return {};
    auto number = [&](qsizetype from, qsizetype digits) {
        int value = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int day = number(0, 2), month = number(3, 2), year = number(6, 4);
    if (day < 0 || month < 0 || year < 0)
        return {};
    return QDate(year, month, day);   // invalid for a day its month lacks
}

// One ascending sort of the column's rows from their stored order.
double bareSort(int kind, const SortColumn& column, std::vector<int>* order) {
    const QStringList& cells = column.cells;
    const int rows = int(cells.size());
    switch (kind) {
    case 0:
    case 4: {
        const QCollator collator = bareCollator();
        return stableSort<QCollatorSortKey>(
            rows, [&](int i) { return collator.sortKey(cells[i]); },
            [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; }, order);
    }
    case 1:
        return stableSort<double>(rows, [&](int i) { return cells[i].toDouble(); }, std::less<double>(), order);
    case 2:
        // A text that is no date goes before every date.
        return stableSort<qint64>(
            rows,
            [&](int i) {
                const QDate d = dashedDate(cells[i]);
                return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min();
            },
            std::less<qint64>(), order);
    default:
        // Checked first.
        return stableSort<int>(rows, [&](int i) { return column.checked[size_t(i)] ? -1 : 0; }, std::less<int>(),
                               order);
    }
}

void reportOrders(const QStringList& ours, const QStringList& bare) {
    if (ours.size() != bare.size()) {
        std::printf("  (the orders differ: %lld rows and %lld)\n", qlonglong(ours.size()), qlonglong(bare.size()));
        return;
    }
    for (qsizetype r = 0; r < ours.size(); ++r)
        if (ours[r] != bare[r]) {
            std::printf("  (the orders differ from row %lld: \"%s\" and \"%s\")\n", qlonglong(r),
                        qPrintable(ours[r]), qPrintable(bare[r]));
            return;
        }
}

// Sort ascending of the rows by a column of the kind, key reading included,
// beside the bare sort: the best of five runs each, taken in turn, every grid
// sort from the stored order.
void sortLine(const char* name, int kind, const SortColumn& column) {
    static const qint32 types[] = {grid::ColTypeText, grid::ColTypeNumber, grid::ColTypeDate, grid::ColTypeCheckBox,
                                   grid::ColTypeText};
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.AddColumn(QStringLiteral("Key"), 2000, 4, types[kind]);
    for (const QString& text : column.cells)
        grid.AddItem(text);
    for (size_t r = 0; r < column.checked.size(); ++r)
        if (column.checked[r])
            grid.setCellChecked(int(r), 0, true);
    double ours = 1e300, bare = 1e300;
    std::vector<int> order;
    for (int run = 0; run < 5; ++run) {
        grid.Sort(0, 0);
        QElapsedTimer timer;
        timer.start();
        grid.Sort(0, 2);
        ours = std::min(ours, timer.nsecsElapsed() / 1e6);
        bare = std::min(bare, bareSort(kind, column, &order));
    }
    bench::line(name, ours, bare);
    QStringList oursSorted, bareSorted;
    for (int r = 0; r < grid.Rows(); ++r)
        oursSorted << (column.checked.empty() ? grid.CellText(r, 0) : QString::number(int(grid.CellChecked(r, 0))));
    for (int i : order)
        bareSorted << shown(column, i);
    reportOrders(oursSorted, bareSorted);
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const std::vector<Copy> copies = bench::school::copies(rows);
    const QStringList texts = catalogueRows(copies);
    {
        Totals ours{}, bare{};
        standardModelRows(texts, &bare);   // warms the allocator so that neither side pays for it alone
        const double added = addItems(texts, &ours);
        bench::line("grid-additem-vs-qstandarditemmodel", added, standardModelRows(texts, &bare));
        reportTotals(ours, bare);
        bench::line("grid-additem-vs-qtablewidget", added, tableWidgetRows(texts, &bare));
        reportTotals(ours, bare);
    }
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(13);
        const QStringList wrapping = wrappingTexts(copies, bench::school::members(std::min(rows, 20000), 50));
        int heights = 0, lines = 0;
        const double ours = wrapRows(wrapping, font, &heights);
        // The grid wraps inside the cell's margins: 333 pixels less 5.
        const double bare = bareWrapRows(wrapping, font, 333 - 5, &lines);
        bench::line(QStringLiteral("grid-wrap-%1").arg(rows).toUtf8().constData(), ours, bare);
        std::printf("  (row heights %d px; Qt's layout breaks into %d lines)\n", heights, lines);
    }
    sortLine(QStringLiteral("grid-sort-zigzag-%1").arg(rows).toUtf8().constData(), 0, zigzagColumn(copies));
    {
        int rowHeight = 0;
        const double middle = repaint(texts, rows, true, &rowHeight);
        bench::line("grid-repaint-middle-of-100000-rows", middle, tableViewRepaint(texts, rows, true, rowHeight));
        const int few = std::min(rows, 100);
        const double top = repaint(texts, few, false, &rowHeight);
        bench::line("grid-repaint-100-rows", top, tableViewRepaint(texts, few, false, rowHeight));
    }
    {
        const Filtered filtered = filter(texts, QStringLiteral("TIGER"));
        bench::line("grid-filter-on-off", filtered.ours, filtered.bare);
        if (filtered.oursHidden != filtered.bareHidden)
            std::printf("  (rows hidden differ: %d and %d)\n", filtered.oursHidden, filtered.bareHidden);
    }
    static const char* sortNames[] = {"grid-sort-texts", "grid-sort-numbers", "grid-sort-dates-and-non-dates",
                                      "grid-sort-check-boxes", "grid-sort-one-repeated-text"};
    for (int kind = 0; kind < 5; ++kind)
        sortLine(sortNames[kind], kind, sortColumn(kind, copies));
    return 0;
}
