#include "GridFixture.h"

#include "grid/GridColors.h"
#include "grid/GridText.h"

#include "support/BoxResponder.h"

#include <QFontMetrics>
#include <QPainter>

using namespace grid;

namespace {

// A shown grid in a fixed font, painting, with what it draws as text recorded.
class PaintTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        font.setFamily("Liberation Sans");
        font.setPixelSize(13);
        grid->setFont(std::make_shared<QFont>(font));
        grid->setFontHeader(grid->Font());
        grid->resize(420, 260);
        grid->show();
        grid->setTextSink([this](const QString& text, const QRect&, qint32) { texts << text; });
    }
    QRgb pixel(int x, int y) const { return grid->backBuffer().pixel(x, y) & 0xFFFFFF; }
    static QRgb rgb(qint32 colorValue) { return colors::toQColor(colorValue).rgb() & 0xFFFFFF; }
    // A point inside row r, column position c.
    QPoint inside(qint32 r, qint32 c) const {
        RecordGrid::ColumnSpan span;
        grid->ColumnLeft(c, span);
        return {span.Right - 4, grid->RowTop(r) + 4};
    }

    QFont font;
    QStringList texts;
};

TEST_F(PaintTest, alternateRowsFollowThePaintedRows) {
    QStringList rows;
    for (int i = 0; i < 7; ++i)
        rows << QString("row %1").arg(i);
    fill({0, 0}, rows);
    grid->setRedraw(true);
    const QRgb odd = rgb(grid->BackColor()), even = rgb(grid->BackColorEvenRows());
    for (qint32 r = 0; r < 6; ++r)
        EXPECT_EQ(pixel(inside(r, 1).x(), inside(r, 1).y()), r % 2 == 0 ? odd : even) << r;
    // With row 1 hidden the alternation follows what is painted.
    grid->setRowVisible(1, false);
    EXPECT_EQ(pixel(inside(2, 1).x(), inside(2, 1).y()), even);
    EXPECT_EQ(pixel(inside(3, 1).x(), inside(3, 1).y()), odd);
    // A cell whose colour is the grid's own shows the band; another colour shows itself.
    grid->setCellBackColor(3, 1, grid->BackColor());
    grid->setCellBackColor(2, 1, 0x0000FF);
    EXPECT_EQ(pixel(inside(3, 1).x(), inside(3, 1).y()), odd);
    EXPECT_EQ(pixel(inside(2, 1).x(), inside(2, 1).y()), 0xFF0000u);
    // Below the rows the background colour.
    EXPECT_EQ(pixel(10, grid->viewport()->height() - 3), rgb(grid->BackColorBkg()));
}

TEST_F(PaintTest, theSelectionBandCoversTheRow) {
    fill({0, 0}, {"a\tb", "c\td", "e\tf"});
    grid->setCellBackColor(1, 1, 0x0000FF);
    grid->setRedraw(true);
    grid->setRow(1);
    const QPoint p = inside(1, 1);
    EXPECT_EQ(pixel(p.x(), p.y()), rgb(grid->BackColorSel()));

    grid->setAlphaBlendSelection(true);
    const qint32 mix = colors::BlendColors(colors::TranslateColor(grid->BackColorSel()),
                                           colors::TranslateColor(grid->BackColor()), 150);
    EXPECT_EQ(pixel(p.x(), p.y()), rgb(mix));
    grid->setCellBackColor(1, 0, 0x00FF00);
    const qint32 own = colors::BlendColors(0x00FF00, colors::TranslateColor(grid->BackColor()), 150);
    EXPECT_EQ(pixel(p.x(), p.y()), rgb(own));
    grid->setAlphaBlendSelection(false);

    // A gradient from the selection colour at the top to the back colour at the bottom.
    grid->setRowHeight(1, 40);
    grid->setFocusRectMode(0);
    grid->setFocusRowHighlightStyle(1);
    const int top = grid->RowTop(1), x = inside(1, 1).x();
    const QColor first(pixel(x, top + 2)), last(pixel(x, top + 39));
    EXPECT_LT(std::abs(first.red() - colors::toQColor(grid->BackColorSel()).red()), 12);
    EXPECT_LT(std::abs(last.red() - colors::toQColor(grid->BackColor()).red()), 12);
    savePicture(grid->backBuffer(), "paint-selection-gradient");
}

TEST_F(PaintTest, gridLinesRowNumbersAndTheProgressBar) {
    fill({4, 0}, {"\ta", "\tb"});
    grid->setShowRowNumbers(true);
    grid->setColWidth(0, 102 * 15);
    grid->setCellProgressValue(0, 0, 50);
    grid->setRedraw(true);
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(0, span);
    const int y = grid->RowTop(0) + 5;
    const QRgb bar = rgb(grid->CellProgressBarColor());
    EXPECT_EQ(pixel(span.Left + 2, y), bar);
    EXPECT_EQ(pixel(span.Left + 49, y), bar);
    EXPECT_NE(pixel(span.Left + 50, y), bar);
    // The top line of a row in the grid colour, the row-number separator in black.
    EXPECT_EQ(pixel(span.Left + 60, grid->RowTop(1)), rgb(grid->GridColor()));
    EXPECT_EQ(pixel(5, grid->RowTop(1)), 0x000000u);
    EXPECT_EQ(pixel(5, grid->RowTop(1) + 5), rgb(qint32(0x8000000F)));
}

TEST_F(PaintTest, requestRowDataTellsTheHostWhereThePassEnded) {
    RecordGrid empty;
    RecordingEvents log;
    empty.setEvents(&log);
    empty.readProperties(VariantMapStore(), true);
    EXPECT_EQ(log.take(), QStringList{"RequestRowData(-1)"});
    empty.setEvents(nullptr);

    QStringList rows;
    for (int i = 0; i < 40; ++i)
        rows << QString::number(i);
    fill({0}, rows);
    grid->setRedraw(true);
    EXPECT_EQ(events.count("RequestRowData(39)"), 0);   // the window filled first
    EXPECT_TRUE(events.log.filter("RequestRowData").isEmpty());

    events.log.clear();
    for (qint32 r = 0; r < 40; ++r)
        grid->setRowVisible(r, false);
    events.log.clear();
    grid->Refresh();
    EXPECT_EQ(events.take(), QStringList{"RequestRowData(39)"});
}

TEST_F(PaintTest, theTextsAPassDraws) {
    fill({0, 1, 3}, {"a\t10\t1", "b\t300\t0", "c\t400\t1", "d\t24.5\t0", "e\t1200\t1"});
    grid->setShowRowNumbers(true);
    grid->setRowVisible(1, false);
    grid->setRowVisible(2, false);
    grid->setTotalsLineShow(true);
    grid->setTotalsLineCaption(1, "Total");
    grid->setRedraw(true);
    EXPECT_TRUE(texts.contains("1"));
    EXPECT_TRUE(texts.contains("4"));
    EXPECT_TRUE(texts.contains("5"));
    EXPECT_FALSE(texts.contains("2"));   // hidden rows leave gaps in the numbering
    EXPECT_TRUE(texts.contains("Total 1934.5"));
    EXPECT_EQ(texts.count("1"), 1);   // the row number only: no text in a check-box cell
    EXPECT_FALSE(texts.contains("0"));
    texts.clear();
    grid->setTotalsLineColAvg(1, true);
    EXPECT_TRUE(texts.contains("Total 386.9"));
    // The row-number column is at least 19 pixels wide.
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(0, span);
    EXPECT_EQ(span.Left, 19);
}

TEST_F(PaintTest, aHugeAmountPaintsWithoutABox) {
    BoxResponder boxes;
    fill({1}, {"1e20", "12"});
    grid->setColFormat(0, "#,##0.00");
    grid->setRedraw(true);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_TRUE(texts.contains("12.00"));
    EXPECT_TRUE(texts.contains(""));
}

TEST_F(PaintTest, aPassAskedForDuringAPassComesAfterIt) {
    struct Repainter : RecordingEvents {
        RecordGrid* g = nullptr;
        int asked = 0;
        void RequestRowData(qint32 Row) override {
            RecordingEvents::RequestRowData(Row);
            if (asked++ == 0)
                g->Refresh();
        }
    } host;
    host.g = grid.get();
    fill({0}, {"a"});
    grid->setEvents(&host);
    grid->setRedraw(true);
    EXPECT_EQ(host.count("RequestRowData(0)"), 2);
}

// A pass skips what fails with the program's own error; any other fault ends
// the pass and reaches its caller, and the next pass paints as usual.
TEST_F(PaintTest, aFaultThatIsNotTheProgramsOwnEndsThePassAndIsNotSwallowed) {
    struct FailingHost : RecordingEvents {
        std::function<void()> fail;
        void RequestRowData(qint32 Row) override {
            RecordingEvents::RequestRowData(Row);
            if (fail)
                std::exchange(fail, nullptr)();
        }
    };
    fill({0}, {"a"});
    FailingHost host;
    grid->setEvents(&host);
    host.fail = [] { throw AppError(9, "Subscript out of range"); };
    EXPECT_NO_THROW(grid->setRedraw(true));
    host.fail = [] { throw std::runtime_error("unexpected fault"); };
    EXPECT_THROW(grid->Refresh(), std::runtime_error);
    host.log.clear();
    texts.clear();
    grid->Refresh();
    EXPECT_EQ(host.count("RequestRowData(0)"), 1);
    EXPECT_TRUE(texts.contains("a"));
    grid->setEvents(&events);
}

TEST_F(PaintTest, lookOfTheSmsListAndOfEveryColumnType) {
    // The SMS template list with a selected row.
    setUpAsSmsList();
    grid->AddItem("Dear member, the book you borrowed is due tomorrow. Please return it on time.");
    grid->AddItem("Thank you for returning the book.");
    grid->AddItem("Dear member,\r\nyour fine is pending.");
    grid->AddItem("Welcome to the library!");
    grid->ColForceFit();
    grid->setRedraw(true);
    grid->setRow(1);
    savePicture(grid->backBuffer(), "paint-sms-list");
    const QPoint selected = inside(1, 0);
    EXPECT_EQ(pixel(selected.x(), selected.y()), rgb(grid->BackColorSel()));

    // Every column type, an image, a picture and the totals line.
    grid->ClearAll();
    grid->setShowRowNumbers(false);
    auto images = std::make_shared<ImageList>();
    QPixmap pen(16, 16);
    pen.fill(Qt::darkGreen);
    images->add(pen, "pen");
    grid->setImageList(images);
    grid->AddColumn("Text", 1400, 4, 0);
    grid->AddColumn("Number", 1000, 6, 1);
    grid->AddColumn("Date", 1200, 4, 2);
    grid->AddColumn("Check", 700, 5, 3);
    grid->AddColumn("Progress", 1200, 4, 4);
    grid->AddColumn("Button", 900, 5, 6);
    grid->AddItem("Alpha\t12.5\t01-02-2026\t1\t\tOpen");
    grid->AddItem("Beta\t7\t03-04-2026\t0\t\tOpen");
    grid->AddItem("Gamma with a long text\t100\t05-06-2026\t1\t\tOpen");
    grid->setCellProgressValue(0, 4, 30);
    grid->setCellProgressValue(1, 4, 80);
    grid->setCellImage(1, 0, 1);
    QPixmap picture(40, 20);
    picture.fill(Qt::red);
    grid->CellPicture(std::make_shared<const QPixmap>(picture), 2, 2);
    grid->setCellFontBold(0, 0, true);
    grid->setTotalsLineShow(true);
    grid->setTotalsLineCaption(0, "Totals");
    texts.clear();
    grid->setRedraw(true);
    grid->Refresh();
    savePicture(grid->backBuffer(), "paint-column-types");

    const auto middleOf = [&](qint32 r, qint32 c) {
        RecordGrid::ColumnSpan span;
        grid->ColumnLeft(c, span);
        return QPoint((span.Left + span.Right) / 2, grid->RowTop(r) + int(grid->RowHeight(r)) / 2);
    };
    const auto leftOf = [&](qint32 c) {
        RecordGrid::ColumnSpan span;
        grid->ColumnLeft(c, span);
        return span.Left;
    };
    // The image at the left of its cell, the picture in its cell, both in their own colours.
    EXPECT_EQ(pixel(leftOf(0) + 4, middleOf(1, 0).y()), 0x008000u);
    EXPECT_EQ(pixel(leftOf(2) + 5, middleOf(2, 2).y()), 0xFF0000u);
    // Progress bars from x + 2 to x + (w - 2) * value / 100: 30 and 80 per cent.
    const qint32 w = grid->tables().column(4).WidthPx;
    const QRgb bar = rgb(grid->CellProgressBarColor());
    EXPECT_EQ(pixel(leftOf(4) + 4, middleOf(0, 4).y()), bar);
    EXPECT_NE(pixel(leftOf(4) + w / 2, middleOf(0, 4).y()), bar);
    EXPECT_EQ(pixel(leftOf(4) + w * 3 / 4, middleOf(1, 4).y()), bar);
    EXPECT_NE(pixel(leftOf(4) + w * 9 / 10, middleOf(1, 4).y()), bar);
    EXPECT_NE(pixel(leftOf(4) + 4, middleOf(2, 4).y()), bar);
    // The ticked boxes carry a dark mark in their middle, the empty one none.
    const auto darkPixels = [&](QPoint at) {
        int dark = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                dark += qGray(pixel(at.x() + dx, at.y() + dy)) < 100 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkPixels(middleOf(0, 3)), 4);
    EXPECT_EQ(darkPixels(middleOf(1, 3)), 0);
    EXPECT_GT(darkPixels(middleOf(2, 3)), 4);
    // The totals line: the caption, and the number column's total.
    EXPECT_TRUE(texts.contains("Totals"));
    EXPECT_TRUE(texts.contains("119.5"));

    // The focus rectangle across row 0 from its top edge, in the focus colour:
    // dotted, a 3-pixel pen on the edge, a one-pixel frame.
    ASSERT_TRUE(grid->FocusRowHighlight());
    const QRgb focus = rgb(grid->FocusRectColor()), band = rgb(grid->BackColorSel());
    grid->setRow(0);
    grid->setFocusRectMode(1);
    const int top = grid->RowTop(0);
    for (qint32 style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        grid->setFocusRectStyle(style);
        savePicture(grid->backBuffer(), QString("paint-focus-style-%1").arg(style));
        int onEdge = 0;
        for (int x = 10; x < 40; ++x)
            onEdge += pixel(x, top + 1) == focus ? 1 : 0;
        EXPECT_EQ(onEdge, style == 0 ? 10 : 30);
        EXPECT_EQ(pixel(20, top + 2), style == 1 ? focus : band);
    }
}

}
