#include "GridFixture.h"

#include "grid/GridError.h"
#include "grid/GridSort.h"

#include <QCollator>
#include <QLineEdit>
#include <QRandomGenerator>

#include <cmath>

using namespace grid;

namespace {

// A host whose CustomSort orders texts as numbers, smaller first unless
// Ascending (the state that the other routines sort descending) is set.
class NumberOrderEvents : public RecordingEvents {
public:
    void CustomSort(bool& Ascending, qint32& Col, QString& Value1, QString& Value2, bool& Swap) override {
        ++comparisons;
        Q_UNUSED(Col)
        const double a = conv::rVal(Value1), b = conv::rVal(Value2);
        Swap = Ascending ? a > b : a < b;
    }
    int comparisons = 0;
};

// The row order written down plainly: an insertion sort that moves a row up
// past another only when it goes before it (so equal keys keep their order),
// with keys read again for every comparison. What the fast sort must equal.
class PlainSort {
public:
    PlainSort(GridTables& t, RecordGridEvents* events) : t_(t), events_(events), collator_(sort::TextCollator()) {}

    void range(qint32 lo, qint32 hi, qint32 c, qint32 d) {
        for (qint32 i = lo + 1; i <= hi; ++i)
            for (qint32 j = i; j > lo && goesBefore(j, j - 1, c, d); --j)
                std::swap(t_.RowIndex[size_t(j)], t_.RowIndex[size_t(j - 1)]);
    }

    void secondary(qint32 c1, qint32 c2, qint32 d2) {
        qint32 first = 0;
        for (qint32 r = 1; r <= t_.RowCount + 1; ++r) {
            if (r <= t_.RowCount && t_.cellAt(r, c1).Text == t_.cellAt(first, c1).Text)
                continue;
            if (r - 1 > first)
                range(first, r - 1, c2, d2);
            first = r;
        }
    }

private:
    bool goesBefore(qint32 j, qint32 p, qint32 c, qint32 d) {
        const QString& a = t_.cellAt(j, c).Text;
        const QString& b = t_.cellAt(p, c).Text;
        switch (t_.column(c).ColType) {
        case ColTypeNumber: return d == 1 ? conv::rVal(a) > conv::rVal(b) : conv::rVal(a) < conv::rVal(b);
        case ColTypeCheckBox: {
            const int ka = HasFlag(t_.cellAt(j, c).Flags, CellFlagChecked) ? -1 : 0;
            const int kb = HasFlag(t_.cellAt(p, c).Flags, CellFlagChecked) ? -1 : 0;
            return d == 1 ? ka > kb : ka < kb;
        }
        case ColTypeDate: {
            const QDate da = sort::DateKey(a), db = sort::DateKey(b);
            // Texts that are no dates are equal among themselves.
            if (d == 1)
                return (da.isValid() && !db.isValid()) || (da.isValid() && db.isValid() && da > db);
            return (!da.isValid() && db.isValid()) || (da.isValid() && db.isValid() && da < db);
        }
        case ColTypeCustomSort: {
            bool ascending = d == 1, swap = false;
            qint32 col = c;
            QString v1 = a, v2 = b;
            events_->CustomSort(ascending, col, v1, v2, swap);
            return swap;
        }
        default: {
            const int r = collator_->compare(a, b);
            return d == 1 ? r > 0 : r < 0;
        }
        }
    }

    GridTables& t_;
    RecordGridEvents* events_;
    std::unique_ptr<QCollator> collator_;
};

class SortTest : public GridTest {
protected:
    void checkRows(const QList<qint32>& checked) {
        for (qint32 r : checked)
            grid->setCellChecked(r, 0, true);
        events.log.clear();
    }
};

TEST_F(SortTest, ordersEachKindOfColumnBothWays) {
    struct Case {
        const char* name;
        qint32 type;
        QStringList texts;
        QList<qint32> checked;
        QList<qint32> ascending, descending;
    };
    const Case cases[] = {
        // Equal keys (case is ignored) keep the order they had: the stored order here.
        {"texts ignore case", ColTypeText, {"pear", "Apple", "fig", "apple", "Fig"}, {}, {1, 3, 2, 4, 0}, {0, 2, 4, 1, 3}},
        {"buttons sort as texts", ColTypeButton, {"pear", "Apple", "fig", "apple", "Fig"}, {}, {1, 3, 2, 4, 0}, {0, 2, 4, 1, 3}},
        {"check boxes: checked first", ColTypeCheckBox, {"", "", "", "", ""}, {1, 3, 4}, {1, 3, 4, 0, 2}, {0, 2, 1, 3, 4}},
        {"numbers by their value", ColTypeNumber, {"10", "9", "1.5", "-2", "abc"}, {}, {3, 4, 2, 1, 0}, {0, 1, 2, 4, 3}},
        {"a text that is no date", ColTypeDate, {"05-03-2024", "soon", "2023-12-31"}, {}, {1, 2, 0}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->ClearAll();
        fill({c.type}, c.texts);
        checkRows(c.checked);
        grid->Sort(0, 2);
        EXPECT_EQ(rowIndex(), c.ascending);
        grid->Sort(0, 0);
        EXPECT_EQ(rowIndex(), (QList<qint32>{0, 1, 2, 3, 4}.mid(0, c.texts.size())));
        grid->Sort(0, 1);
        EXPECT_EQ(rowIndex(), c.descending);
        EXPECT_EQ(events.count("SortComplete"), 3);
    }
}

TEST_F(SortTest, threeCallsCycleAscendingDescendingAndStoredOrder) {
    fill({0, 0}, {"b", "c", "a"});
    struct Step { qint32 state; QList<qint32> order; qint32 column; };
    const Step steps[] = {{2, {2, 0, 1}, 1}, {1, {1, 0, 2}, 1}, {0, {0, 1, 2}, -1}, {2, {2, 0, 1}, 1}};
    for (const Step& s : steps) {
        grid->Sort(0);
        EXPECT_EQ(grid->ColSortState(0), s.state);
        EXPECT_EQ(rowIndex(), s.order);
        EXPECT_EQ(grid->sortColumn1(), s.column == -1 ? -1 : 0);
        EXPECT_EQ(grid->sortColumn2(), -1);
        // After a restore a sort with the column omitted has nothing to sort by.
        if (s.column == -1) {
            EXPECT_THROW(grid->Sort(), AppError);
        }
    }
    EXPECT_EQ(events.count("SortComplete"), 4);
}

TEST_F(SortTest, omittedColumnKeepsSortingTheSameColumnAfterItMoved) {
    fill({0, 1}, {"b\t1", "c\t3", "a\t2"});
    grid->Sort(1);   // ascending by the numbers
    EXPECT_EQ(rowIndex(), (QList<qint32>{0, 2, 1}));
    // Column 1 moves to display position 0; the next Sort still means column 1.
    auto& order = const_cast<GridTables&>(grid->tables()).ColumnOrder;
    std::swap(order[0], order[1]);
    grid->Sort();
    EXPECT_EQ(grid->sortColumn1(), 1);
    EXPECT_EQ(grid->ColSortState(1), 1);
    EXPECT_EQ(grid->ColSortState(0), 0);
    EXPECT_EQ(rowIndex(), (QList<qint32>{1, 2, 0}));
}

TEST_F(SortTest, secondaryColumnOrdersRunsOfEqualPrimaryTexts) {
    fill({0, 1}, {"b\t3", "a\t1", "b\t1", "a\t2", "b\t2"});
    grid->Sort(0, 2, 1);
    EXPECT_EQ(grid->ColSortState(1), 2);
    EXPECT_EQ(grid->sortColumn2(), 1);
    EXPECT_EQ(rowIndex(), (QList<qint32>{1, 3, 2, 4, 0}));
    // The secondary takes the primary's state when given none.
    grid->Sort(0, 1, 1);
    EXPECT_EQ(grid->ColSortState(1), 1);
    EXPECT_EQ(rowIndex(), (QList<qint32>{0, 4, 2, 3, 1}));
    grid->show();
    grid->setRedraw(true);
    grid->Refresh();
    savePicture(grid->backBuffer(), "sorted-by-two-columns");
    // The same column twice is one column.
    grid->Sort(1, 2, 1);
    EXPECT_EQ(grid->sortColumn1(), 1);
    EXPECT_EQ(grid->sortColumn2(), -1);

    // A secondary given alone becomes the primary.
    grid->ClearAll();
    fill({0, 1}, {"b\t1", "a\t2"});
    grid->Sort(-1, 2, 1);
    EXPECT_EQ(grid->sortColumn1(), 1);
    EXPECT_EQ(grid->sortColumn2(), -1);
    EXPECT_EQ(rowIndex(), (QList<qint32>{0, 1}));
}

TEST_F(SortTest, currentRowFollowsItsRow) {
    fill({0, 0}, {"c", "a", "b"});
    grid->RowColSet(0, 1);
    ASSERT_EQ(grid->Row(), 0);
    ASSERT_EQ(grid->Col(), 1);
    grid->Sort(0, 2);
    EXPECT_EQ(grid->Row(), 2);   // "c" went last
    EXPECT_EQ(grid->Col(), -1);
    EXPECT_TRUE(grid->RowSelected(2));
    EXPECT_FALSE(grid->RowSelected(0));
    EXPECT_EQ(events.log.last(), "SortComplete");

    // Without a current row, the row showing stored row 0 becomes current.
    grid->ClearAll();
    fill({0}, {"c", "a", "b"});
    ASSERT_EQ(grid->Row(), -1);
    grid->Sort(0, 2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(SortTest, emptyGridAndBadColumns) {
    grid->AddColumn("only");
    events.log.clear();
    grid->Sort(0);
    EXPECT_TRUE(events.log.isEmpty());
    EXPECT_EQ(grid->ColSortState(0), 0);

    grid->AddItem("a");
    events.log.clear();
    try {
        grid->Sort(5);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), gerr::OutOfRange);
    }
    EXPECT_EQ(grid->sortColumn1(), 5);   // kept as stored before the failure
    try {
        grid->Sort(0, 70000);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), gerr::Overflow);
    }
    EXPECT_EQ(grid->ColSortState(0), 70000);
    EXPECT_FALSE(events.log.contains("SortComplete"));
}

TEST_F(SortTest, refusedCommitOfAnOpenEditSortsNothing) {
    fill({0, 0}, {"b\tx", "a\ty"});
    grid->ForceCellEdit(0, 1);
    ASSERT_TRUE(grid->EditPending());
    grid->findChild<QLineEdit*>("txtEdit")->setText("changed");
    events.cancelAfterEdit = true;
    events.log.clear();
    grid->Sort(0);
    EXPECT_TRUE(grid->EditPending());
    EXPECT_EQ(rowIndex(), (QList<qint32>{0, 1}));
    EXPECT_EQ(grid->ColSortState(0), 0);
    EXPECT_EQ(grid->sortColumn1(), -1);
    EXPECT_FALSE(events.log.contains("SortComplete"));

    // Accepted, the commit lands first and the sort follows.
    events.cancelAfterEdit = false;
    grid->Sort(0);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_EQ(rowIndex(), (QList<qint32>{1, 0}));
    EXPECT_EQ(grid->CellText(1, 1), "changed");
    EXPECT_TRUE(events.log.contains("SortComplete"));
}

TEST_F(SortTest, customSortAsksTheHostForEveryComparison) {
    NumberOrderEvents host;
    grid->setEvents(&host);
    fill({ColTypeCustomSort}, {"3", "10", "2", "7"});
    grid->Sort(0, 2);
    EXPECT_EQ(shownTexts(), (QStringList{"2", "3", "7", "10"}));
    EXPECT_GT(host.comparisons, 0);
    grid->Sort(0, 1);
    EXPECT_EQ(shownTexts(), (QStringList{"10", "7", "3", "2"}));
    grid->setEvents(&events);
}

// Columns full of repeated keys of every kind, sorted by Sort and by the plain
// version, primary alone and with a secondary, in both directions.
TEST_F(SortTest, equalsThePlainStableSortOnColumnsFullOfDuplicates) {
    NumberOrderEvents host;
    grid->setEvents(&host);
    const QStringList texts = {"a", "A", "b", "B", "\u00e4", "c", " c", "", "apple", "Apple"};
    const QStringList numbers = {"1", "1.0", "2", "-3", "x", "", "2e1", "&H10"};
    const QStringList dates = {"01-02-2024", "1-2-2024", "2024-02-01", "15-03-2023", "not", "", "31-02-2024", "a-b-c"};
    const qint32 types[] = {ColTypeText, ColTypeNumber, ColTypeDate, ColTypeCheckBox, ColTypeCustomSort, ColTypeProgressBar};
    for (qint32 type : types)
        grid->AddColumn(QString("c%1").arg(type), 1000, 4, type);
    QRandomGenerator random(4711);
    const qint32 rows = 400;
    for (qint32 r = 0; r < rows; ++r) {
        const QString text = texts[random.bounded(int(texts.size()))];
        QStringList cells = {text, numbers[random.bounded(int(numbers.size()))],
                             dates[random.bounded(int(dates.size()))], "",
                             QString::number(random.bounded(5)), QString::number(random.bounded(3))};
        grid->AddItem(cells.join('\t'));
        if (random.bounded(3) == 0)
            grid->setCellChecked(r, 3, true);
    }
    for (qint32 col = 0; col < 6; ++col) {
        for (qint32 state : {2, 1}) {
            for (qint32 second : {-1, (col + 1) % 6}) {
                SCOPED_TRACE(QString("column %1 state %2 secondary %3").arg(col).arg(state).arg(second).toStdString());
                GridTables plain = grid->tables();
                PlainSort reference(plain, &host);
                reference.range(0, plain.RowCount, col, state);
                if (second >= 0)
                    reference.secondary(col, second, state);
                grid->Sort(col, state, second);
                EXPECT_EQ(rowIndex(), QList<qint32>(plain.RowIndex.begin(), plain.RowIndex.begin() + rows));
                grid->Sort(col, 0);   // back to the stored order for the next case
                EXPECT_EQ(rowIndex().first(), 0);
            }
        }
    }
    grid->setEvents(&events);
}

TEST_F(SortTest, hundredThousandEqualKeysSortWithoutDeepRecursion) {
    struct Case { const char* name; qint32 type; QString text; };
    const Case cases[] = {
        {"equal texts", ColTypeText, "same"},
        {"texts that are no dates", ColTypeDate, "someday"},
        {"equal dates", ColTypeDate, "01-01-2020"},
        {"equal numbers", ColTypeNumber, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->ClearAll();
        grid->setRedraw(false);
        grid->AddColumn("k", 1000, 4, c.type);
        for (qint32 r = 0; r < 100000; ++r)
            grid->AddItem(c.text);
        for (qint32 state : {2, 1}) {
            grid->Sort(0, state);
            // Every stored row is shown exactly once.
            QList<qint32> order = rowIndex();
            std::sort(order.begin(), order.end());
            ASSERT_EQ(order.size(), 100000);
            EXPECT_EQ(order.first(), 0);
            EXPECT_EQ(order.last(), 99999);
            EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
        }
    }
    // The shortcut passes give the plain order exactly (checked on a size the
    // plain recursion can take).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->ClearAll();
        grid->AddColumn("k", 1000, 4, c.type);
        for (qint32 r = 0; r < 600; ++r)
            grid->AddItem(c.text);
        for (qint32 state : {2, 1}) {
            GridTables plain = grid->tables();
            PlainSort(plain, &events).range(0, plain.RowCount, 0, state);
            grid->Sort(0, state);
            EXPECT_EQ(rowIndex(), QList<qint32>(plain.RowIndex.begin(), plain.RowIndex.begin() + 600));
            grid->Sort(0, 0);
        }
    }
}

// Rising then falling keys, the input on which a middle-pivot quicksort needs a
// pass per row: sorted, each key's rows in the order they had.
TEST_F(SortTest, risingThenFallingKeysSortCompletelyAndStably) {
    grid->setRedraw(false);
    grid->AddColumn("n", 1000, 4, ColTypeNumber);
    grid->AddColumn("t", 1000, 4, ColTypeText);
    const qint32 half = 20000;
    for (qint32 i = 0; i < 2 * half; ++i) {
        const qint32 key = i < half ? i : 2 * half - 1 - i;
        grid->AddItem(QString("%1\tk%2").arg(key).arg(key, 6, 10, QChar('0')));
    }
    for (qint32 col : {0, 1}) {
        SCOPED_TRACE(col);
        grid->Sort(col, 2);
        const QList<qint32> order = rowIndex();
        ASSERT_EQ(order.size(), 2 * half);
        for (qint32 k = 0; k < half; ++k) {
            // Key k was added at stored rows k (rising) and 2 * half - 1 - k (falling).
            ASSERT_EQ(order[2 * k], k);
            ASSERT_EQ(order[2 * k + 1], 2 * half - 1 - k);
        }
        grid->Sort(col, 1);
        EXPECT_EQ(rowIndex().first(), half - 1);
        EXPECT_EQ(rowIndex()[1], half);
        EXPECT_EQ(rowIndex().last(), 2 * half - 1);
        grid->Sort(col, 0);
    }
}

}
