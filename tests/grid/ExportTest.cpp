/*
 * Tests the grid's CSV export. ExportGrid writes the rows to a file named from its argument plus
 * .csv in a desktop folder, then asks whether to open it. The fixture points the desktop at a
 * fresh temporary folder that does not exist yet, routes file opening to recordOpen and answers
 * every message box through BoxResponder. Each test can then check the exact bytes written, the
 * boxes shown and the files opened. The failure cases bend the file system or the process's file
 * size limit to reach the error boxes.
 */
#include "GridFixture.h"

#include "grid/GridCsv.h"
#include "platform/system/Desktop.h"
#include "platform/system/UserSettings.h"
#include "support/BoxResponder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// The open hook is a plain function, so its record and result live at namespace scope; SetUp
// resets both for every test.
QStringList openedFiles;
bool openSucceeds = true;
bool recordOpen(const QString& path) {
    openedFiles << path;
    return openSucceeds;
}

// A grid, a desktop folder of its own (not made yet) and every box answered.
class ExportTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        ASSERT_TRUE(home.isValid());
        desktop = home.path() + "/Desktop";
        sys::setDesktopFolderForTesting(desktop);
        openedFiles.clear();
        openSucceeds = true;
        // The hook must be in place before any export, so that a Yes answer never opens a real
        // file.
        sys::setOpenFileHookForTesting(&recordOpen);
    }
    void TearDown() override {
        // Both test hooks are cleared so later tests go back to the real desktop and opener.
        sys::setDesktopFolderForTesting({});
        sys::setOpenFileHookForTesting(nullptr);
        GridTest::TearDown();
    }

    // Exports and answers the closing question with No.
    void exportNo(const QString& name, bool visibleCols = true, bool visibleRows = false, bool boolAsText = true) {
        // No is queued before exporting, since the closing question is shown inside ExportGrid.
        boxes.answer(ui::No);
        grid->ExportGrid(name, visibleCols, visibleRows, boolAsText);
    }
    QByteArray fileBytes(const QString& name) const {
        QFile file(desktop + "/" + name);
        // A missing file reads as "<missing>", so a comparison fails with a visible value instead
        // of matching an empty expectation.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList desktopEntries() const {
        // Hidden entries are listed too, so a leftover temporary file would show up.
        return QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Two columns, Name (text) and Qty (number), with the rows (pen, 3) and (ink, 5).
    void stock() {
        grid->AddColumn("Name", 1000, 4, 0);
        grid->AddColumn("Qty", 800, 4, 1);
        grid->AddItem("pen\t3");
        grid->AddItem("ink\t5");
    }

    QTemporaryDir home;
    QString desktop;
    BoxResponder boxes;
};

TEST_F(ExportTest, writesTheExampleFileByteForByteOnADesktopItMakes) {
    stock();
    grid->setTotalsLineShow(true);
    grid->setTotalsLineCaption(1, "Total");
    ASSERT_FALSE(QFileInfo::exists(desktop));

    exportNo("Stock");

    // Each line ends with a comma and CRLF; the totals line has no CRLF after it, an empty Name
    // field, and its caption followed by 3 + 5 = 8 under Qty.
    EXPECT_EQ(fileBytes("Stock.csv"), QByteArray("Name,Qty,\r\npen,3,\r\nink,5,\r\n,Total 8,"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.last().text, "File Stock.csv was saved to your desktop.\r\nDo you want to open it?");
    EXPECT_EQ(boxes.last().style, ui::YesNo | ui::Question);
    EXPECT_EQ(boxes.last().title, "Tomevale");
    EXPECT_TRUE(openedFiles.isEmpty());
    // Only the CSV file is on the desktop, which the export made.
    EXPECT_EQ(desktopEntries(), QStringList{"Stock.csv"});
}

TEST_F(ExportTest, yesOpensTheFileAndAFailedOpenIsReported) {
    stock();
    boxes.answer(ui::Yes);
    grid->ExportGrid("Stock");
    // Yes hands the file's full path to the open hook, and a successful open shows no further box.
    EXPECT_EQ(openedFiles, QStringList{desktop + "/Stock.csv"});
    EXPECT_EQ(boxes.boxes.size(), 1);

    // A failed open adds a second box; the file has no totals line, as totals are not shown in
    // this test.
    openSucceeds = false;
    boxes.clear();
    boxes.answer(ui::Yes);
    grid->ExportGrid("Stock");
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.last().text, "Unable to open target file.");
    EXPECT_EQ(boxes.last().style, ui::OKOnly | ui::Information);
    EXPECT_EQ(fileBytes("Stock.csv"), QByteArray("Name,Qty,\r\npen,3,\r\nink,5,\r\n"));
}

TEST_F(ExportTest, quotesWhatWouldSplitAFieldOrARecord) {
    struct Case {
        QString text;
        grid::csv::Commas commas;
        QString field;
    };
    using grid::csv::Commas;
    // ToSpaces turns commas into spaces while Keep quotes the field; quotes are doubled and the
    // field quoted; line breaks quote the field, and in "two\r\nlines, too" the comma becomes a
    // space beside the existing one. Non-ASCII and empty text pass unchanged.
    const Case cases[] = {
        {"plain", Commas::ToSpaces, "plain"},
        {"a,b", Commas::ToSpaces, "a b"},
        {"a,b", Commas::Keep, "\"a,b\""},
        {"say \"hi\"", Commas::ToSpaces, "\"say \"\"hi\"\"\""},
        {"two\nlines", Commas::ToSpaces, "\"two\nlines\""},
        {"two\r\nlines, too", Commas::ToSpaces, "\"two\r\nlines  too\""},
        {"\"", Commas::Keep, "\"\"\"\""},
        {"", Commas::Keep, ""},
        {"naïve café", Commas::ToSpaces, "naïve café"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid::csv::field(c.text, c.commas), c.field) << c.text.toStdString();
}

TEST_F(ExportTest, captionHeadingsCellsAndTotalsAreQuotedInTheFile) {
    grid->AddColumn("Name, first", 1000, 4, 0);
    grid->AddColumn("Qty", 800, 4, 1);
    grid->AddItem("say \"hi\"\t2");
    grid->AddItem("two\nlines, here\t1.5");
    grid->AddItem("Zoë\t3");
    grid->setCaption("Stock, March");
    grid->setTotalsLineShow(true);
    grid->setTotalsLineCaption(0, "Sum, all");
    grid->setTotalsLineCaption(1, "Avg");
    // The average of 2, 1.5 and 3 is 6.5 / 3, written as 2.16666666666667.
    grid->setTotalsLineColAvg(1, true);

    exportNo("Quoted");

    // The caption and totals captions keep their commas inside quotes, while the heading and the
    // cell text have theirs turned into spaces.
    EXPECT_EQ(QString::fromUtf8(fileBytes("Quoted.csv")),
              "\"Stock, March\"\r\n"
              "Name  first,Qty,\r\n"
              "\"say \"\"hi\"\"\",2,\r\n"
              "\"two\nlines  here\",1.5,\r\n"
              "Zoë,3,\r\n"
              "\"Sum, all\",Avg 2.16666666666667,");
    // UTF-8 without a byte order mark.
    EXPECT_FALSE(fileBytes("Quoted.csv").startsWith("\xEF\xBB\xBF"));
}

TEST_F(ExportTest, hiddenRowsAndColumnsFollowTheFlags) {
    grid->AddColumn("A", 800, 4, 0);
    grid->AddColumn("B", 800, 4, 0);
    grid->AddColumn("C", 800, 4, 0);
    grid->AddItem("a1\tb1\tc1");
    grid->AddItem("a2\tb2\tc2");
    grid->AddItem("a3\tb3\tc3");
    grid->setRowVisible(1, false);
    grid->setColVisible(1, false);

    struct Case {
        bool visibleCols, visibleRows;
        QByteArray file;
    };
    // visibleCols true leaves the hidden column B out; visibleRows true writes the hidden row as
    // an empty line, false writes it in full.
    const Case cases[] = {
        {true, false, "A,C,\r\na1,c1,\r\na2,c2,\r\na3,c3,\r\n"},
        {true, true, "A,C,\r\na1,c1,\r\n\r\na3,c3,\r\n"},
        {false, false, "A,B,C,\r\na1,b1,c1,\r\na2,b2,c2,\r\na3,b3,c3,\r\n"},
        {false, true, "A,B,C,\r\na1,b1,c1,\r\n\r\na3,b3,c3,\r\n"},
    };
    for (const Case& c : cases) {
        exportNo("Hidden", c.visibleCols, c.visibleRows);
        EXPECT_EQ(fileBytes("Hidden.csv"), c.file) << c.visibleCols << c.visibleRows;
    }
}

TEST_F(ExportTest, checkBoxCellsAsTextOrAsNumbersFromTheirTextElseTheirMark) {
    grid->AddColumn("Done", 500, 4, 0);
    const QStringList texts = {"True", "false", "0", "2", "", "", "maybe"};
    const bool marks[] = {true, false, false, true, true, false, true};
    for (qint32 r = 0; r < texts.size(); ++r) {
        grid->AddItem(texts[r]);
        // The mark set apart from the text, as a host that changes the column's type after filling it gets.
        grid->setCellChecked(r, 0, marks[r]);
    }
    // The type is set after filling, so the separately set marks can disagree with the texts.
    grid->setColType(0, 3);

    struct Case {
        bool visibleCols, boolAsText;
        QByteArray rows;
    };
    // With visibleCols and not boolAsText, "True" or "2" gives -1, "false" or "0" gives 0, and
    // empty text or "maybe" falls back to the mark. With visibleCols false the texts are written
    // as they are.
    const Case cases[] = {
        {true, true, "True,\r\nfalse,\r\n0,\r\n2,\r\n,\r\n,\r\nmaybe,\r\n"},
        {true, false, "-1,\r\n0,\r\n0,\r\n-1,\r\n-1,\r\n0,\r\n-1,\r\n"},
        {false, false, "True,\r\nfalse,\r\n0,\r\n2,\r\n,\r\n,\r\nmaybe,\r\n"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        exportNo("Checks", c.visibleCols, false, c.boolAsText);
        EXPECT_EQ(fileBytes("Checks.csv"), "Done,\r\n" + c.rows) << c.visibleCols << c.boolAsText;
        // Each export shows exactly one box, the closing question.
        EXPECT_EQ(boxes.boxes.size(), 1);
    }
}

TEST_F(ExportTest, anEmptyGridTouchesNoFile) {
    stock();
    exportNo("Stock");
    const QByteArray earlier = fileBytes("Stock.csv");
    grid->Clear();
    boxes.clear();

    // With no rows the export stops at a box, before the earlier file is touched.
    grid->ExportGrid("Stock");

    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.last().text, "No grid rows to export.");
    EXPECT_EQ(boxes.last().style, ui::OKOnly | ui::Information);
    EXPECT_EQ(fileBytes("Stock.csv"), earlier);
    EXPECT_EQ(desktopEntries(), QStringList{"Stock.csv"});
}

TEST_F(ExportTest, aFolderWhereTheFileGoesFailsWithTheErrorBoxAndWritesNothing) {
    stock();
    // A folder with the target's name makes the write fail with error 75 and a critical box titled
    // after the method, and no open is attempted.
    ASSERT_TRUE(QDir().mkpath(desktop + "/Stock.csv"));

    grid->ExportGrid("Stock");

    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Error#75\r\nPath/File access error")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().style, ui::OKOnly | ui::Critical);
    EXPECT_EQ(boxes.last().title, "RecordGrid.Export");
    EXPECT_TRUE(QFileInfo(desktop + "/Stock.csv").isDir());
    EXPECT_EQ(desktopEntries(), QStringList{"Stock.csv"});
    EXPECT_TRUE(openedFiles.isEmpty());
}

TEST_F(ExportTest, aNameThatIsNotAPlainFileNameIsRefused) {
    stock();
    // A path separator, a drive prefix or a tab gives error 52 before the desktop folder is made,
    // and nothing lands in the home folder either.
    for (const char* name : {"../Stock", "sub/Stock", "C:\\Stock", "a\tb"}) {
        boxes.clear();
        grid->ExportGrid(name);
        ASSERT_EQ(boxes.boxes.size(), 1) << name;
        EXPECT_EQ(boxes.last().text, "Error#52\r\nBad file name or number");
        EXPECT_EQ(boxes.last().title, "RecordGrid.Export");
    }
    EXPECT_TRUE(desktopEntries().isEmpty());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ExportTest, aWriteThatFailsHalfwayKeepsTheEarlierExportWhole) {
    stock();
    exportNo("Stock");
    const QByteArray earlier = fileBytes("Stock.csv");
    // 3000 extra rows push the file well past the 4096-byte limit set below.
    for (int i = 0; i < 3000; ++i)
        grid->AddItem(QString("item %1\t%1").arg(i));
    boxes.clear();

    // Files of this process may grow to 4 KiB only: the write fails part-way,
    // for every user root included.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so an over-limit write fails with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    grid->ExportGrid("Stock");
    // The limit and handler are restored right after the export, so the checks and later tests
    // write freely.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Error#75\r\n")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().title, "RecordGrid.Export");
    // The earlier file stays whole and nothing is left beside it.
    EXPECT_EQ(fileBytes("Stock.csv"), earlier);
    EXPECT_EQ(desktopEntries(), QStringList{"Stock.csv"});
}

TEST_F(ExportTest, noDesktopFolderSaysUnknownErrorAndWritesNothing) {
    stock();
    // A file where the desktop folder should be: it can be neither found nor made.
    QFile blocker(desktop);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    grid->ExportGrid("Stock");

    ASSERT_EQ(boxes.boxes.size(), 1);
    // A plain OKOnly box with the application title reports the failure.
    EXPECT_EQ(boxes.last().text, "Unknown error");
    EXPECT_EQ(boxes.last().style, ui::OKOnly);
    EXPECT_EQ(boxes.last().title, "Tomevale");
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Desktop"});
    // The blocker file is still empty, so nothing was written into it.
    EXPECT_EQ(QFileInfo(desktop).size(), 0);
}

TEST_F(ExportTest, linesFollowTheShownOrderOfRowsAndColumns) {
    stock();
    grid->AddItem("cap\t4");
    sys::setUserSettingsFolderForTesting(home.path());
    // The saved order under "Stock" puts Qty first; ColOrderLoad reads it while the settings
    // folder points at the temporary home.
    sys::setUserSetting("Stock", "Count", "1");
    sys::setUserSetting("Stock", "0", "1");
    sys::setUserSetting("Stock", "1", "0");
    grid->ColOrderLoad("Stock");
    sys::setUserSettingsFolderForTesting({});
    // Sorting on Qty puts the largest first, as the expected lines show.
    grid->Sort(1, 1);

    exportNo("Sorted");
    // Columns follow the shown order, Qty then Name, and rows follow the sorted order.
    EXPECT_EQ(fileBytes("Sorted.csv"), QByteArray("Qty,Name,\r\n5,ink,\r\n4,cap,\r\n3,pen,\r\n"));
}

TEST_F(ExportTest, exportingAgainReplacesTheFile) {
    stock();
    exportNo("Stock");
    grid->setCellText(0, 0, "pencil");
    grid->RemoveRow(1);
    exportNo("Stock");
    // The second export replaces the whole file, so the removed row and the old text are gone.
    EXPECT_EQ(fileBytes("Stock.csv"), QByteArray("Name,Qty,\r\npencil,3,\r\n"));
    EXPECT_EQ(desktopEntries(), QStringList{"Stock.csv"});
}

}
