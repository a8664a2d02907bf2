// Times the grid's bulk work beside a plain baseline measured in the same run.
// Run: QT_QPA_PLATFORM=offscreen build/bench/grid_bench [rows]
#include "grid/RecordGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>

#include <cstdio>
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

// The least a table of rows must do: split each text into its cells and keep them.
double bareRows(const QStringList& texts) {
    QElapsedTimer timer;
    timer.start();
    std::vector<std::vector<QString>> rows;
    for (const QString& text : texts) {
        const QStringList cells = text.split(QChar(9));
        rows.emplace_back(cells.begin(), cells.end());
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (rows.size() != size_t(texts.size()))
        std::printf("wrong row count\n");
    return ms;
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

void line(const char* name, double ours, double bare) {
    std::printf("%s ours=%.2fms bare=%.2fms ratio=%.2f\n", name, ours, bare, bare > 0 ? ours / bare : 0.0);
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QStringList texts = makeTexts(rows);
    bareRows(texts);   // warms the allocator so that neither side pays for it alone
    line("grid-additem-nowrap", addItems(texts, false), bareRows(texts));
    line("grid-additem-wrap", addItems(texts, true), bareRows(texts));
    line("grid-repaint-middle-of-100000-rows", repaint(rows, true), tableViewRepaint(100));
    line("grid-repaint-100-rows", repaint(100, false), tableViewRepaint(100));
    const auto filtered = filter(texts);
    line("grid-filter-on-off", filtered.first, filtered.second);
    return 0;
}
