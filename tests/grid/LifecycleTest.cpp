/*
 * Checks how RecordGrid saves and loads its properties through a VariantMapStore, and how its
 * setters behave. The store records every key asked for (reads), every key offered (writes), the
 * write positions actually stored (storedAt) and the stored values, so the tests can check both
 * order and content. The helper saved() captures one save of a grid so that two saves can be
 * compared key by key. Other tests cover setter clamps, change signals and refused ranges with
 * their error numbers. They also cover how Redraw defers layout, scroll-bar and paint work counted
 * by repaintCounts, how run-time loading differs from a non-run-time one, and GetInfo's locale
 * lookups.
 */
#include "GridFixture.h"

#include "support/Errors.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include <functional>

using namespace grid;

namespace {

// The exact key sequence writeProperties must offer. "Enabled" appears twice, and the Enabled test
// finds the two positions with indexOf and lastIndexOf. The order differs from readOrder, for
// example in where Font and the column-swap keys fall.
const QStringList writeOrder = {
    "Font", "FontHeader", "ApplySelectionToImages", "BackColor", "BackColorBkg", "BackColorEdit", "BackColorSel",
    "ForeColor", "ForeColorEdit", "ForeColorHdr", "ForeColorSel", "BackColorEvenRows", "BackColorEvenRowsEnabled",
    "CustomColorFrom", "CustomColorTo", "GridColor", "ProgressBarColor", "AlphaBlendSelection", "BorderStyle",
    "DisplayEllipsis", "FocusRectMode", "FocusRectColor", "FocusRectStyle", "GridLines", "GridLineWidth",
    "ThemeColor", "ThemeStyle", "ShowColumnHeaders", "CenterRowImage", "ScrollBars", "MinVerticalOffset",
    "ColumnHeaderLines", "Caption", "CaptionAlignment", "Appearance", "ColumnHeaderSmall", "ScrollBarStyle",
    "TotalsLineShow", "FocusRowHighlightKeepTextForecolor", "ShowRowNumbers", "ShowRowNumbersVary",
    "AllowColumnResizing", "AllowRowResizing", "AllowWordWrap", "Checkboxes", "ColumnSwap", "ColumnDrag",
    "ColumnSort", "Editable", "AllowDelete", "AllowInsert", "EditTrigger", "EditMove", "FullRowSelect",
    "FocusRowHighlightStyle", "HideSelection", "HotHeaderTracking", "MultiSelect", "ScrollTrack", "AutoToolTips",
    "Enabled", "FreezeAtCol", "CacheIncrement", "Enabled", "MaxLineCount", "MinRowHeight", "ScaleUnits",
    "SearchColumn"};

// The sequence readProperties asks for, even from an empty store. "Font" is read twice, "Enabled"
// twice, and FontHeader comes last, after the cell font.
const QStringList readOrder = {
    "ApplySelectionToImages", "BackColor", "BackColorBkg", "BackColorEdit", "BackColorSel", "ForeColor",
    "ForeColorEdit", "ForeColorHdr", "ForeColorSel", "ShowColumnHeaders", "CenterRowImage", "ScrollBars",
    "MinVerticalOffset", "BackColorEvenRows", "BackColorEvenRowsEnabled", "GridColor", "ProgressBarColor",
    "AlphaBlendSelection", "BorderStyle", "DisplayEllipsis", "FocusRectColor", "FocusRectMode", "FocusRectStyle",
    "GridLines", "GridLineWidth", "ThemeColor", "ThemeStyle", "ColumnHeaderSmall", "CustomColorFrom",
    "CustomColorTo", "ColumnHeaderLines", "Caption", "CaptionAlignment", "Appearance", "ScrollBarStyle",
    "TotalsLineShow", "FocusRowHighlightKeepTextForecolor", "ShowRowNumbers", "ShowRowNumbersVary",
    "AllowColumnResizing", "AllowRowResizing", "AllowWordWrap", "Checkboxes", "ColumnDrag", "ColumnSwap",
    "ColumnSort", "Editable", "AllowDelete", "AllowInsert", "EditTrigger", "EditMove", "FullRowSelect",
    "FocusRowHighlightStyle", "HideSelection", "HotHeaderTracking", "MultiSelect", "ScrollTrack", "AutoToolTips",
    "Enabled", "FreezeAtCol", "CacheIncrement", "Enabled", "MaxLineCount", "ScaleUnits", "SearchColumn",
    "MinRowHeight", "Font", "Font", "FontHeader"};

// A fresh store per call, so its writes, storedAt and values reflect only this one save.
VariantMapStore saved(const RecordGrid& g) {
    VariantMapStore store;
    g.writeProperties(store);
    return store;
}

// Reading from an empty store still records every key asked for, so the read order is checked with
// nothing to load.
TEST_F(GridTest, propertiesAreReadAndWrittenInTheirOrder) {
    VariantMapStore empty;
    RecordGrid other;
    // The second argument is the run-time flag; false here, as in the cases that the Enabled test
    // names "in the designer".
    other.readProperties(empty, false);
    EXPECT_EQ(empty.reads, readOrder);
    // writes lists every key offered, but values keeps only the keys that were actually stored,
    // which is why it holds five keys while writes matches all of writeOrder.
    const VariantMapStore out = saved(other);
    EXPECT_EQ(out.writes, writeOrder);
    // An empty store gives the loading defaults: only the five keys without a
    // default are stored.
    EXPECT_EQ(out.values.keys(), (QStringList{"ColumnHeaderSmall", "FocusRowHighlightKeepTextForecolor",
                                              "ShowRowNumbers", "ShowRowNumbersVary", "TotalsLineShow"}));
}

// A round trip: set properties, save, load into a new grid and save again; any key read under
// another name or converted with loss breaks the equality of the two value maps.
TEST_F(GridTest, writeReadWriteGivesTheSameStore) {
    RecordGrid first;
    first.initProperties();
    first.setBackColor(0x00FF00);
    first.setCaption("Members");
    first.setGridLines(3);
    first.setAllowColumnSort(true);
    first.setMultiSelect(2);
    first.setFreezeAtCol(1);
    first.setScaleUnits(3);
    // A separately set header font is stored, so after loading it is a different QFont object from
    // the cell font, which the pointer comparison below checks.
    first.setFontHeader(std::make_shared<QFont>("Liberation Serif", 14));
    first.setEnabled(false);
    const VariantMapStore one = saved(first);

    RecordGrid second;
    second.readProperties(one, false);
    const VariantMapStore two = saved(second);
    EXPECT_EQ(two.values, one.values);
    EXPECT_EQ(second.Caption(), "Members");
    EXPECT_FALSE(second.Enabled());
    EXPECT_NE(second.Font(), second.FontHeader());
}

// Compares a freshly initialised grid with the fixture's loaded grid over every written key;
// value() gives an invalid QVariant for an absent key, so a key stored in only one store counts as
// differing.
TEST_F(GridTest, aLoadedGridDiffersFromANewInstanceInTwoProperties) {
    RecordGrid fresh;
    fresh.initProperties();
    const VariantMapStore created = saved(fresh);
    const VariantMapStore loaded = saved(*grid);
    QStringList differing;
    for (const QString& key : writeOrder)
        if (created.values.value(key) != loaded.values.value(key))
            differing << key;
    EXPECT_EQ(differing, (QStringList{"ShowRowNumbersVary", "AllowColumnResizing"}));
    EXPECT_TRUE(fresh.AllowColumnResizing());
    EXPECT_FALSE(grid->AllowColumnResizing());
    EXPECT_FALSE(fresh.ShowRowNumbersVary());
    EXPECT_TRUE(grid->ShowRowNumbersVary());
    // initProperties defaults that the loading path does not need to match, since neither shows up
    // in the differing list.
    EXPECT_EQ(fresh.CacheIncrement(), 10);
    EXPECT_EQ(fresh.ThemeCustomColorFrom(), 0x00404080);
}

// Loading skips the setters' rules: GridLines -2 reads back as 2, MultiSelect -1 as 1, and
// ColumnHeaderLines 0 stays 0 where the setter would raise it to 1; the strings "255" and "True"
// convert to a number and a bool.
TEST_F(GridTest, storedValuesAreTakenAsStored) {
    RecordGrid g;
    g.readProperties(VariantMapStore({{"GridLines", -2}, {"MultiSelect", -1}, {"ColumnHeaderLines", 0},
                                      {"CacheIncrement", -5}, {"BackColor", QString("255")},
                                      {"ShowRowNumbers", QString("True")}}),
                     false);
    EXPECT_EQ(g.GridLines(), 2);
    EXPECT_EQ(g.MultiSelect(), 1);
    EXPECT_EQ(g.ColumnHeaderLines(), 0);
    // A negative increment loads as the setter keeps it, so rows can be added.
    EXPECT_EQ(g.CacheIncrement(), 10);
    EXPECT_EQ(g.BackColor(), 255);
    EXPECT_TRUE(g.ShowRowNumbers());
    // Two AddItem calls giving two rows show the loaded increment still lets the row storage grow.
    g.AddItem("a");
    g.AddItem("b");
    EXPECT_EQ(g.Rows(), 2);
}

// Each bad value raises AppError, 13 for a value that will not convert and 6 for a number out of
// range, and the description names the offending key.
TEST_F(GridTest, aStoredValueOfTheWrongKindChangesNothing) {
    RecordGrid g;
    g.readProperties(VariantMapStore({{"BackColor", 255}, {"Caption", QString("Kept")}}), false);
    struct Case { const char* key; QVariant value; qint64 error; };
    const Case cases[] = {
        {"BackColor", QString("red"), 13},
        {"ShowRowNumbers", QString("maybe"), 13},
        {"Font", 12, 13},
        {"ColumnHeaderLines", 40000, 6},
        {"GridColor", 5e12, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        try {
            // The load must throw; reaching the next line means no error was raised.
            g.readProperties(VariantMapStore({{c.key, c.value}}), false);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_TRUE(e.description().contains(c.key)) << e.description().toStdString();
        }
        // The first load's values must survive every failure, whether the bad key comes before or
        // after BackColor and Caption in readOrder.
        EXPECT_EQ(g.BackColor(), 255);
        EXPECT_EQ(g.Caption(), "Kept");
    }
}

// Without a stored FontHeader the header shares the cell font object, so making the cell font bold
// also makes the header bold.
TEST_F(GridTest, theHeaderFontIsTheCellFontUnlessStored) {
    EXPECT_EQ(grid->Font(), grid->FontHeader());
    grid->Font()->setBold(true);
    EXPECT_TRUE(grid->FontHeader()->bold());

    RecordGrid g;
    // A stored FontHeader gives the header its own object, keeping its own point size of 20.
    g.readProperties(VariantMapStore({{"FontHeader", QFont("Liberation Sans", 20)}}), false);
    EXPECT_NE(g.Font(), g.FontHeader());
    EXPECT_EQ(g.FontHeader()->pointSize(), 20);
}

// "Enabled" is read and written twice: the window's state, then the stored one.
TEST_F(GridTest, enabledIsWrittenTwiceEachWithItsDefault) {
    // Positions of the two Enabled entries in writeOrder; storedAt is matched against them to tell
    // which entry was stored.
    const int first = int(writeOrder.indexOf("Enabled"));
    const int second = int(writeOrder.lastIndexOf("Enabled"));
    // setEnabled -1 makes no call, 0 disables and 1 enables; stored lists which of the two Enabled
    // positions must appear in storedAt.
    struct Case { const char* name; QVariantMap load; bool runTime; int setEnabled; QList<int> stored; };
    // Trace: a disabled load then enabling in the designer stores only the second entry, because
    // the window is enabled again while the loaded state stays false; the same calls at run time
    // store neither.
    const Case cases[] = {
        {"both enabled", {}, false, -1, {}},
        {"loaded disabled", {{"Enabled", false}}, false, -1, {first, second}},
        {"disabled in the designer", {}, false, 0, {first}},
        {"enabled in the designer after a disabled load", {{"Enabled", false}}, false, 1, {second}},
        {"enabled at run time after a disabled load", {{"Enabled", false}}, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordGrid g;
        g.readProperties(VariantMapStore(c.load), c.runTime);
        if (c.setEnabled >= 0)
            g.setEnabled(c.setEnabled == 1);
        const VariantMapStore out = saved(g);
        QList<int> enabledStores;
        for (int at : out.storedAt)
            if (at == first || at == second)
                enabledStores << at;
        EXPECT_EQ(enabledStores, c.stored);
        // Both entries write the one key Enabled, so values holds a single entry, and whichever
        // entry was stored it must be false.
        if (!c.stored.isEmpty()) {
            EXPECT_EQ(out.values.value("Enabled"), QVariant(false));
        }
    }
}

TEST_F(GridTest, settersFollowTheirRules) {
    // Counts the change notifications; the first argument of each is the store name that the
    // setter reports.
    QSignalSpy changes(grid.get(), &RecordGrid::propertyChanged);
    // 0 comes back as 1 and no change is reported, while 3 is kept and reported once.
    grid->setColumnHeaderLines(0);
    EXPECT_EQ(grid->ColumnHeaderLines(), 1);
    EXPECT_EQ(changes.count(), 0);
    grid->setColumnHeaderLines(3);
    EXPECT_EQ(grid->ColumnHeaderLines(), 3);
    EXPECT_EQ(changes.count(), 1);

    // A negative increment is replaced by 10, but 0 is accepted as given.
    grid->setCacheIncrement(-5);
    EXPECT_EQ(grid->CacheIncrement(), 10);
    grid->setCacheIncrement(0);
    EXPECT_EQ(grid->CacheIncrement(), 0);

    // Swap and drag exclude each other: enabling drag clears swap, enabling swap clears drag, and
    // turning swap off leaves drag off.
    grid->setAllowColumnSwap(true);
    grid->setAllowColumnDrag(true);
    EXPECT_FALSE(grid->AllowColumnSwap());
    grid->setAllowColumnSwap(true);
    EXPECT_FALSE(grid->AllowColumnDrag());
    grid->setAllowColumnSwap(false);
    EXPECT_FALSE(grid->AllowColumnDrag());

    // setAllowEdit moves FocusRectMode from 0 to 2 but leaves mode 1 alone.
    grid->setFocusRectMode(1);
    grid->setAllowEdit(true);
    EXPECT_EQ(grid->FocusRectMode(), 1);
    grid->setFocusRectMode(0);
    grid->setAllowEdit(true);
    EXPECT_EQ(grid->FocusRectMode(), 2);

    changes.clear();
    // Setting the current theme colour again must report nothing.
    grid->setThemeColor(grid->ThemeColor());
    EXPECT_EQ(changes.count(), 0);
    grid->setThemeColor(2);
    EXPECT_EQ(changes.count(), 1);

    // A custom header colour is kept only for the custom theme, but the host is
    // told and the grid refreshed either way.
    changes.clear();
    const auto layouts = grid->repaintCounts().layouts;
    // The value is replaced by 0xE1F9F7, yet one change is reported under the store name
    // ThemeColorFrom, not the setter's name, and one layout runs.
    grid->setThemeCustomColorFrom(0x123456);
    EXPECT_EQ(grid->ThemeCustomColorFrom(), 0xE1F9F7);
    EXPECT_EQ(changes.takeFirst().at(0).toString(), "ThemeColorFrom");
    EXPECT_EQ(grid->repaintCounts().layouts, layouts + 1);
    // Under theme 5 the to-colour keeps the given value after colors::TranslateColor maps it.
    grid->setThemeColor(5);
    grid->setThemeCustomColorTo(qint32(0x80000005));
    EXPECT_EQ(grid->ThemeCustomColorTo(), colors::TranslateColor(qint32(0x80000005)));

    // Turning ColumnHeaderSmall off after it was on reports no change.
    grid->setColumnHeaderSmall(true);
    changes.clear();
    grid->setColumnHeaderSmall(false);
    EXPECT_EQ(changes.count(), 0);
}

// Each setter reports exactly one change under a store name that can differ from its own name:
// setFocusRowHighlight reports FullRowSelect and setRowCheckBoxes reports CheckBoxes. Redraw is
// reported even though it is never written.
TEST_F(GridTest, settersSendTheirStoreNames) {
    QSignalSpy changes(grid.get(), &RecordGrid::propertyChanged);
    struct Case { std::function<void()> set; const char* name; };
    const Case cases[] = {
        {[&] { grid->setFocusRowHighlight(false); }, "FullRowSelect"},
        {[&] { grid->setFocusRectHide(true); }, "HideSelection"},
        {[&] { grid->setCellProgressBarColor(1); }, "ProgressBarColor"},
        {[&] { grid->setRowCheckBoxes(true); }, "CheckBoxes"},
        {[&] { grid->setAllowColumnHover(false); }, "HotHeaderTracking"},
        {[&] { grid->setAllowEdit(false); }, "Editable"},
        {[&] { grid->setColumnHeaders(false); }, "ShowColumnHeaders"},
        {[&] { grid->setRedraw(false); }, "Redraw"},
        {[&] { grid->setEnabled(true); }, "Enabled"},
        {[&] { grid->setFont(std::make_shared<QFont>("Liberation Sans", 11)); }, "Font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each call so that the count belongs to that setter alone.
        changes.clear();
        c.set();
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(changes.at(0).at(0).toString(), c.name);
    }
}

// Values outside the accepted range fail with 380 and overflowing numbers with 6. Each refused
// property below keeps its earlier value of 1.
TEST_F(GridTest, rangesThatTheWindowRefuses) {
    struct Case { const char* name; std::function<void()> set; qint64 error; };
    const Case cases[] = {
        {"BorderStyle 2", [&] { grid->setBorderStyle(2); }, 380},
        {"BorderStyle -1", [&] { grid->setBorderStyle(-1); }, 380},
        {"Appearance 5", [&] { grid->setAppearance(5); }, 380},
        {"ScaleUnits 0", [&] { grid->setScaleUnits(0); }, 380},
        {"ScaleUnits 8", [&] { grid->setScaleUnits(8); }, 380},
        {"ColumnHeaderLines 40000", [&] { grid->setColumnHeaderLines(40000); }, 6},
        {"FreezeAtCol at the top", [&] { grid->setFreezeAtCol(2147483647); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorNumberOf(c.set), c.error);
    }
    EXPECT_EQ(grid->BorderStyle(), 1);
    EXPECT_EQ(grid->Appearance(), 1);
    EXPECT_EQ(grid->ScaleUnits(), 1);
    // The overflow comes after the value was stored and the host told.
    EXPECT_EQ(grid->FreezeAtCol(), 2147483647);
    // BorderStyle 0 removes the frame; BorderStyle 1 with Appearance 0 gives a plain box.
    grid->setBorderStyle(0);
    EXPECT_EQ(grid->frameStyle(), int(QFrame::NoFrame));
    grid->setBorderStyle(1);
    grid->setAppearance(0);
    EXPECT_EQ(grid->frameStyle(), int(QFrame::Box | QFrame::Plain));
}

// While Redraw is off, property changes and AddItem only record pending work and no paint pass
// runs; turning Redraw on runs one layout, one scroll-bar update and one pass.
TEST_F(GridTest, redrawDoesTheRememberedWorkOnce) {
    fill({0}, {"a"});
    grid->setRedraw(false);
    const RecordGrid::RepaintCounts before = grid->repaintCounts();
    grid->setGridLines(2);
    grid->setBackColorSel(255);
    grid->setFocusRectStyle(2);
    grid->AddItem("b");
    EXPECT_EQ(grid->repaintCounts().passes, before.passes);
    grid->setRedraw(true);
    RecordGrid::RepaintCounts after = grid->repaintCounts();
    EXPECT_EQ(after.layouts - before.layouts, 1);
    EXPECT_EQ(after.scrollBarUpdates - before.scrollBarUpdates, 1);
    EXPECT_EQ(after.passes - before.passes, 1);

    // The scroll-bar request stays until Redraw is turned off; the pass does not.
    grid->setRedraw(true);
    EXPECT_EQ(grid->repaintCounts().scrollBarUpdates - after.scrollBarUpdates, 1);
    EXPECT_EQ(grid->repaintCounts().passes, after.passes);

    after = grid->repaintCounts();
    // Turning Redraw off clears the kept scroll-bar request, so off then on with nothing pending
    // does no work at all.
    grid->setRedraw(false);
    grid->setRedraw(true);
    EXPECT_EQ(grid->repaintCounts().passes, after.passes);
    EXPECT_EQ(grid->repaintCounts().scrollBarUpdates, after.scrollBarUpdates);
}

// The fixture's grid was loaded at run time, so both bars have a large change of 5 and the
// vertical page step follows it; the grid loaded with false below keeps 0.
TEST_F(GridTest, runTimeLoadingAttachesTheScrollBars) {
    EXPECT_EQ(grid->SBLargeChange(0), 5);
    EXPECT_EQ(grid->SBLargeChange(1), 5);
    EXPECT_EQ(grid->horizontalScrollBar()->minimum(), 0);
    EXPECT_EQ(grid->verticalScrollBar()->pageStep(), 5);
    EXPECT_EQ(grid->cursor().shape(), Qt::ArrowCursor);   // the hand shows only over hand cells

    // Resizing refreshes a grid loaded at run time, and does nothing to one
    // that was not.
    grid->show();
    // Redraw is switched on so that a resize is allowed to paint.
    grid->setRedraw(true);
    const int passes = grid->repaintCounts().passes;
    grid->resize(500, 300);
    EXPECT_EQ(grid->repaintCounts().passes, passes + 1);

    RecordGrid designed;
    // Loaded with the run-time flag false, so resizing must not add a pass.
    designed.readProperties(VariantMapStore(), false);
    designed.show();
    designed.setRedraw(true);
    const int designedPasses = designed.repaintCounts().passes;
    designed.resize(300, 200);
    EXPECT_EQ(designed.repaintCounts().passes, designedPasses);
    EXPECT_EQ(designed.SBLargeChange(1), 0);
}

TEST_F(GridTest, fontsReachTheEditorButNotTheTooltip) {
    // The grid keeps a hidden QLineEdit named txtEdit in its viewport, and setFont passes the new
    // font on to it.
    auto* edit = grid->viewport()->findChild<QLineEdit*>("txtEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isVisible());
    grid->setFont(std::make_shared<QFont>("Liberation Sans", 17));
    EXPECT_EQ(edit->font().pointSize(), 17);
}

// Takes an image key or a number: without an image list a key becomes 0, and with the list "book",
// added third, becomes 3.
TEST_F(GridTest, expandRowImageTakesNumbersAndKeys) {
    grid->setExpandRowImage(QString("book"));   // no image list: nothing
    EXPECT_EQ(grid->ExpandRowImage(), QVariant(qint16(0)));
    auto images = std::make_shared<ImageList>();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    images->add(pixmap, "pen");
    images->add(pixmap, "ink");
    images->add(pixmap, "book");
    grid->setImageList(images);
    grid->setExpandRowImage(QString("book"));
    EXPECT_EQ(grid->ExpandRowImage(), QVariant(qint16(3)));
    // A negative number comes back as the key of that image, so -3 gives "book".
    grid->setExpandRowImage(-3);
    EXPECT_EQ(grid->ExpandRowImage(), QVariant(QString("book")));
    grid->setExpandRowImage(70000);   // too large: kept as it was
    EXPECT_EQ(grid->ExpandRowImage(), QVariant(QString("book")));
    // A numeric string is taken as a number, giving 2 and not a key lookup.
    grid->setExpandRowImage(QString("2"));
    EXPECT_EQ(grid->ExpandRowImage(), QVariant(qint16(2)));
}

// GetInfo answers from the default QLocale, so each code is checked under English and German; the
// unknown code 123456 gives an empty string.
TEST_F(GridTest, localeInformation) {
    struct Case { qint32 info; const char* english; const char* german; };
    const Case cases[] = {
        {4097, "English", "German"},   // the language's English name
        {0x1002, "United States", "Germany"},
        {0xE, ".", ","},               // decimal separator
        {0xF, ",", "."},               // thousands separator
        {0x38, "January", "Januar"},   // first month
        {0x2A, "Monday", "Montag"},    // first day, Monday first
        {123456, "", ""},
    };
    // The current default is kept and restored so that later tests run under the usual locale.
    const QLocale before;
    for (const bool german : {false, true}) {
        QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        for (const Case& c : cases)
            EXPECT_EQ(grid->GetInfo(c.info), QString(german ? c.german : c.english)) << c.info;
    }
    QLocale::setDefault(before);
}

// The SMS panel's grid: loaded from nothing, set up, saved and loaded again.
TEST_F(GridTest, theSmsPanelsGridSavesAndReloadsUnchanged) {
    // Fixture helper that configures the grid before rows are added.
    setUpAsSmsList();
    grid->AddItem("Your book is due tomorrow.");
    grid->setRedraw(true);
    const VariantMapStore once = saved(*grid);

    RecordGrid reloaded;
    // Loaded at run time; Redraw comes back false because Redraw is not among the written keys.
    reloaded.readProperties(once, true);
    EXPECT_EQ(saved(reloaded).values, once.values);
    EXPECT_EQ(reloaded.MinRowHeight(), 260);
    EXPECT_TRUE(reloaded.ColumnHeaderSmall());
    EXPECT_EQ(reloaded.ScrollBars(), 1);
    EXPECT_FALSE(reloaded.Redraw());
}

}
