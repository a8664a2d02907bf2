// A register of many pages printed from its screen into the real viewer: the
// first page shows before the rest is laid out, the count follows, and
// printing or saving waits for every page (and its Cancel leaves nothing).
#include "ListFixture.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "printing/frmCRViewer.h"
#include "support/PdfText.h"
#include "support/Pictures.h"
#include "support/WorkWatch.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class RegisterPreviewTest : public ListScreenTest {
protected:
    static constexpr int Vouchers = 4000;   // about 130 pages

    void SetUp() override {
        ListScreenTest::SetUp();
        printing::registerScreens();   // the real viewer in place of the list tests' stand-in
        db::Transaction tx(core::mainDb());
        for (int i = 1; i <= Vouchers; ++i)
            addVoucher(i, QStringLiteral("Issue"), QDate(2026, 1, 1).addDays(i % 60), i,
                       {{"Title", i % 7 == 0 ? QStringLiteral("A title long enough to take a second line in its column, %1").arg(i)
                                             : QStringLiteral("Title %1").arg(i)}});
        tx.commit();
    }
    void TearDown() override {
        report::ReportPreview::setPrintChooserForTesting({});
        ListScreenTest::TearDown();
    }

    // The issue register over every voucher, printed: the viewer it opened.
    report::ReportPreview* print() {
        QWidget* s = open(QStringLiteral("frmBookIssueRegister"));
        mustFind<QDateEdit>(s, "dtpFromDate")->setDate(QDate(2026, 1, 1));
        mustFind<QDateEdit>(s, "dtpToDate")->setDate(QDate(2026, 3, 31));
        mustFind<QPushButton>(s, "cmdOK")->click();
        mustFind<QPushButton>(s, "cmdPrint")->click();
        auto* viewer = qobject_cast<frmCRViewer*>(ui::openScreen(QStringLiteral("frmCRViewer")));
        return viewer ? viewer->CRViewer1 : nullptr;
    }
    static QString label(report::ReportPreview* preview) { return mustFind<QLabel>(preview, "lblPage")->text(); }
    // The pages of the same rows laid out whole, apart from the viewer.
    static int wholeCount(const report::ReportPreview* preview) {
        return report::Report(preview->report()->layout(), preview->report()->rows()).pageCount();
    }
    static void untilLaidOut(report::ReportPreview* preview) {
        for (int turn = 0; turn < 100000 && !preview->report()->isLaidOut(); ++turn)
            QCoreApplication::processEvents();
    }
    // What a link names, as the system gives it (a file whose name is gone included).
    static QByteArray linkTarget(const QString& link) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
        return n > 0 ? QByteArray(target, int(n)) : QByteArray();
    }
    QTemporaryDir dir;
};

}

TEST_F(RegisterPreviewTest, TheFirstPageShowsBeforeTheRestIsLaidOutAndTheCountFollows) {
    report::ReportPreview* preview = print();
    ASSERT_NE(preview, nullptr);
    const int total = wholeCount(preview);
    ASSERT_GE(total, 10);
    // The click has returned: the first page is there, most are not yet.
    ASSERT_FALSE(preview->report()->isLaidOut());
    const int known = preview->pagesLaidOut();
    EXPECT_GE(known, 1);
    EXPECT_LT(known, total / 2);
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(label(preview), QStringLiteral("Page 1 of %1+").arg(known));
    savePicture(preview->window(), QStringLiteral("register-preview-first-page"));
    // Next goes on past the pages known, laying out as far as it must.
    for (int page = 2; page <= known + 2; ++page)
        mustFind<QPushButton>(preview, "cmdNextPage")->click();
    EXPECT_EQ(preview->currentPage(), known + 2);

    // Between the person's events the rest is laid out, and the count follows.
    untilLaidOut(preview);
    ASSERT_TRUE(preview->report()->isLaidOut());
    EXPECT_EQ(preview->pagesLaidOut(), total);
    EXPECT_EQ(label(preview), QStringLiteral("Page %1 of %2").arg(known + 2).arg(total));
    mustFind<QPushButton>(preview, "cmdLastPage")->click();
    EXPECT_EQ(preview->currentPage(), total);
    savePicture(preview->window(), QStringLiteral("register-preview-laid-out"));
}

// Saving or printing at once waits for every page: each is there, numbered
// against the whole count.
TEST_F(RegisterPreviewTest, SavingAndPrintingWaitForEveryPage) {
    report::ReportPreview* preview = print();
    ASSERT_NE(preview, nullptr);
    ASSERT_FALSE(preview->report()->isLaidOut());
    const int total = wholeCount(preview);
    const QString saved = dir.filePath(QStringLiteral("register.pdf"));
    responder->answerText(saved);
    mustFind<QPushButton>(preview, "cmdSavePdf")->click();
    EXPECT_TRUE(preview->report()->isLaidOut());
    const QString text = pdfText(saved);
    EXPECT_EQ(text.count(QLatin1Char('\f')), total);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(total)));
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(total)));
    EXPECT_FALSE(text.contains(QStringLiteral("+")));
    EXPECT_EQ(label(preview), QStringLiteral("Page 1 of %1").arg(total));
    ui::closeScreen(QStringLiteral("frmCRViewer"));

    preview = print();
    ASSERT_FALSE(preview->report()->isLaidOut());
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    report::ReportPreview::setPrintChooserForTesting([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    mustFind<QPushButton>(preview, "cmdPrintReport")->click();
    EXPECT_EQ(pdfText(printed).count(QLatin1Char('\f')), total);
    EXPECT_TRUE(pdfText(printed).contains(QStringLiteral("Page %1 of %1").arg(total)));
}

// The wait's Cancel leaves the print and the file undone; the layout goes on after it.
TEST_F(RegisterPreviewTest, CancelOfTheWaitForTheLayoutPrintsAndSavesNothing) {
    report::ReportPreview* preview = print();
    ASSERT_NE(preview, nullptr);
    const QString saved = dir.filePath(QStringLiteral("register.pdf"));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    bool asked = false;
    report::ReportPreview::setPrintChooserForTesting([&](QPrinter& printer) {
        asked = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    const struct {
        const char* button;
        bool file;   // a file name is asked for first
    } waits[] = {{"cmdSavePdf", true}, {"cmdPrintReport", false}, {"cmdLastPage", false}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.button);
        ASSERT_FALSE(preview->report()->isLaidOut());
        const int page = preview->currentPage();
        WorkWatch watch(1);   // each band of rows takes a millisecond on the clock
        watch.cancelOnceShowing = QStringLiteral("Laying out the pages");
        if (w.file)
            responder->answerText(saved);
        mustFind<QPushButton>(preview, w.button)->click();
        EXPECT_TRUE(watch.cancelOnceShowing.isEmpty()) << "no Cancel to click";
        EXPECT_FALSE(preview->report()->isLaidOut());
        EXPECT_EQ(preview->currentPage(), page);
    }
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(QFile::exists(printed));
    for (const ui::BoxRecord& box : responder->boxes)
        EXPECT_EQ(box.kind, ui::BoxKind::SaveFile) << box.text.toStdString();
    untilLaidOut(preview);
    EXPECT_TRUE(preview->report()->isLaidOut());
}

// Rows the viewer reads back from their file that can no longer be read: the
// failure is said once, where the layout meets it and again where the person
// asks for a page past it, and the viewer stays open on what it has.
TEST_F(RegisterPreviewTest, RowsThatCannotBeReadBackAreSaidOnceAndTheViewerStays) {
    report::RowSource::setMemoryLimitForTesting(16 * 1024);
    struct Restore {
        ~Restore() { report::RowSource::setMemoryLimitForTesting(0); }
    } restore;
    report::ReportPreview* preview = print();
    ASSERT_NE(preview, nullptr);
    // Every row read now, while few are laid out: the layout reads them back from the file.
    while (preview->report()->rows().readMore()) {
    }
    ASSERT_TRUE(preview->report()->rows().spilledForTesting());
    ASSERT_FALSE(preview->report()->isLaidOut());
    // The rows' file is the program's alone and has no name (the system's
    // unnamed temporary file): cut it short where it is open.
    int cut = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QByteArray unnamed = QFile::encodeName(QDir::tempPath()) + "/#";
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (const QByteArray target = linkTarget(fds.filePath(fd));
            target.startsWith(unnamed) && target.endsWith(" (deleted)")) {
            QFile file(fds.filePath(fd));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(0));
            ++cut;
        }
    ASSERT_GT(cut, 0);
    const int known = preview->pagesLaidOut();
    responder->boxes.clear();
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
    EXPECT_TRUE(responder->boxes[0].text.contains(QLatin1String("Path/File access error"))) << responder->boxes[0].text.toStdString();
    EXPECT_FALSE(preview->report()->isLaidOut());
    const int reached = preview->pagesLaidOut();
    EXPECT_GE(reached, known);
    // From the first page to the last laid out, then one past it.
    ASSERT_EQ(preview->currentPage(), 1);
    for (int page = 1; page <= reached; ++page)
        mustFind<QPushButton>(preview, "cmdNextPage")->click();
    EXPECT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(preview->currentPage(), preview->pagesLaidOut());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(label(preview), QStringLiteral("Page %1 of %2+").arg(preview->currentPage()).arg(preview->pagesLaidOut()));
}

// The list is read as its pages are laid out; the print table keeps the print
// before until the last row is read, then takes the whole print at once, as
// the viewer shows it. A viewer closed before that leaves the table as it was.
TEST_F(RegisterPreviewTest, ThePrintTableTakesTheWholeListOnceTheViewerHasReadIt) {
    core::mainDb().execute("INSERT INTO Printing (T1, T16) VALUES ('earlier', 'AN EARLIER PRINT')");
    report::ReportPreview* preview = print();
    ASSERT_NE(preview, nullptr);
    EXPECT_LT(preview->report()->rows().count(), Vouchers) << "the whole list was read before the first page showed";
    QList<QVariantMap> table = printed();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].value("T1").toString(), "earlier");

    const auto staged = [] { return core::mainDb().scalar("SELECT count(*) FROM temp.PrintingStaged").toInt(); };
    {
        // The copy's write counts its rows in the progress window when it takes long.
        WorkWatch watch(400);
        untilLaidOut(preview);
        for (int turn = 0; turn < 1000 && (printed().size() != Vouchers || staged() > 0); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(watch.sharesWhile(QStringLiteral("Writing the rows: ")).isEmpty()) << watch.words.join('|').toStdString();
    }
    ASSERT_TRUE(preview->report()->isLaidOut());
    const report::RowSource& shown = preview->report()->rows();
    ASSERT_EQ(shown.count(), Vouchers);
    table = printed();
    ASSERT_EQ(table.size(), Vouchers);
    for (int row = 0; row < Vouchers; row += 97)
        for (const char* column : {"T1", "T2", "T7", "N1", "T16", "c1"})
            ASSERT_EQ(table[row].value(column), shown.value(row, QLatin1String(column))) << row << " " << column;
    EXPECT_EQ(staged(), 0);

    // Printed again, and closed while most of the list is still unread.
    preview = print();
    ASSERT_NE(preview, nullptr);
    ASSERT_LT(preview->report()->rows().count(), Vouchers);
    QWidget* viewer = ui::openScreen(QStringLiteral("frmCRViewer"));
    ASSERT_NE(viewer, nullptr);
    mustFind<QPushButton>(viewer, "cmdClose")->click();
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmCRViewer")), nullptr);
    EXPECT_EQ(printed(), table);
    EXPECT_EQ(staged(), 0);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
}

// Rows read while a handler's transaction is open (a box shown inside it)
// wait in memory: that transaction rolling back loses none of the print.
TEST_F(RegisterPreviewTest, RowsReadInsideAnotherTransactionAreWrittenAfterIt) {
    report::ReportPreview* preview = print();
    ASSERT_NE(preview, nullptr);
    const auto staged = [] { return core::mainDb().scalar("SELECT count(*) FROM temp.PrintingStaged").toInt(); };
    const int before = staged();
    const int read = preview->report()->rows().count();
    {
        db::Transaction handlers(core::mainDb());
        for (int i = 0; i < 5; ++i)
            preview->report()->rows().readMore();
        ASSERT_GT(preview->report()->rows().count(), read);
        EXPECT_EQ(staged(), before) << "rows were written inside another handler's transaction";
    }   // rolled back
    untilLaidOut(preview);
    ASSERT_TRUE(preview->report()->isLaidOut());
    for (int turn = 0; turn < 1000 && printed().size() != Vouchers; ++turn)
        QCoreApplication::processEvents();
    const QList<QVariantMap> table = printed();
    ASSERT_EQ(table.size(), Vouchers);
    const report::RowSource& shown = preview->report()->rows();
    for (int row = 0; row < Vouchers; row += 37)
        ASSERT_EQ(table[row].value("N1"), shown.value(row, QStringLiteral("N1"))) << row;
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
}
