/*
 * Checks the grid's geometry and colours: the colour helpers, theme presets and desktop styles,
 * row and header heights, check box size, wrapped row heights, row capacity, row tops and column
 * spans, force fit and auto-size. The LayoutTest fixture gives both body and header the same fixed
 * font and keeps its line height in h, so each expected size is worked out from that height.
 * TearDown clears any desktop style a case installed, then detaches the listener.
 */
#include "GridFixture.h"

#include "grid/GridColors.h"
#include "grid/GridFormat.h"
#include "grid/GridText.h"
#include "grid/GridTheme.h"

#include "support/BoxResponder.h"
#include "support/Errors.h"

#include <QFontMetrics>

using namespace grid;

namespace {

// Texts measured in a fixed font; expectations come from the same metrics.
class LayoutTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        font.setFamily("Liberation Sans");
        font.setPixelSize(13);
        grid->setFont(std::make_shared<QFont>(font));
        grid->setFontHeader(grid->Font());
        h = QFontMetrics(font).height();
        grid->show();
    }
    void TearDown() override {
        theme::setStyleForTesting({});
        GridTest::TearDown();
    }
    // The grid's viewport made exactly this tall.
    void setViewportHeight(int height) {
        // Only the outer height changes, by the gap between the wanted and the current viewport
        // height, so any frame around the viewport keeps its size.
        grid->resize(grid->width(), grid->height() + height - grid->viewport()->height());
    }

    QFont font;
    int h = 0;
};

TEST(GridColorsTest, blendOffsetAndLighten) {
    struct Case { const char* what; qint32 got; qint32 want; };
    // Worked from the cases: an offset of 25 adds 0x19 to each channel, so 0xE0 + 25 gives 0xF9,
    // and 0xF0 + 25 clips to 0xFF. Lighten by 16 turns 0x10 into 0x20, and blending at 255 returns
    // the first colour.
    const Case cases[] = {
        {"blend", colors::BlendColors(0xFCE1CB, 0xE0A57D, 128), 0xEEC3A4},
        {"blend white and black", colors::BlendColors(0xFFFFFF, 0x000000, 128), 0x808080},
        {"blend alpha 255 gives A", colors::BlendColors(0x123456, 0xABCDEF, 255), 0x123456},
        {"offset", colors::OffsetColor(0xE0A57D, 25), 0xF9BE96},
        {"offset keeps 255", colors::OffsetColor(0xFFF0F0, 25), 0xFFFFFF},
        {"offset of an unknown system colour starts from white", colors::OffsetColor(qint32(0x800000FF), -1), 0xFEFEFE},
        {"lighten black down", colors::LightenColor(0x000000, -20), 0x000000},
        {"lighten up to white", colors::LightenColor(0xF0F0F0, 40), 0xFFFFFF},
        {"lighten a system colour down", colors::LightenColor(qint32(0x8000000F), -40), 0x000000},
        {"lighten", colors::LightenColor(0x102030, 16), 0x203040},
        {"translate plain", colors::TranslateColor(0x00123456), 0x00123456},
        {"translate an unknown system index", colors::TranslateColor(qint32(0x80000040)), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST_F(LayoutTest, presetsSetTheColoursAndTheirGridColour) {
    struct Case { qint32 preset; qint32 from, to, bkg, sel, foreSel, focus, gridColor; };
    const Case cases[] = {
        {0, 0xFCE1CB, 0xE0A57D, qint32(0x8000000C), 0xC56A31, 0xFFFFFF, 0x96FFFE, 0xF9BE96},
        {1, 0xFBF4F4, 0x928282, qint32(0x8000000C), 0xBFB4B2, 0x000000, 0x433D39, 0xAB9B9B},
        {2, 0xE1F9F7, 0x69A18B, qint32(0x8000000C), 0x70A093, 0xFFFFFF, 0x96FFFE, 0x82BAA4},
        {3, 0xF2F8F8, 0x7C9F96, 0x6A7D6A, 0x778A77, 0xE1F9F7, 0x96FFFE, 0x95B8AF},
        {4, 0xA5EFFF, 0x4986A0, 0x0F4C66, 0x37748E, 0xE1EEF9, 0x96FFFE, 0x629FB9},
    };
    // Every preset leaves BackColor and ForeColor at the same two values and makes GridColor its
    // "to" colour offset by 25 per channel; for example, 0x928282 becomes 0xAB9B9B.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        grid->setThemeColor(c.preset);
        EXPECT_EQ(grid->ThemeCustomColorFrom(), c.from);
        EXPECT_EQ(grid->ThemeCustomColorTo(), c.to);
        EXPECT_EQ(grid->BackColorBkg(), c.bkg);
        EXPECT_EQ(grid->BackColor(), qint32(0x80000005));
        EXPECT_EQ(grid->ForeColor(), qint32(0x80000008));
        EXPECT_EQ(grid->BackColorSel(), c.sel);
        EXPECT_EQ(grid->ForeColorSel(), c.foreSel);
        EXPECT_EQ(grid->FocusRectColor(), c.focus);
        EXPECT_EQ(grid->GridColor(), c.gridColor);
    }
    // Highlight style 1 replaces the preset's selected fore colour with the ForeColor value.
    grid->setFocusRowHighlightStyle(1);
    EXPECT_EQ(grid->ForeColorSel(), qint32(0x80000008));
    // The custom theme keeps its own colours.
    grid->setThemeColor(5);
    grid->setGridColor(0x111111);
    // Going back to highlight style 0 under the custom theme keeps the grid colour just set.
    grid->setFocusRowHighlightStyle(0);
    EXPECT_EQ(grid->GridColor(), 0x111111);
}

TEST_F(LayoutTest, theDesktopStyleChoosesAPreset) {
    grid->setThemeColor(5);
    grid->setBackColorSel(0x010203);
    struct Case { theme::VisualStyle style; qint32 sel; QString name; };
    const Case cases[] = {
        {{false, "Metallic"}, 0x010203, "Classic"},
        {{true, "Metallic"}, 0xBFB4B2, "Metallic"},
        {{true, "HomeStead"}, 0x70A093, "HomeStead"},
        {{true, "NormalColor"}, 0xC56A31, "NormalColor"},
        {{true, "metallic"}, 0xC56A31, "metallic"},
    };
    // Each case resets to the custom theme with a marked selection colour, then lets preset 6
    // choose. A classic style keeps the marked colour. The named styles give the selection colours
    // of presets 1, 2 and 0, and a name that differs only in case falls to preset 0's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        theme::setStyleForTesting(c.style);
        grid->setThemeColor(5);
        grid->setBackColorSel(0x010203);
        grid->setThemeColor(6);
        EXPECT_EQ(grid->BackColorSel(), c.sel);
        EXPECT_EQ(grid->ThemeColorName(), c.name);
    }
}

TEST_F(LayoutTest, rowAndHeaderHeightsFollowTheFonts) {
    grid->setMinRowHeight(260);   // 17 pixels
    const auto& lm = grid->layoutMetrics();
    EXPECT_EQ(lm.HeaderTextHeight, h);
    // For example, a 15-pixel font line is raised to 17, which gives a default row height of 23.
    EXPECT_EQ(grid->defaultRowHeight(), std::max(17, h) + 2 * 2 + 2);
    EXPECT_EQ(lm.CaptionHeight, 0);
    EXPECT_EQ(lm.HeaderHeight, h * 1 + h);

    // A taller header font makes every default row that tall.
    QFont big = font;
    big.setPixelSize(30);
    grid->setFontHeader(std::make_shared<QFont>(big));
    const int bigH = QFontMetrics(big).height();
    // A header line taller than the minimum sets the default row height on its own: header line
    // plus 6.
    EXPECT_EQ(grid->defaultRowHeight(), bigH + 6);
    grid->setFontHeader(grid->Font());

    grid->setCaption("Templates");
    // The caption takes one and a half font lines, rounded to the nearest pixel.
    EXPECT_EQ(lm.CaptionHeight, qint32(std::nearbyint(h * 1.5)));
    grid->setColumnHeaderSmall(true);
    grid->Refresh();
    // A small header adds a third of a line above one text line, on top of the caption.
    EXPECT_EQ(lm.HeaderHeight, qint32(std::nearbyint(h / 3.0 + h + lm.CaptionHeight)));
    grid->setColumnHeaders(false);
    EXPECT_EQ(lm.HeaderHeight, lm.CaptionHeight);

    // A stored 0 header lines gives one text line.
    RecordGrid loaded;
    loaded.readProperties(VariantMapStore({{"ColumnHeaderLines", 0}, {"Font", font}}), false);
    EXPECT_EQ(loaded.layoutMetrics().HeaderHeight, h);
}

TEST_F(LayoutTest, checkBoxSizeFollowsThePreviousDefaultHeight) {
    QFont small = font;
    small.setPixelSize(9);
    grid->setFont(std::make_shared<QFont>(small));
    grid->setFontHeader(grid->Font());
    grid->setRowCheckBoxes(true);
    grid->setMinVerticalOffset(0);
    struct Case { qint32 minRowTwips; qint32 defaultHeight; qint32 box; };
    // In these cases, a default height of 16 gives a 12-pixel box and 17 or more gives 16; the row
    // text starts 2 pixels past the box.
    for (const Case& c : {Case{210, 16, 12}, Case{225, 17, 16}, Case{600, 42, 16}}) {
        SCOPED_TRACE(c.minRowTwips);
        grid->setMinRowHeight(c.minRowTwips);
        EXPECT_EQ(grid->layoutMetrics().CheckBoxSize, -4);   // the setter zeroed the height first
        // The box size is recomputed only after Refresh.
        grid->Refresh();
        EXPECT_EQ(grid->defaultRowHeight(), c.defaultHeight);
        EXPECT_EQ(grid->layoutMetrics().CheckBoxSize, c.box);
        EXPECT_EQ(grid->layoutMetrics().RowTextX, c.box + 2);
    }
}

TEST_F(LayoutTest, wrappedRowsTakeTheHeightOfTheirText) {
    grid->setAllowWordWrap(true);
    grid->setMinRowHeight(260);
    grid->AddColumn("Message", 3000, 4, 0, "", "", 4, true);
    // base is the default height less its 6 pixels of padding, which is the line height used for
    // wrapped rows.
    const int base = grid->defaultRowHeight() - 2 * 2 - 2;
    const qint32 fits = grid->AddItem("Short");
    EXPECT_FLOAT_EQ(grid->RowHeight(fits), grid->defaultRowHeight() - 2);

    const qint32 five = grid->AddItem("one\r\ntwo\r\nthree\r\nfour\r\nfive");
    // Each CRLF starts a line; with a 15-pixel h, five lines give 2 + 75 + 4 = 81.
    EXPECT_FLOAT_EQ(grid->RowHeight(five), 2 + 5 * h + 4);
    grid->setMaxLineCount(2);
    grid->setRowHeight(five, -1);
    // With MaxLineCount 2, a height of -1 recomputes the row capped at two lines of base each.
    EXPECT_FLOAT_EQ(grid->RowHeight(five), 2 * base + 4);

    // Long words wrap at the column's width less five pixels.
    grid->setMaxLineCount(0);
    const QString text = "the quick brown fox jumps over the lazy dog again and again";
    const qint32 wrapped = grid->AddItem(text);
    // The 3000-wide column is 200 pixels at 15 per pixel, so lines are measured at 195.
    const int lines = int(text::layoutLines(font, text, 200 - 5, text::DT_WORDBREAK).size());
    EXPECT_GT(lines, 1);
    EXPECT_FLOAT_EQ(grid->RowHeight(wrapped), std::max(2 + lines * h, base) + 4);
}

TEST_F(LayoutTest, rowCapacityRoundsHalfToEven) {
    grid->setMinRowHeight(300);   // 20 pixels: default rows of 26 with a font line under 20
    ASSERT_EQ(grid->defaultRowHeight(), 26);
    const int header = grid->layoutMetrics().HeaderHeight;
    // Rows are counted in the viewport below the header and 4 pixels. 273 / 26 = 10.5 rounds to
    // 10, and 299 / 26 = 11.5 rounds to 12.
    setViewportHeight(header + 4 + 273);   // 10.5 rows
    EXPECT_EQ(grid->VisibleRowCapacity(), 10);
    setViewportHeight(header + 4 + 299);   // 11.5 rows
    EXPECT_EQ(grid->VisibleRowCapacity(), 12);
}

TEST_F(LayoutTest, rowTopsSkipHiddenRowsAndColumnsFollowTheScrollPosition) {
    fill({0, 0, 0, 0}, {"a", "b", "c", "d"});
    const int header = grid->layoutMetrics().HeaderHeight;
    grid->setRowHeight(0, 20);
    grid->setRowHeight(1, 30);
    grid->setRowHeight(2, 40);
    grid->setRowVisible(1, false);
    EXPECT_EQ(grid->RowTop(0), header);
    // Row 1 is hidden, so row 3 starts after rows 0 and 2 only.
    EXPECT_EQ(grid->RowTop(3), header + 20 + 40);
    // With a second argument of 1, row 0 lies above it and gives -1; with 2, row 3 sits one
    // 40-pixel row below the header.
    EXPECT_EQ(grid->RowTop(0, 1), -1);
    EXPECT_EQ(grid->RowTop(3, 2), header + 40);

    for (qint32 c = 0; c < 4; ++c)
        grid->setColWidth(c, 1500);   // 100 pixels each
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(2, span);
    EXPECT_EQ(span.Left, 200);
    EXPECT_EQ(span.Right, 300);

    // Scrolled two columns to the right, then with column 0 frozen.
    grid->setScrollBarStyle(1);
    grid->setFreezeAtCol(1);
    grid->setFreezeAtCol(-1);
    // The span is preset to 7, 7 to show that a column scrolled off the left gets a Left of -1 and
    // keeps its Right untouched.
    span = {7, 7};
    grid->ColumnLeft(1, span);
    EXPECT_EQ(span.Left, -1);
    EXPECT_EQ(span.Right, 7);
    grid->ColumnLeft(2, span);
    EXPECT_EQ(span.Left, 0);
    grid->setFreezeAtCol(0);
    grid->ColumnLeft(0, span);
    EXPECT_EQ(span.Left, 0);
    grid->ColumnLeft(2, span);
    // Frozen column 0 keeps 0 to 100, so column 2 is drawn right after it.
    EXPECT_EQ(span.Left, 100);

    // Row check boxes give the first column room at its left.
    grid->setRowCheckBoxes(true);
    grid->Refresh();
    grid->ColumnLeft(0, span);
    // With check boxes, the first column starts where the row text starts.
    EXPECT_EQ(span.Left, grid->layoutMetrics().RowTextX);
}

TEST_F(LayoutTest, forceFitFillsTheVisibleWidth) {
    grid->AddColumn("Message", 5000, 4, 0);
    grid->ColForceFit();
    EXPECT_NEAR(grid->ColWidth(0), grid->VisibleWidth(), 0.01);

    grid->ClearAll();
    // A width of -1 gives a 0-wide column, which force fit leaves at 0.
    grid->AddColumn("a", -1, 4, 0);   // 0 wide
    grid->ColForceFit();
    EXPECT_FLOAT_EQ(grid->ColWidth(0), 0);

    // Other units get the same fit, in their own units.
    grid->ClearAll();
    // Under scale units 3, the two widths together equal the visible width divided by 15.
    grid->setScaleUnits(3);
    grid->AddColumn("a", 99, 4, 0);
    grid->AddColumn("b", 99, 4, 0);
    grid->ColForceFit();
    EXPECT_NEAR(grid->ColWidth(0) + grid->ColWidth(1), grid->VisibleWidth() / 15.0, 0.01);
}

TEST_F(LayoutTest, aFailedFitLeavesPaintingOn) {
    grid->AddColumn("a", 500, 4, 0);
    grid->setColWidth(0, 3e9f);   // a running total beyond 32 bits
    grid->setRedraw(true);
    EXPECT_EQ(errorNumberOf([&] { grid->ColForceFit(); }), 6);
    // A later AddItem still repaints, so the failure left painting on.
    const int passes = grid->repaintCounts().passes;
    grid->AddItem("x");
    EXPECT_GT(grid->repaintCounts().passes, passes);
}

TEST_F(LayoutTest, autoSizeMeasuresFormattedTextsInTheirFonts) {
    BoxResponder boxes;
    fill({0, 3, 1}, {"short\t1\t5", "a much longer text\t0\t1000000"});
    grid->setColFormat(2, "#,##0.00");
    grid->setCellFontBold(0, 0, true);
    const QFont before = grid->font();
    grid->ColWidthAutoSize(-1);
    // Column 1 is of type 3 and sizes to 480, which is 32 pixels at 15 per pixel.
    EXPECT_FLOAT_EQ(grid->ColWidth(1), 480);
    // Each column holds its widest text as shown, with its margins and little more.
    const auto holdsSnugly = [&](qint32 col, int widest) {
        const float pixels = grid->ColWidth(col) / 15;
        EXPECT_GE(pixels, widest + 6) << col;
        EXPECT_LE(pixels, widest + 30) << col;
    };
    QFont bold = font;
    bold.setBold(true);
    holdsSnugly(0, std::max(QFontMetrics(bold).horizontalAdvance("short"),
                            QFontMetrics(font).horizontalAdvance("a much longer text")));
    // The amount as formatted, wider than the stored "1000000".
    holdsSnugly(2, QFontMetrics(font).horizontalAdvance("10,00,000.00"));
    // Measuring the bold cell leaves the grid's own font unchanged.
    EXPECT_EQ(grid->font(), before);

    // A numeric column with the totals line is as wide as its caption and total.
    grid->setTotalsLineShow(true);
    grid->setTotalsLineCaption(2, "Sum ");
    grid->ColWidthAutoSize(2);
    // The total is 5 + 1000000 = 1000005, formatted and shown after the caption.
    holdsSnugly(2, QFontMetrics(font).horizontalAdvance("Sum 10,00,005.00"));

    // An amount beyond the amount type measures as empty, with no box.
    grid->setCellText(0, 2, "1e20");
    grid->ColWidthAutoSize(2);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(FormatCellText("1e20", "#,##0.00"), "");
    // An unknown column raises error 9.
    EXPECT_EQ(errorNumberOf([&] { grid->ColWidthAutoSize(7); }), 9);
}

TEST(GridTextTest, fitTextWithEllipsis) {
    QFont f("Liberation Sans");
    f.setPixelSize(13);
    const QFontMetrics fm(f);
    const int justShort = fm.horizontalAdvance("Hello wonder") - 1;
    // With one pixel less than "Hello wonder" and a single line, the cut ends mid-word with an
    // ellipsis.
    EXPECT_EQ(text::FitTextWithEllipsis(f, "Hello wonderful world", justShort, 1), "Hello wo...");
    EXPECT_EQ(text::FitTextWithEllipsis(f, "", 50, -1), "");
    EXPECT_EQ(text::FitTextWithEllipsis(f, "Unbreakablelongword", 10, -1), "Unbreakablelongword");
    // With a limit of -1 the text breaks at spaces into CRLF-joined lines, while a word with no
    // spaces stays whole even in 10 pixels.
    EXPECT_EQ(text::FitTextWithEllipsis(f, "ab cd", 1, -1), "ab\r\ncd");
    // With one line and no room, only the ellipsis is left.
    EXPECT_EQ(text::FitTextWithEllipsis(f, "a b", 1, 1), "...");
}

}
