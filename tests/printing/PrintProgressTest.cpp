// The prints of the card screen and the books list hold the screen while they
// draw barcodes, write their rows, take their fixed pause and lay out their
// pages: one progress window shows the whole print from half a second on, as
// the lists' long prints do, and goes when the preview shows.
#include "PrintTestData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/Clock.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/CardPrints.h"
#include "printing/PrintingScreens.h"
#include "printing/ReportNumbers.h"
#include "printing/StickerSheet.h"
#include "support/ProgramFolderFixture.h"
#include "support/WorkWatch.h"

#include <functional>

namespace {

const char* const Names[] = {"Asha Verma", "Ravi Kumar", "Fatima Khan", "Arjun Das", "Meera Iyer", "Kabir Singh"};

class PrintProgressTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        printing::registerScreens();
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"));
    }
    // `count` cards of class VIII-B, numbered from 101; their keys.
    static QList<qint64> cards(int count) {
        db::Transaction tx(core::mainDb());
        QList<qint64> ids;
        for (int i = 1; i <= count; ++i) {
            core::mainDb().execute(
                QStringLiteral("INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, SessionName, OD1) "
                               "VALUES (?, ?, 1, 'VIII-B', ?, ?, '2026-27', '2027-03-31')"),
                {i, 100 + i, QStringLiteral("R%1").arg(i), QString::fromLatin1(Names[i % 6])});
            ids << i;
        }
        tx.commit();
        return ids;
    }
    static QList<printing::StickerBook> copies(int count) {
        QList<printing::StickerBook> books;
        for (int i = 1; i <= count; ++i) {
            printing::StickerBook b;
            b.accessionNo = QString::number(1000 + i);
            b.details = {QStringLiteral("Wings of Fire vol. %1").arg(i)};
            books << b;
        }
        return books;
    }
};

}

// The pause before the preview comes first on the clock: the window shows
// half a second into it, says what the print does, and goes with the print.
TEST_F(PrintProgressTest, APrintsPauseShowsItsWindowWithinASecond) {
    const struct {
        const char* print;
        std::function<void()> run;
        const char* preview;
    } prints[] = {
        {"identity cards", [] { printing::PrintIdentityCards(cards(3)); }, "frmCRViewer"},
        {"stickers",
         [] {
             core::ReportNo = printing::StickerCatalogueReport;
             printing::PrintBarcodeStickers(QString(), copies(3));
         },
         "frmReport"},
    };
    for (const auto& p : prints) {
        SCOPED_TRACE(p.print);
        WorkWatch watch(0);
        const qint64 begun = watch.clock();
        p.run();
        ASSERT_FALSE(watch.paintedAt.empty()) << "nothing showed the print";
        EXPECT_LE(watch.paintedAt.front() - begun, 1000);
        EXPECT_EQ(watch.words.first(), QStringLiteral("Opening the preview..."));
        EXPECT_EQ(watch.titles.first(), QStringLiteral("Printing"));
        EXPECT_FALSE(ui::WorkProgress::shownForTesting()) << "the window goes with the print";
        EXPECT_NE(ui::openScreen(QLatin1String(p.preview)), nullptr);
        ui::closeScreen(QLatin1String(p.preview));
    }
}

// Many cards: the barcodes drawn and the rows written each show how far they
// are, repainted at least once a second; the pages after the first are laid
// out once the preview shows. Time is the clock service's, ten milliseconds
// at each reading.
TEST_F(PrintProgressTest, ManyCardsShowEachStepOfThePrintAsItGoes) {
    const QList<qint64> ids = cards(150);
    const struct {
        const char* print;
        std::function<void()> run;
    } prints[] = {{"identity cards", [&] { printing::PrintIdentityCards(ids); }},
                  {"card list", [&] { printing::PrintCardList(ids); }}};
    for (const auto& p : prints) {
        SCOPED_TRACE(p.print);
        WorkWatch watch(10);
        watch.picture = QStringLiteral("card-print-progress");
        const qint64 begun = watch.clock();
        p.run();
        const qint64 ended = watch.clock();
        ASSERT_FALSE(watch.paintedAt.empty()) << "nothing showed the print";
        ASSERT_GT(ended - begun, 3000) << "the print took seconds on the clock";
        EXPECT_LE(watch.paintedAt.front() - begun, 1000);
        EXPECT_LE(watch.longestGap(watch.paintedAt.front(), ended), 1000);
        EXPECT_TRUE(watch.words.first().startsWith(QStringLiteral("Drawing the barcodes: "))) << watch.words.join('|').toStdString();
        EXPECT_FALSE(watch.sharesWhile(QStringLiteral("Writing the rows: ")).isEmpty()) << watch.words.join('|').toStdString();
        EXPECT_FALSE(ui::WorkProgress::shownForTesting());
    }
}
