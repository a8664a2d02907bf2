/*
 * Tests the report viewer screen and the other print preview windows, driving them through the
 * global report number and the screen registry. Each test fills print copy A or B with a print
 * table writer, sets the report number and opens the viewer. It then checks the layout, rows, zoom
 * and page count of the report the viewer's preview holds. Other tests cover closing by button and
 * by Esc inside an MDI workspace, load errors from missing or invalid layout files, and the card
 * section's picture hook. The rest cover report files that run in their own window, and rows
 * handed to the viewer being released once it closes.
 */
#include "PrintTestData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/CardPrints.h"
#include "printing/ListPrint.h"
#include "printing/PrintHandOff.h"
#include "printing/PrintTableWriter.h"
#include "printing/PrintingScreens.h"
#include "printing/ReportNumbers.h"
#include "printing/StickerSheet.h"
#include "printing/frmCRViewer.h"
#include "support/Errors.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using printing::PrintCopy;

namespace {

// Every test starts with the printing screens registered and the main database's library name set.
// That name reappears as column c1 of a list print.
class ViewerTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        printing::registerScreens();
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"));
    }
    // Writes `rows` rows to the given copy. Only row 0 carries `first` in T1; the others get "row
    // 2", "row 3" and so on. A test can therefore tell which copy a viewer read by checking row 0
    // alone.
    static void fill(PrintCopy copy, const QString& first, int rows) {
        printing::PrintTableWriter writer(copy);
        for (int i = 0; i < rows; ++i)
            writer.addRow().set(QStringLiteral("T1"), i == 0 ? first : QStringLiteral("row %1").arg(i + 1));
        writer.write();
    }
    // The report number must be set before ShowReportViewer, which reads it. The result is null if
    // no screen named frmCRViewer is open, or if it is not an frmCRViewer.
    static frmCRViewer* show(int number) {
        core::ReportNo = number;
        core::ShowReportViewer();
        return qobject_cast<frmCRViewer*>(ui::openScreen(QStringLiteral("frmCRViewer")));
    }
};

}

// Register numbers 11, 12, 26 and 29 read copy A, which has 3 rows. Card numbers 1001 and 1002
// read copy B, which has 2 rows. Filling the copies with different row counts and first values
// shows which copy each number used.
TEST_F(ViewerTest, EachNumberShowsItsLayoutOverItsCopy) {
    fill(PrintCopy::A, QStringLiteral("copy A"), 3);
    fill(PrintCopy::B, QStringLiteral("copy B"), 2);
    struct Case { int number; QString layout; QString firstT1; int rows; };
    for (const Case& c : {Case{11, QStringLiteral("crtBookIssueRegister"), QStringLiteral("copy A"), 3},
                          Case{12, QStringLiteral("crtBookReceiptRegister"), QStringLiteral("copy A"), 3},
                          Case{26, QStringLiteral("crtFeesRegister"), QStringLiteral("copy A"), 3},
                          Case{29, QStringLiteral("crtBooksList"), QStringLiteral("copy A"), 3},
                          Case{1001, QStringLiteral("IdentityCard"), QStringLiteral("copy B"), 2},
                          Case{1002, QStringLiteral("IssueSlip"), QStringLiteral("copy B"), 2}}) {
        SCOPED_TRACE(c.number);
        frmCRViewer* viewer = show(c.number);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Report"));
        const report::Report* shown = viewer->CRViewer1->report();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->layout().name, c.layout);
        EXPECT_EQ(shown->rows().count(), c.rows);
        EXPECT_EQ(shown->rows().value(0, QStringLiteral("T1")).toString(), c.firstT1);
        EXPECT_GE(shown->pageCount(), 1);
        EXPECT_DOUBLE_EQ(viewer->CRViewer1->zoomPercent(), 115);
        // Showing a report leaves the global report number as it was set.
        EXPECT_EQ(core::ReportNo, c.number);
    }
}

// A number with no layout, including 13 between the register numbers, still opens a viewer. It
// holds no report and has zero pages, and no error is raised.
TEST_F(ViewerTest, AnUnknownNumberShowsAnEmptyViewer) {
    fill(PrintCopy::A, QStringLiteral("copy A"), 1);
    for (int number : {0, 2001, 13, -1}) {
        frmCRViewer* viewer = show(number);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->CRViewer1->report(), nullptr) << number;
        EXPECT_EQ(viewer->CRViewer1->pageCount(), 0);
    }
}

// The viewer is still open from number 12 when number 11 is shown. The layout must switch, and the
// rows must be read again from copy A after the second fill, so nothing of the first load is kept.
TEST_F(ViewerTest, AskedAgainWhileOpenItShowsTheNewReport) {
    fill(PrintCopy::A, QStringLiteral("first print"), 1);
    show(12);
    fill(PrintCopy::A, QStringLiteral("second print"), 2);
    frmCRViewer* viewer = show(11);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->CRViewer1->report()->layout().name, QStringLiteral("crtBookIssueRegister"));
    EXPECT_EQ(viewer->CRViewer1->report()->rows().value(0, QStringLiteral("T1")).toString(), QStringLiteral("second print"));
}

TEST_F(ViewerTest, CloseAndEscCloseTheViewer) {
    fill(PrintCopy::A, QStringLiteral("x"), 1);
    for (bool byKey : {false, true}) {
        frmCRViewer* viewer = show(12);
        ASSERT_NE(viewer, nullptr);
        // A QPointer becomes null when its widget is deleted, so the check after closing accepts
        // either a deleted viewer or a hidden one.
        QPointer<frmCRViewer> watch(viewer);
        EXPECT_EQ(mustFind<QPushButton>(viewer, QStringLiteral("cmdClose"))->text(), QStringLiteral("&Close"));
        if (byKey) {
            viewer->activateWindow();
            QTest::keyClick(viewer->CRViewer1, Qt::Key_Escape);
        } else {
            mustFind<QPushButton>(viewer, QStringLiteral("cmdClose"))->click();
        }
        // Widgets deleted with deleteLater go only when the posted DeferredDelete events are
        // delivered. Without this the pointer would still be live during the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watch.isNull() || !watch->isVisible()) << (byKey ? "Esc" : "Close");
    }
}

// Each window a print opens in the workspace (the report viewer, a report
// file's window, the sticker sheet) shows a Close at its foot within the
// workspace and takes Esc, shown maximised, as the sticker sheet is, or not.
TEST_F(ViewerTest, EveryPreviewClosesByEscAndByItsVisibleCloseMaximisedOrNot) {
    // The workspace must exist and be registered before any preview opens, so that the previews
    // land in it as subwindows.
    auto* area = new QMdiArea;
    area->resize(900, 600);
    area->show();
    ui::setMdiArea(area);
    // Clears the registered area before deleting it, so the registry never keeps a pointer to a
    // deleted area, even when an ASSERT leaves the test early.
    struct Restore {
        QMdiArea* area;
        ~Restore() {
            ui::setMdiArea(nullptr);
            delete area;
        }
    } restore{area};
    fill(PrintCopy::A, QStringLiteral("x"), 1);
    // Each entry pairs the object name expected of the new active subwindow's widget with a call
    // that prints into it.
    const struct {
        const char* name;
        std::function<void()> print;
    } previews[] = {
        {"frmCRViewer", [] { show(12); }},
        {"frmReportFile",
         [] {
             // The report file reads copy B, so copy B is filled before each run.
             fill(PrintCopy::B, QStringLiteral("Asha"), 2);
             printing::RunReportFile(QStringLiteral("Library Cards List.rpt"));
         }},
        {"frmReport",
         [] {
             // The report number is set to the sticker catalogue number before the stickers are
             // printed, so the sticker sheet opens for that report.
             core::ReportNo = printing::StickerCatalogueReport;
             printing::StickerBook copy;
             copy.accessionNo = QStringLiteral("101");
             copy.details = {QStringLiteral("Wings of Fire")};
             printing::PrintBarcodeStickers(QString(), {copy});
         }},
    };
    // Three previews, two window states and two ways of closing make twelve runs. Each run opens a
    // fresh window and must leave no subwindow behind, so the next run's active subwindow is its
    // own.
    for (const auto& preview : previews) {
        for (const bool maximised : {false, true}) {
            for (const bool byKey : {false, true}) {
                SCOPED_TRACE(std::string(preview.name) + (maximised ? ", maximised" : ", normal") + (byKey ? ", Esc" : ", Close"));
                preview.print();
                QMdiSubWindow* frame = area->activeSubWindow();
                ASSERT_NE(frame, nullptr);
                QWidget* viewer = frame->widget();
                ASSERT_EQ(viewer->objectName(), QLatin1String(preview.name));
                maximised ? frame->showMaximized() : frame->showNormal();
                // Lets the maximise or restore take effect before the button's geometry is read.
                QApplication::processEvents();
                auto* close = mustFind<QPushButton>(viewer, QStringLiteral("cmdClose"));
                EXPECT_EQ(close->text(), QStringLiteral("&Close"));
                ASSERT_TRUE(close->isVisible());
                // Maps the button's top-left corner into viewport coordinates and takes the
                // button's size there. That rectangle must fit inside the viewport, so the Close
                // is not cut off below the visible workspace.
                const QRect onScreen(close->mapTo(area->viewport(), QPoint(0, 0)), close->size());
                EXPECT_TRUE(area->viewport()->rect().contains(onScreen)) << "the Close lies inside the workspace";
                if (maximised && !byKey)
                    savePicture(area, QStringLiteral("preview-maximised-%1").arg(QLatin1String(preview.name)));
                QPointer<QWidget> watch(viewer);
                if (byKey) {
                    // Esc goes to the focused child if there is one, as a real key press would.
                    QWidget* keys = viewer->focusWidget() ? viewer->focusWidget() : viewer;
                    QTest::keyClick(keys, Qt::Key_Escape);
                } else {
                    QTest::mouseClick(close, Qt::LeftButton);
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(watch.isNull() || !watch->isVisible());
                // An empty subwindow list shows that the MDI frame went too, not only the widget
                // inside it.
                EXPECT_TRUE(area->subWindowList().isEmpty());
            }
        }
    }
}

// A missing layout file raises error 53, naming the file, and leaves no viewer open.
TEST_F(ViewerTest, AMissingOrBrokenLayoutFileFailsTheLoadNamingTheFile) {
    fill(PrintCopy::B, QStringLiteral("slip"), 1);
    QFile::remove(file(QStringLiteral("IssueSlip.rpt")));
    try {
        show(1002);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_TRUE(e.description().contains(QStringLiteral("IssueSlip.rpt"))) << e.description().toStdString();
    }
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmCRViewer")), nullptr);

    QFile broken(file(QStringLiteral("IssueSlip.rpt")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\n \"sections\": [\n  {\"kind\": \"detail\", \"height\": 300, \"objects\": [\n"
                 "   {\"type\": \"field\", \"field\": \"T99\", \"x\": 0, \"y\": 0, \"w\": 100, \"h\": 100}\n  ]}\n ]\n}\n");
    broken.close();
    try {
        show(1002);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(),
                  QStringLiteral("Invalid report layout IssueSlip.rpt, line 4: unknown column \"T99\""));
    }
}

// Forty rows under register number 12 fill exactly two pages. The T16 heading is repeated on every
// row, as the print table stores it per row.
TEST_F(ViewerTest, TheWindowShowsTheReport) {
    printing::PrintTableWriter writer(PrintCopy::A);
    for (int i = 1; i <= 40; ++i)
        writer.addRow()
            .set(QStringLiteral("T16"), QStringLiteral("BOOKS ISSUE REGISTER FROM 01-03-2026 TO 31-03-2026"))
            .set(QStringLiteral("T1"), QStringLiteral("05-03-2026"))
            .set(QStringLiteral("T2"), QString::number(i))
            .set(QStringLiteral("T5"), QStringLiteral("Member %1").arg(i))
            .set(QStringLiteral("T7"), QStringLiteral("Title of book %1").arg(i));
    writer.write();
    frmCRViewer* viewer = show(12);
    ASSERT_NE(viewer, nullptr);
    // The viewer is sized before it is shown so the saved picture has fixed dimensions.
    viewer->resize(1100, 760);
    viewer->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->CRViewer1->pageCount(), 2);
    savePicture(viewer, QStringLiteral("frmCRViewer"));
}

// Picture1 is the card's barcode. Its file name comes from T14 and is looked up in the Bar folder.
TEST_F(ViewerTest, TheCardPicturesComeFromThePhotoPathAndTheBarFolder) {
    QDir().mkpath(file(QStringLiteral("Bar")));
    QImage photo(30, 40, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(file(QStringLiteral("photo.png"))));
    QImage bars(50, 10, QImage::Format_RGB32);
    bars.fill(Qt::black);
    // A barcode picture is a bitmap whatever its name ends with.
    ASSERT_TRUE(bars.save(file(QStringLiteral("Bar/104.jpg")), "BMP"));
    // A picture named x is placed in the program folder, one level above Bar, so that "../x" and
    // the absolute path in the cases below point to a file that exists.
    ASSERT_TRUE(bars.save(file(QStringLiteral("x")), "BMP"));
    ASSERT_TRUE(bars.save(file(QStringLiteral("Bar/a b.jpg")), "BMP"));

    const report::Layout layout =
        report::readLayoutFile(file(QStringLiteral("IdentityCard.rpt")), printing::printingColumns());
    const report::Section& cards = *layout.section(QStringLiteral("D"));
    // The card's own barcode prints drawn for the printer; any other picture as it is.
    const QString drawn = printing::saveBarcodePicture(QStringLiteral("205"), printing::CardBarcodeHeight);
    const QString t1 = QStringLiteral("205");
    // T9 is a photo path that loads into picCake. T14 names the barcode file. `sharp` marks a
    // barcode expected as a drawing rather than a loaded image.
    struct Case { QString t9; QString t14; bool photo; bool barcode; bool sharp = false; };
    // Case by case: a missing photo or an empty T9 gives no photo. A name with a space still
    // resolves. A name with no file in Bar gives no barcode, and so do "../x" and an absolute
    // path, though both reach an existing file. A T9 pointing into Bar still loads as a photo.
    for (const Case& c : {Case{file(QStringLiteral("photo.png")), QStringLiteral("104.jpg"), true, true},
                          Case{file(QStringLiteral("gone.png")), QStringLiteral("104.jpg"), false, true},
                          Case{QString(), QStringLiteral("a b.jpg"), false, true},
                          Case{file(QStringLiteral("photo.png")), QStringLiteral("999.jpg"), true, false},
                          Case{file(QStringLiteral("photo.png")), QStringLiteral("../x"), true, false},
                          Case{file(QStringLiteral("Bar/104.jpg")), file(QStringLiteral("x")), true, false},
                          Case{QString(), drawn, false, true, true}}) {
        SCOPED_TRACE(c.t9.toStdString() + " / " + c.t14.toStdString());
        report::RowSource rows({QStringLiteral("T1"), QStringLiteral("T9"), QStringLiteral("T14")});
        rows.addRow(QVariantList{t1, c.t9, c.t14});
        report::PictureSet pictures;
        // sect_Format is called directly on row 0, without opening a viewer, and fills the picture
        // set for that row.
        frmCRViewer::sect_Format(cards, rows, 0, pictures);
        EXPECT_EQ(pictures.contains(QStringLiteral("picCake")), c.photo);
        EXPECT_EQ(pictures.contains(QStringLiteral("Picture1")), c.barcode);
        EXPECT_EQ(pictures.drawings.contains(QStringLiteral("Picture1")), c.sharp);
        // A barcode loaded from a file keeps the file's own 50 by 10 size.
        if (c.barcode && !c.sharp) {
            EXPECT_EQ(pictures.value(QStringLiteral("Picture1")).size(), QSize(50, 10));
        }
    }

    // Another picture put in the card's file since it was drawn prints as it is, never as the drawing.
    QImage other(50, printing::CardBarcodeHeight, QImage::Format_RGB32);
    other.fill(Qt::black);
    ASSERT_TRUE(other.save(file(QStringLiteral("Bar/") + drawn), "BMP"));
    report::RowSource rows({QStringLiteral("T1"), QStringLiteral("T9"), QStringLiteral("T14")});
    rows.addRow(QVariantList{t1, QString(), drawn});
    report::PictureSet pictures;
    frmCRViewer::sect_Format(cards, rows, 0, pictures);
    EXPECT_EQ(pictures.value(QStringLiteral("Picture1")).size(), other.size());
    EXPECT_FALSE(pictures.drawings.contains(QStringLiteral("Picture1")));
}

// The shipped IdentityCard layout gets a hook on section D. The replacement layout has section D
// without a T9 field, so no hook is set even though Picture1 and T14 are still there.
TEST_F(ViewerTest, ThePictureHookRunsOnlyWhenTheCardSectionShowsThePhotoField) {
    fill(PrintCopy::B, QStringLiteral("card"), 1);
    EXPECT_TRUE(show(1001)->CRViewer1->report()->hasSectionHook(QStringLiteral("D")));

    QFile card(file(QStringLiteral("IdentityCard.rpt")));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write("{\"sections\": [{\"name\": \"D\", \"kind\": \"detail\", \"height\": 900, \"objects\": ["
               "{\"type\": \"field\", \"field\": \"T4\", \"x\": 0, \"y\": 0, \"w\": 2000, \"h\": 300},"
               "{\"type\": \"field\", \"field\": \"T14\", \"x\": 0, \"y\": 0, \"w\": 0, \"h\": 0},"
               "{\"type\": \"picture\", \"name\": \"Picture1\", \"x\": 0, \"y\": 300, \"w\": 2000, \"h\": 300}]}]}");
    card.close();
    EXPECT_FALSE(show(1001)->CRViewer1->report()->hasSectionHook(QStringLiteral("D")));
}

// No MDI area is registered here, so the report file window is found among the top-level widgets.
// It reads copy B and leaves the report number at 26.
TEST_F(ViewerTest, AReportFileRunsInItsOwnWindowOverCopyB) {
    fill(PrintCopy::B, QStringLiteral("Wings of Fire"), 3);
    core::ReportNo = 26;
    printing::RunReportFile(QStringLiteral("Pending Books.rpt"));
    EXPECT_EQ(core::ReportNo, 26);
    QWidget* window = nullptr;
    // If several windows match, the last one listed is used.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmReportFile"))
            window = w;
    ASSERT_NE(window, nullptr);
    auto* preview = mustFind<report::ReportPreview>(window, QStringLiteral("CrystalReport1"));
    ASSERT_NE(preview->report(), nullptr);
    EXPECT_EQ(preview->report()->rows().count(), 3);
    EXPECT_EQ(preview->report()->rows().value(0, QStringLiteral("T1")).toString(), QStringLiteral("Wings of Fire"));

    // An unknown report file raises the same error number, 53, as a missing layout.
    EXPECT_EQ(errorNumberOf([] { printing::RunReportFile(QStringLiteral("No Such.rpt")); }), 53);
}

// A list printed to the viewer goes to the print table as it is read: every
// row of the list in its order, though the list itself has read only its
// first page and keeps it so. The viewer takes the rows over from the
// hand-off, and once it closes nothing of the print is held.
TEST_F(ViewerTest, AListPrintIsReadAsWrittenAndFreedWhenTheViewerCloses) {
    {
        // Titles descend as accession numbers rise: i=1 gives Title 0999 and i=300 gives Title
        // 0700. In title order, row r therefore holds Title 0700+r, and the test expects key 300-r
        // for it.
        db::Transaction t(core::mainDb());
        for (int i = 1; i <= 300; ++i)
            core::mainDb().execute(QStringLiteral("INSERT INTO Book (AccessionNo, Title, SessionID) VALUES (?, ?, 1)"),
                                   {QString::number(i), QStringLiteral("Title %1").arg(1000 - i, 4, 10, QLatin1Char('0'))});
        t.commit();
    }
    // The number of row sources held before the print, so that the final check measures only what
    // this print added.
    const int heldBefore = report::RowSource::heldForTesting();
    {
        ui::QueryListModel list;
        list.setColumns({{QStringLiteral("ID"), QStringLiteral("BookID"), 1}, {QStringLiteral("Title"), QStringLiteral("Title"), 3000}});
        list.setQuery(core::mainDb(), QStringLiteral("SELECT BookID, Title FROM Book"), {}, QStringLiteral("BookID"),
                      {{QStringLiteral("Title")}});
        const int read = list.rowCount();
        // The list reads rows on demand, so fewer than all 300 are loaded when the print starts.
        ASSERT_LT(read, 300);
        printing::printToViewer(12, printing::listedRows(list, QStringLiteral("ALL BOOKS")));
        EXPECT_EQ(list.rowCount(), read) << "the list keeps only what it had read";

        frmCRViewer* viewer = qobject_cast<frmCRViewer*>(ui::openScreen(QStringLiteral("frmCRViewer")));
        ASSERT_NE(viewer, nullptr);
        const report::RowSource& shown = viewer->CRViewer1->report()->rows();
        ASSERT_EQ(shown.count(), 300);
        // Checks the first row, rows 63 and 64 on either side of a boundary, and the last row.
        for (const int r : {0, 63, 64, 299}) {
            EXPECT_EQ(shown.value(r, QStringLiteral("T1")).toString(), QStringLiteral("Title %1").arg(700 + r, 4, 10, QLatin1Char('0'))) << r;
            EXPECT_EQ(shown.value(r, QStringLiteral("T16")).toString(), QStringLiteral("ALL BOOKS"));
            EXPECT_EQ(shown.value(r, QStringLiteral("N1")), QVariant(double(300 - r))) << "the key, as the table gives it back";
            EXPECT_EQ(shown.value(r, QStringLiteral("c1")).toString(), QStringLiteral("Riverside School Library"));
        }
        // Once the viewer has taken the rows, the hand-off for the Printing table keeps none.
        EXPECT_FALSE(printing::keepsRowsForTesting(core::mainDb(), QStringLiteral("Printing")))
            << "the viewer holds the rows, the hand-off none";
        EXPECT_GT(report::RowSource::heldForTesting(), heldBefore);

        viewer->cmdClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(ui::openScreen(QStringLiteral("frmCRViewer")), nullptr);
    // Closing the viewer must release its row source, bringing the held count back to the
    // baseline.
    EXPECT_EQ(report::RowSource::heldForTesting(), heldBefore) << "nothing of the print is held once its viewer closed";
}
