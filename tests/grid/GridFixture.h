#pragma once

#include "RecordingEvents.h"

#include "grid/GridColors.h"
#include "grid/GridConvert.h"
#include "grid/RecordGrid.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The SMS panel's setup sequence as the panel runs it: redraw off, one
// word-wrapping message column, no rows yet.
inline void setUpAsSmsList(grid::RecordGrid& g) {
    g.setRedraw(false);
    g.Clear();
    g.ClearAll();
    g.setMinRowHeight(260);
    g.setShowRowNumbers(true);
    g.setShowRowNumbersVary(true);
    g.setAllowWordWrap(true);
    g.AddColumn("Message", 5000, 4, 0);
    g.setColumnHeaderLines(0);
    g.setColumnHeaderSmall(true);
    g.setScrollBars(1);
}

// A grid with a recording listener, the separators of an English locale, and
// the grid's text colours and font set as a loaded grid has them.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid::conv::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        grid = std::make_unique<grid::RecordGrid>();
        grid->resize(400, 300);
        grid->readProperties(storedProperties(), true);
        grid->setEvents(&events);
    }
    void TearDown() override { grid->setEvents(nullptr); }

    // The stored properties the grid is loaded from at run time.
    virtual grid::VariantMapStore storedProperties() const { return {}; }

    // Columns of the given types, then rows of tab-separated texts.
    void fill(const std::vector<qint32>& types, const QStringList& rows) {
        for (qint32 type : types)
            grid->AddColumn(QString("c%1").arg(grid->Cols()), 1000, 4, type);
        for (const QString& row : rows)
            grid->AddItem(row);
        events.log.clear();
    }

    // The display order as stored rows, and the texts of column 0 as shown.
    QList<qint32> rowIndex() const {
        const auto& t = grid->tables();
        return QList<qint32>(t.RowIndex.begin(), t.RowIndex.begin() + (t.RowCount + 1));
    }
    QStringList shownTexts(qint32 col = 0) const {
        QStringList out;
        for (qint32 r = 0; r < grid->Rows(); ++r)
            out << grid->tables().cellAt(r, col).Text;
        return out;
    }

    // A font every machine of ours has, at a pixel size, so that positions
    // measured by the tests do not depend on the machine.
    static QFont fixedFont() {
        QFont font("Liberation Sans");
        font.setPixelSize(13);
        return font;
    }
    void useFixedFont() {
        grid->setFont(std::make_shared<QFont>(fixedFont()));
        grid->setFontHeader(grid->Font());
    }

    void setUpAsSmsList() { ::setUpAsSmsList(*grid); }

    // The display order of the columns.
    QList<qint32> columnOrder() const {
        const auto& o = grid->tables().ColumnOrder;
        return QList<qint32>(o.begin(), o.end());
    }

    // The middle of a cell, in the grid's window.
    QPoint cellPoint(qint32 row, qint32 pos) const {
        grid::RecordGrid::ColumnSpan span;
        grid->ColumnLeft(pos, span);
        return {(span.Left + span.Right) / 2, grid->RowTop(row) + int(grid->RowHeight(row)) / 2};
    }
    // The middle of a display position's header.
    QPoint headerPoint(qint32 pos) const {
        return {cellPoint(0, pos).x(), grid->layoutMetrics().HeaderHeight / 2};
    }

    // Mouse moves, presses and releases go to the grid's window as the
    // platform delivers them; a move carries the buttons held.
    void move(const QPoint& at, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton, held, mods);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    void press(const QPoint& at, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(grid->viewport(), Qt::LeftButton, mods, at);
    }
    void release(const QPoint& at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, mods, at);
    }
    // Press at one point, move there and on through the others holding the
    // left button, release at the last.
    void drag(const QList<QPoint>& path, Qt::KeyboardModifiers mods = {}) {
        press(path.front(), mods);
        for (const QPoint& at : path)
            move(at, Qt::LeftButton, mods);
        release(path.back(), mods);
    }

    RecordingEvents events;
    std::unique_ptr<grid::RecordGrid> grid;
};

// A grid on the screen in the fixed font, 300 by 200 pixels, taking real keys.
class ShownGridTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        useFixedFont();
        grid->resize(300, 200);
        grid->show();
    }
    // n rows of a text column ("row i") and a number column (i), painted.
    void rows(int n) {
        QStringList texts;
        for (int i = 0; i < n; ++i)
            texts << QString("row %1\t%2").arg(i).arg(i);
        fill({0, 1}, texts);
        grid->setRedraw(true);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(grid.get(), k, mods); }
};
