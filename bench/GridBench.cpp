// Times the grid's bulk work beside a plain baseline measured in the same run.
// Run: QT_QPA_PLATFORM=offscreen build/bench/grid_bench [rows]
#include "grid/GridConvert.h"
#include "grid/GridSort.h"
#include "grid/RecordGrid.h"

#include <QApplication>
#include <QCollator>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

QStringList makeTexts(int rows) {
    QStringList texts;
    texts.reserve(rows);
    for (int i = 0; i < rows; ++i)
        texts << QStringLiteral("Template number %1 for the members of group %2\t%3").arg(i).arg(i % 97).arg(i * 3);
    return texts;
}

double addItems(const QStringList& texts, bool wordWrap) {
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setAllowWordWrap(wordWrap);
    grid.AddColumn(QStringLiteral("Message"), 5000, 4, 0);
    grid.AddColumn(QStringLiteral("Count"), 1000, 4, 1);
    QElapsedTimer timer;
    timer.start();
    for (const QString& text : texts)
        grid.AddItem(text);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (grid.Rows() != texts.size())
        std::printf("wrong row count %d\n", grid.Rows());
    return ms;
}

// A Qt item model taking the same rows: each text split into its cells, one
// item per cell, and the numbers summed as the grid's totals are.
double standardModelRows(const QStringList& texts) {
    QElapsedTimer timer;
    timer.start();
    QStandardItemModel model(0, 2);
    double totals[2] = {0, 0};
    for (const QString& text : texts) {
        const QStringList cells = text.split(QChar(9));
        QList<QStandardItem*> items;
        for (int c = 0; c < 2; ++c) {
            const QString cell = c < cells.size() ? cells[c] : QString();
            totals[c] += grid::conv::rVal(cell);
            items << new QStandardItem(cell);
        }
        model.appendRow(items);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (model.rowCount() != texts.size() || totals[1] < 0)
        std::printf("wrong row count\n");
    return ms;
}

// The same rows in a QTableWidget, sized once, one item per cell.
double tableWidgetRows(const QStringList& texts) {
    QElapsedTimer timer;
    timer.start();
    QTableWidget table(0, 2);
    double totals[2] = {0, 0};
    for (const QString& text : texts) {
        const QStringList cells = text.split(QChar(9));
        const int row = table.rowCount();
        table.insertRow(row);
        for (int c = 0; c < 2; ++c) {
            const QString cell = c < cells.size() ? cells[c] : QString();
            totals[c] += grid::conv::rVal(cell);
            table.setItem(row, c, new QTableWidgetItem(cell));
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (table.rowCount() != texts.size() || totals[1] < 0)
        std::printf("wrong row count\n");
    return ms;
}

// Texts that wrap in a column of 5001 twips (333 pixels): two to four lines each.
QStringList wrappingTexts(int rows) {
    static const char* words[] = {"Dear", "member,", "the", "book", "you", "borrowed", "is", "due", "tomorrow.",
                                  "Please", "return", "it", "to", "the", "library", "on", "time", "and", "thank",
                                  "you", "for", "reading", "with", "us", "this", "term."};
    QRandomGenerator random(5);
    QStringList texts;
    texts.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QStringList line;
        const int count = 14 + random.bounded(20);
        for (int w = 0; w < count; ++w)
            line << words[random.bounded(26)];
        line << QString::number(i);
        texts << line.join(QChar(' '));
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
        const QStringList cells = text.split(QChar(9));
        QTextLayout layout(cells.first(), font);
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
        rows.emplace_back(cells.first(), lines);
    }
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds per full repaint of the page in view.
double repaint(int rows, bool middle) {
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.show();
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setShowRowNumbers(true);
    grid.AddColumn(QStringLiteral("Message"), 5000, 4, 0);
    grid.AddColumn(QStringLiteral("Count"), 1500, 6, 1);
    for (int i = 0; i < rows; ++i)
        grid.AddItem(QStringLiteral("Template number %1\t%2").arg(i).arg(i * 3));
    grid.setRedraw(true);
    if (middle)
        grid.verticalScrollBar()->setValue(rows / 2);
    const int passes = 50;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < passes; ++i)
        grid.Refresh();
    return timer.nsecsElapsed() / 1e6 / passes;
}

// The same page in a plain table view, rendered into an image of the same size.
double tableViewRepaint(int rows) {
    QStandardItemModel model(rows, 2);
    for (int i = 0; i < rows; ++i) {
        model.setItem(i, 0, new QStandardItem(QStringLiteral("Template number %1").arg(i)));
        model.setItem(i, 1, new QStandardItem(QString::number(i * 3)));
    }
    QTableView view;
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    QImage image(view.size(), QImage::Format_RGB32);
    const int passes = 50;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < passes; ++i)
        view.render(&image);
    return timer.nsecsElapsed() / 1e6 / passes;
}

// FilterOn then FilterOff over every row, and the same texts matched in a plain loop.
std::pair<double, double> filter(const QStringList& texts) {
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.AddColumn(QStringLiteral("Message"), 5000, 4, 0);
    for (const QString& text : texts)
        grid.AddItem(text);
    grid.setRedraw(true);
    QElapsedTimer timer;
    timer.start();
    grid.FilterOn(QStringLiteral("GROUP 7"), 0, 2);
    grid.FilterOff();
    const double ours = timer.nsecsElapsed() / 1e6;
    timer.restart();
    std::vector<char> visible(size_t(texts.size()), 1);
    const QString needle = QStringLiteral("GROUP 7");
    for (int i = 0; i < texts.size(); ++i)
        visible[size_t(i)] = texts[i].section(QChar(9), 0, 0).toUpper().contains(needle);
    std::fill(visible.begin(), visible.end(), 1);
    return {ours, timer.nsecsElapsed() / 1e6};
}

// The cells of one sort column: 0 random texts, 1 numbers, 2 dates with
// texts that are no dates among them, 3 check boxes, 4 one repeated text.
QStringList sortCells(int kind, int rows) {
    QRandomGenerator random(99 + kind);
    QStringList cells;
    cells.reserve(rows);
    static const char* words[] = {"apple", "Book", "chalk", "desk", "Eraser", "fable", "globe", "hall", "ink", "joy"};
    for (int i = 0; i < rows; ++i) {
        switch (kind) {
        case 0:
            cells << QStringLiteral("%1 %2 %3").arg(words[random.bounded(10)], words[random.bounded(10)]).arg(random.bounded(100000));
            break;
        case 1: cells << QString::number(random.bounded(2000000) / 100.0 - 5000.0); break;
        case 2:
            if (random.bounded(5) == 0)
                cells << QStringLiteral("pending");
            else
                cells << QDate(2000, 1, 1).addDays(random.bounded(9000)).toString(QStringLiteral("dd-MM-yyyy"));
            break;
        case 3: cells << QString(); break;
        default: cells << QStringLiteral("Return the book"); break;
        }
    }
    return cells;
}

// Sort ascending of 100,000 rows by a column of the kind, key reading included.
double gridSort(int kind, const QStringList& cells) {
    static const qint32 types[] = {grid::ColTypeText, grid::ColTypeNumber, grid::ColTypeDate, grid::ColTypeCheckBox,
                                   grid::ColTypeText};
    grid::RecordGrid grid;
    grid.resize(600, 400);
    grid.readProperties(grid::VariantMapStore(), true);
    grid.setRedraw(false);
    grid.AddColumn(QStringLiteral("Key"), 2000, 4, types[kind]);
    for (const QString& text : cells)
        grid.AddItem(text);
    if (kind == 3) {
        QRandomGenerator random(7);
        for (int r = 0; r < cells.size(); ++r)
            if (random.bounded(2) == 0)
                grid.setCellChecked(r, 0, true);
    }
    // The best of five, each from the stored order.
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        grid.Sort(0, 0);
        QElapsedTimer timer;
        timer.start();
        grid.Sort(0, 2);
        const double ms = timer.nsecsElapsed() / 1e6;
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Texts that rise and then fall again: the keys of the first half ascending,
// of the second descending.
QStringList zigzagCells(int rows) {
    QStringList cells;
    cells.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const int key = i < rows / 2 ? i : rows - 1 - i;
        cells << QStringLiteral("Book %1").arg(key, 6, 10, QChar('0'));
    }
    return cells;
}

// The same keys read the same way, then std::stable_sort.
template <class Key, class Make, class Less>
double stableSort(const QStringList& cells, Make make, Less less) {
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            // The keys are released inside the time, as the grid's are.
            std::vector<std::pair<Key, int>> keys;
            keys.reserve(size_t(cells.size()));
            for (int i = 0; i < cells.size(); ++i)
                keys.emplace_back(make(i), i);
            std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

double bareSort(int kind, const QStringList& cells) {
    switch (kind) {
    case 0:
    case 4: {
        const auto collator = grid::sort::TextCollator();
        return stableSort<QCollatorSortKey>(
            cells, [&](int i) { return collator->sortKey(cells[i]); },
            [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
    }
    case 1:
        return stableSort<double>(cells, [&](int i) { return grid::conv::rVal(cells[i]); },
                                  [](double a, double b) { return a < b; });
    case 2:
        return stableSort<qint64>(
            cells,
            [&](int i) {
                const QDate d = grid::sort::DateKey(cells[i]);
                return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min();
            },
            [](qint64 a, qint64 b) { return a < b; });
    default: {
        QRandomGenerator random(7);
        std::vector<bool> checked;
        for (int r = 0; r < cells.size(); ++r)
            checked.push_back(random.bounded(2) == 0);
        return stableSort<int>(cells, [&](int i) { return checked[size_t(i)] ? -1 : 0; },
                               [](int a, int b) { return a < b; });
    }
    }
}

void line(const char* name, double ours, double bare) {
    std::printf("%s ours=%.2fms bare=%.2fms ratio=%.2f\n", name, ours, bare, bare > 0 ? ours / bare : 0.0);
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QStringList texts = makeTexts(rows);
    standardModelRows(texts);   // warms the allocator so that neither side pays for it alone
    const double added = addItems(texts, false);
    line("grid-additem-vs-qstandarditemmodel", added, standardModelRows(texts));
    line("grid-additem-vs-qtablewidget", added, tableWidgetRows(texts));
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(13);
        const QStringList wrapping = wrappingTexts(rows);
        int heights = 0, lines = 0;
        const double ours = wrapRows(wrapping, font, &heights);
        // The grid wraps inside the cell's margins: 333 pixels less 5.
        const double bare = bareWrapRows(wrapping, font, 333 - 5, &lines);
        line(QStringLiteral("grid-wrap-%1").arg(rows).toUtf8().constData(), ours, bare);
        std::printf("  (row heights %d px; Qt's layout breaks into %d lines)\n", heights, lines);
    }
    {
        const QStringList zigzag = zigzagCells(rows);
        line(QStringLiteral("grid-sort-zigzag-%1").arg(rows).toUtf8().constData(), gridSort(0, zigzag), bareSort(0, zigzag));
    }
    line("grid-repaint-middle-of-100000-rows", repaint(rows, true), tableViewRepaint(100));
    line("grid-repaint-100-rows", repaint(100, false), tableViewRepaint(100));
    const auto filtered = filter(texts);
    line("grid-filter-on-off", filtered.first, filtered.second);
    static const char* sortNames[] = {"grid-sort-texts", "grid-sort-numbers", "grid-sort-dates-and-non-dates",
                                      "grid-sort-check-boxes", "grid-sort-one-repeated-text"};
    for (int kind = 0; kind < 5; ++kind) {
        const QStringList cells = sortCells(kind, rows);
        line(sortNames[kind], gridSort(kind, cells), bareSort(kind, cells));
    }
    return 0;
}
