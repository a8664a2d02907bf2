/*
 * Covers the card prints: identity cards and the card list, which write their rows into copy B
 * (the company list database). It checks which screen opens (the frmCRViewer or the frmReportFile
 * window), the report number left in core::ReportNo, and the barcode pictures kept in the Bar
 * folder. It also checks the messages shown when a card or the library row is missing, the busy
 * pointer during pauses, and a long list that shows before all its rows are read. Each test starts
 * from the ProgramFolderTest folder, with the printing screens registered and a library name set.
 */
#include "PrintTestData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/Barcode39.h"
#include "printing/CardPrints.h"
#include "printing/IssueSlipWriter.h"
#include "printing/ListPrint.h"
#include "printing/PrintHandOff.h"
#include "printing/PrintingScreens.h"
#include "printing/ReportNumbers.h"
#include "printing/StickerSheet.h"
#include "printing/frmCRViewer.h"
#include "support/Find.h"
#include "support/PdfText.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace {

class CardPrintsTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        printing::registerScreens();
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"), QVariant());
    }
    // Inserts one Card row with the same group, guardian, address and session each time. The roll
    // number is "R" plus the id and the photo path is "/photos/<id>.png", so card(2, 102, ...)
    // gives roll R2 and photo /photos/2.png. The id is returned.
    static qint64 card(qint64 id, const QVariant& cardNo, const QString& name, const QVariant& od1 = QStringLiteral("2027-03-31"),
                       const QVariant& remarks = QVariant()) {
        core::mainDb().execute(
            QStringLiteral("INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, "
                           "OT15, Contact1, Contact2, Remarks, SessionName, OD1) VALUES (?, ?, 1, 'VIII-B', ?, ?, "
                           "'Suresh Verma', '14 Lake View', 'Ashford', NULL, ?, '98100 12345', NULL, ?, '2026-27', ?)"),
            {id, cardNo, QStringLiteral("R%1").arg(id), name, QStringLiteral("/photos/%1.png").arg(id), remarks, od1});
        return id;
    }
    // Reopens the company list each call, so the rows read are the ones the last print left there.
    QList<QVariantMap> copyB() {
        core::OpenCompanyList();
        return printRows(core::companyListDb());
    }
    // The tests expect null here whenever no print has shown the viewer.
    static frmCRViewer* viewer() { return qobject_cast<frmCRViewer*>(ui::openScreen(QStringLiteral("frmCRViewer"))); }
    static const report::Report* mustFindPreview(QWidget* window) {
        return mustFind<report::ReportPreview>(window, QStringLiteral("CrystalReport1"))->report();
    }
    // The card list shows in a top-level window named frmReportFile; returns null if no such
    // window is open.
    static QWidget* cardList() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmReportFile"))
                return w;
        return nullptr;
    }
};

}

TEST_F(CardPrintsTest, IdentityCardsWriteTheCardsInTheOrderGivenThenABlankCard) {
    card(5, 105, QStringLiteral("Fatima Khan"));
    card(2, 102, QStringLiteral("Asha Verma"), QVariant(), QStringLiteral("prefect"));
    card(9, 109, QStringLiteral("Arjun Das"), QStringLiteral("1899-12-30"));
    // Id 77 has no card. It still takes a row, the blank one at the end, and the rows follow the
    // order of the list given, not the order of the ids.
    printing::PrintIdentityCards({2, 5, 9, 77});
    const auto rows = copyB();
    ASSERT_EQ(rows.size(), 4);
    QStringList names;
    for (const auto& r : rows)
        names << r.value(QStringLiteral("T4")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Asha Verma"), QStringLiteral("Fatima Khan"), QStringLiteral("Arjun Das"), QString()}));
    const QVariantMap& asha = rows[0];
    EXPECT_EQ(asha.value(QStringLiteral("T1")).toString(), QStringLiteral("102"));
    EXPECT_EQ(asha.value(QStringLiteral("T9")).toString(), QStringLiteral("/photos/2.png"));
    EXPECT_EQ(asha.value(QStringLiteral("T12")).toString(), QStringLiteral("prefect"));
    EXPECT_FALSE(asha.value(QStringLiteral("T8")).isNull()) << "a Null card column prints as empty text";
    // The picture name comes from the card number, 102, not from the card id, 2.
    EXPECT_EQ(asha.value(QStringLiteral("T14")).toString(), QStringLiteral("102.jpg"));
    // Asha's card was given a null OD1, Fatima's 2027-03-31 prints as dd-mm-yyyy, and Arjun's
    // 1899-12-30 counts as no date.
    EXPECT_TRUE(asha.value(QStringLiteral("T15")).isNull()) << "no validity date";
    EXPECT_EQ(rows[1].value(QStringLiteral("T15")).toString(), QStringLiteral("31-03-2027"));
    EXPECT_TRUE(rows[2].value(QStringLiteral("T15")).isNull()) << "the zero date";
    EXPECT_TRUE(asha.value(QStringLiteral("c7")).isNull()) << "a Null e-mail stays Null on card rows";
    EXPECT_TRUE(asha.value(QStringLiteral("T16")).isNull());
    const QVariantMap& blank = rows[3];
    // In the blank card, text columns hold empty strings rather than Null; T16 is the one column
    // checked to stay Null.
    for (const char* column : {"T1", "T9", "T14", "T15", "c1", "c7", "C8", "C9"}) {
        EXPECT_FALSE(blank.value(QLatin1String(column)).isNull()) << column;
        EXPECT_EQ(blank.value(QLatin1String(column)).toString(), QString()) << column;
    }
    EXPECT_TRUE(blank.value(QStringLiteral("T16")).isNull());
    ASSERT_NE(viewer(), nullptr);
    // The identity-card print sets the report number to 1001, and the viewer holds all four rows.
    EXPECT_EQ(core::ReportNo, 1001);
    EXPECT_EQ(viewer()->CRViewer1->report()->rows().count(), 4);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(CardPrintsTest, TheCardListHasNoBlankRowAndLeavesTheReportNumber) {
    card(1, 101, QStringLiteral("Asha Verma"));
    // A value other than the default, so it would show if the list print changed the report
    // number.
    core::ReportNo = 26;
    printing::PrintCardList({1});
    EXPECT_EQ(copyB().size(), 1);
    EXPECT_EQ(core::ReportNo, 26);
    EXPECT_EQ(viewer(), nullptr);
    ASSERT_NE(cardList(), nullptr);
}

TEST_F(CardPrintsTest, NoCardWrittenShowsNothing) {
    card(1, 101, QStringLiteral("Asha Verma"));
    // One real print first, then the viewer is closed and deferred deletes are flushed. That way a
    // viewer found later can only come from the prints in the loop.
    printing::PrintIdentityCards({1});
    ui::closeScreen(QStringLiteral("frmCRViewer"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty list and a list of ids with no cards must both leave copy B empty, open no screen
    // and show no message.
    for (const QList<qint64>& ids : {QList<qint64>{}, QList<qint64>{40, 41}}) {
        printing::PrintIdentityCards(ids);
        printing::PrintCardList(ids);
        EXPECT_TRUE(copyB().isEmpty());
        EXPECT_EQ(viewer(), nullptr);
        EXPECT_EQ(cardList(), nullptr);
        EXPECT_TRUE(responder->boxes.isEmpty());
    }
}

// Getting the card prints ready while the screen is open shows, writes and
// opens nothing, also when it cannot read the report files.
TEST_F(CardPrintsTest, GettingThePrintsReadyShowsNothing) {
    card(1, 101, QStringLiteral("Asha Verma"));
    const QString shipped = sys::installFolder();
    QTemporaryDir empty;
    // Runs once with the shipped report files and once with an empty folder that has none; the
    // install folder is put back after the loop.
    for (const QString& folder : {shipped, empty.path()}) {
        sys::setInstallFolderForTesting(folder);
        printing::prepareCardPrints();
        EXPECT_TRUE(responder->boxes.isEmpty());
        EXPECT_TRUE(copyB().isEmpty());
        EXPECT_EQ(viewer(), nullptr);
        EXPECT_EQ(cardList(), nullptr);
    }
    sys::setInstallFolderForTesting(shipped);
}

TEST_F(CardPrintsTest, BarcodePicturesAreBitmapsThatReadBackAsTheCardNumber) {
    // Removing the folder makes the first print draw the picture from nothing.
    QDir(file(QStringLiteral("Bar"))).removeRecursively();
    card(1, 4071, QStringLiteral("Asha Verma"));
    printing::PrintCardList({1});
    const QString picture = file(QStringLiteral("Bar/4071.jpg"));
    QImageReader reader(picture);
    reader.setDecideFormatFromContent(true);
    // The file is named .jpg, but its content must read as a bitmap.
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage bars = reader.read();
    ASSERT_FALSE(bars.isNull());
    // The bars are read back at 2 pixels per module, at the card barcode height.
    EXPECT_EQ(bars.height(), printing::CardBarcodeHeight);
    EXPECT_EQ(decode39(bars, 2), QStringLiteral("4071"));

    // A reprint replaces the picture with the card's current number's drawing.
    QFile old(picture);
    // Junk bytes left in the picture's file must be drawn over by the next print.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale");
    old.close();
    printing::PrintCardList({1});
    EXPECT_EQ(decode39(QImage(picture, "BMP"), 2), QStringLiteral("4071"));

    // A picture as drawn, left by an earlier day (a time this program did not
    // see it at), is left in its file; one of the same size but other bytes is
    // drawn again.
    const auto leftFromAnEarlierDay = [&](const QByteArray& bytes, int day) {
        QFile f(picture);
        if (!bytes.isEmpty()) {
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
        }
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, day), QTime(8, 0)), QFileDevice::FileModificationTime));
    };
    // Gives 0 if stat fails. The same inode before and after the print shows the file holding the
    // picture was not replaced.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(picture).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    QFile drawn(picture);
    ASSERT_TRUE(drawn.open(QIODevice::ReadOnly));
    const QByteArray asDrawn = drawn.readAll();
    drawn.close();
    leftFromAnEarlierDay({}, 1);
    const ino_t before = inode();
    printing::PrintCardList({1});
    EXPECT_EQ(inode(), before) << "the file that holds the picture is not written again";
    QByteArray other = asDrawn;
    // XOR with 0x7f changes the last byte but keeps the size, so only the content differs from the
    // drawing.
    other[other.size() - 1] = char(other.back() ^ 0x7f);
    leftFromAnEarlierDay(other, 2);
    printing::PrintCardList({1});
    QFile redrawn(picture);
    ASSERT_TRUE(redrawn.open(QIODevice::ReadOnly));
    const QByteArray now = redrawn.readAll();
    EXPECT_TRUE(now == asDrawn) << "the picture is drawn again over other bytes";
}

TEST_F(CardPrintsTest, ACardWithoutACardNumberStopsThePrintNamingTheCard) {
    card(1, 101, QStringLiteral("Asha Verma"));
    printing::PrintCardList({1});
    // Copy B is taken after a good print, so the failed prints below must leave those rows
    // unchanged.
    const auto before = copyB();
    card(2, QVariant(), QStringLiteral("Ravi Kumar"));
    for (bool identity : {true, false}) {
        responder->clear();
        // The same check for both prints: card 2 has no card number, and message 94 names it by
        // name and roll number.
        identity ? printing::PrintIdentityCards({1, 2}) : printing::PrintCardList({1, 2});
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().title, QStringLiteral("Info No. : 94"));
        EXPECT_TRUE(responder->last().text.contains(QStringLiteral("Ravi Kumar (Roll No. R2)")))
            << responder->last().text.toStdString();
        EXPECT_EQ(copyB(), before) << "copy B keeps its earlier rows";
        EXPECT_EQ(viewer(), nullptr);
    }
}

TEST_F(CardPrintsTest, WithoutALibraryRowNothingIsShown) {
    card(1, 101, QStringLiteral("Asha Verma"));
    // With no Company row, message 3021 is shown, copy B gets nothing and the report number stays
    // 0.
    core::mainDb().execute(QStringLiteral("DELETE FROM Company"));
    printing::PrintIdentityCards({1});
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("Info No. : 3021")));
    EXPECT_TRUE(copyB().isEmpty());
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_EQ(core::ReportNo, 0);
}

TEST_F(CardPrintsTest, TwoIdentityCardsPrintWithPhotoAndBarcode) {
    QImage photo(120, 150, QImage::Format_RGB32);
    photo.fill(QColor(0x9b, 0xb7, 0xd4));
    ASSERT_TRUE(photo.save(file(QStringLiteral("asha.png"))));
    card(1, 4071, QStringLiteral("Asha Verma"));
    card(2, 4072, QStringLiteral("Rahul Singh"));
    // Only card 1 gets a photo that exists; card 2 keeps the /photos/2.png path from card().
    core::mainDb().execute(QStringLiteral("UPDATE Card SET OT15 = ? WHERE CardID = 1"), {file(QStringLiteral("asha.png"))});
    printing::PrintIdentityCards({1, 2});
    ASSERT_NE(viewer(), nullptr);
    const report::Report* cards = viewer()->CRViewer1->report();
    const QString pdf = outputFolder() + QStringLiteral("/IdentityCards.pdf");
    // The PDF is written to the output folder and its text is searched; the page pictures are
    // saved there too.
    cards->writePdf(pdf);
    const QImage page = cards->pageImage(0, 150);
    savePicture(page, QStringLiteral("IdentityCards-printed"));
    const QString printed = pdfText(pdf);
    for (const char* expected : {"Asha Verma", "Rahul Singh", "4071", "4072", "Riverside School Library"})
        EXPECT_TRUE(printed.contains(QLatin1String(expected))) << expected;

    printing::PrintCardList({1, 2});
    ASSERT_NE(cardList(), nullptr);
    const report::Report* list = mustFindPreview(cardList());
    savePicture(list->pageImage(0, 110), QStringLiteral("CardList-printed"));
}

// Every pause of a print path (the wait for its rows, up to three seconds)
// shows the busy pointer, and the pointer is back once the report shows.
TEST_F(CardPrintsTest, ThePrintPathsPauseUnderTheBusyPointer) {
    card(1, 4071, QStringLiteral("Asha Verma"));
    printing::StickerBook book;
    book.accessionNo = QStringLiteral("2031");
    book.details = {QStringLiteral("Wings of Fire")};
    struct Case {
        const char* path;
        std::function<void()> print;
        QList<int> pauses;
    };
    // Each case lists the pauses in milliseconds that its print path is expected to make, in
    // order. The sticker print needs the report number set to the sticker catalogue before it
    // runs.
    const Case cases[] = {
        {"identity cards", [] { printing::PrintIdentityCards({1}); }, {2500, 2000}},
        {"sticker sheet",
         [&] {
             core::ReportNo = printing::StickerCatalogueReport;
             printing::PrintBarcodeStickers(QStringLiteral("1"), {book});
         },
         {3000}},
        {"issue slip",
         [] {
             printing::WriteIssueSlip({1, 0, 0, QStringLiteral("7"), QDate(2026, 7, 14)});
             core::ShowReportViewer(printing::IssueSlipReport);
         },
         {2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QList<int> pauses;
        QList<bool> busy;
        // The watcher sees each pause as it happens, and notes whether the wait cursor is the
        // override cursor at that moment.
        sys::setDelayWatcherForTesting([&](int ms) {
            pauses << ms;
            busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });
        c.print();
        sys::setDelayWatcherForTesting({});
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(busy, QList<bool>(c.pauses.size(), true));
        // After the print no override cursor is left, so the busy pointer was undone.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(responder->boxes.isEmpty());
    }
}

// A list of every card shows its first page while the rest of its barcodes
// are still to be drawn; copy B takes the whole list once the viewer has read it.
TEST_F(CardPrintsTest, ALongCardListShowsItsFirstPageBeforeEveryBarcodeIsDrawn) {
    constexpr int Cards = 1200;
    // A recursive query inserts 1,200 cards with numbers 5001 to 6200 and names "Reader 1" to
    // "Reader 1200".
    core::mainDb().execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, SessionName, OD1) "
                       "SELECT i, 5000 + i, 1, 'VIII-B', 'R' || i, 'Reader ' || i, '2026-27', '2027-03-31' FROM n")
            .arg(Cards));
    QList<qint64> ids;
    // The ids are given from 1200 down to 1. So the first page holds card 1200 (picture 6200.jpg),
    // and card 1 (5001.jpg) comes last.
    for (int i = Cards; i >= 1; --i)   // the order checked, not the cards' own
        ids << i;
    printing::PrintCardList(ids);
    QWidget* window = cardList();
    ASSERT_NE(window, nullptr);
    auto* preview = mustFind<report::ReportPreview>(window, QStringLiteral("CrystalReport1"));
    // Fewer rows than cards are in the report when the window first shows, and copy B is still
    // empty.
    EXPECT_LT(preview->report()->rows().count(), Cards);
    const QString bar = sys::programFile(QStringLiteral("Bar"));
    EXPECT_TRUE(QFile::exists(bar + QStringLiteral("/%1.jpg").arg(5000 + Cards)));
    EXPECT_FALSE(QFile::exists(bar + QStringLiteral("/5001.jpg"))) << "every barcode was drawn before the list showed";
    EXPECT_TRUE(copyB().isEmpty());

    // Events are processed until the report is laid out, with a cap so a stalled load fails
    // instead of hanging.
    for (int turn = 0; turn < 100000 && !preview->report()->isLaidOut(); ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(preview->report()->isLaidOut());
    EXPECT_EQ(preview->report()->rows().count(), Cards);
    QList<QVariantMap> rows;
    // Copy B fills only after the layout, so it is polled with events processed between reads.
    for (int turn = 0; turn < 1000 && rows.size() != Cards; ++turn) {
        QCoreApplication::processEvents();
        rows = copyB();
    }
    ASSERT_EQ(rows.size(), Cards);
    for (int row : {0, 1, 600, Cards - 1})
        EXPECT_EQ(rows[row].value(QStringLiteral("T4")).toString(), QStringLiteral("Reader %1").arg(Cards - row)) << row;
    EXPECT_TRUE(QFile::exists(bar + QStringLiteral("/5001.jpg")));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// A long list whose report file is missing: the print fails as a short one
// does, copy B keeps its rows, and nothing of the print is kept for a viewer.
TEST_F(CardPrintsTest, ALongListWhoseReportFileIsMissingKeepsNothingForAViewer) {
    int given = 0;
    // The row source gives up to count rows each call and returns whether more remain, 900 in all.
    // given counts the rows it has handed out.
    const printing::ListedRows rows{[&](int count, const std::function<void(const printing::PrintRow&)>& take) {
                                        for (int i = 0; i < count && given < 900; ++i, ++given)
                                            take(printing::PrintRow().set(QStringLiteral("T1"), QStringLiteral("Reader %1").arg(given)));
                                        return given < 900;
                                    },
                                    900};
    try {
        printing::printToReportFile(QStringLiteral("No Such List.rpt"), rows);
        ADD_FAILURE() << "the missing file was not said";
    } catch (const AppError& e) {
        // Error 53 is the one the test expects when the report file cannot be found.
        EXPECT_EQ(e.number(), 53);
    }
    // Fewer than 900 rows handed out shows the rows were pulled as needed, not all read before the
    // report file was opened.
    EXPECT_LT(given, 900) << "the whole list was read before its report was opened";
    EXPECT_TRUE(copyB().isEmpty());
    // Neither copy B nor a kept row store for the "Printing" viewer holds anything from the failed
    // print.
    EXPECT_FALSE(printing::keepsRowsForTesting(core::companyListDb(), QStringLiteral("Printing")));
}
