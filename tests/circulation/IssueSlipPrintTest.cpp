#include "CirculationData.h"
#include "VoucherScreenFixture.h"
#include "circulation/CirculationScreens.h"
#include "circulation/CirculationSeams.h"
#include "circulation/frmBookIssue.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "printing/frmCRViewer.h"
#include "platform/system/Clock.h"
#include "support/InputBurst.h"
#include "support/SecondDesk.h"
#include "support/WorkWatch.h"

using circulation::frmBookIssue;

// The issue screen with the real slip writer and report viewer behind it.
class IssueSlipPrint : public VoucherScreenTest {
protected:
    void SetUp() override {
        VoucherScreenTest::SetUp();
        circulation::registerScreens();   // installs the slip writer
        printing::registerScreens();
        core::mainDb().execute("UPDATE Company SET CompanyName = 'Riverside School Library'");
        core::mainDb().execute("UPDATE Options SET OT5 = 'Y'");
        open<frmBookIssue>();
    }
    void TearDown() override {
        circulation::setIssueSlipWriter({});
        VoucherScreenTest::TearDown();
    }
    void startWith(const QString& cardNo, const QString& accession) {
        click("cmdAdd");
        enter("txtCardNo", cardNo);
        enter("txtAccessionNo", accession);
    }
    static const report::Report* shownSlip() {
        auto* viewer = qobject_cast<frmCRViewer*>(ui::openScreen("frmCRViewer"));
        return viewer ? viewer->CRViewer1->report() : nullptr;
    }
};

TEST_F(IssueSlipPrint, ASaveOffersTheSlipAndYesShowsIt) {
    startWith("11", "100");
    responder->clear();
    responder->answer(ui::OK);
    responder->answer(ui::Yes);
    click("cmdAdd");
    ASSERT_EQ(responder->texts().last(), "Do You want to Print Slip");
    const report::Report* slip = shownSlip();
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(slip->layout().name, "IssueSlip");
    ASSERT_EQ(slip->rows().count(), 1);
    EXPECT_EQ(slip->rows().value(0, "T4").toString(), "Asha");
    EXPECT_EQ(slip->rows().value(0, "T16").toString(), "Atlas");
    EXPECT_EQ(slip->rows().value(0, "FromDate").toString(), "2026-03-05");
    EXPECT_EQ(slip->rows().value(0, "ToDate").toString(), "2026-03-19");
    EXPECT_EQ(slip->rows().value(0, "c1").toString(), "Riverside School Library");
}

// The slip shows after two fixed pauses (before the viewer and in it): the
// print's window shows within a second of Yes, and goes as the slip shows.
TEST_F(IssueSlipPrint, TheSlipsPausesShowThePrintsWindow) {
    startWith("11", "100");
    responder->clear();
    responder->answer(ui::OK);
    responder->answer(ui::Yes);
    WorkWatch watch(0);
    const qint64 begun = watch.clock();
    click("cmdAdd");
    ASSERT_EQ(responder->texts().last(), "Do You want to Print Slip");
    ASSERT_NE(shownSlip(), nullptr);
    ASSERT_FALSE(watch.paintedAt.empty()) << "nothing showed the print";
    EXPECT_LE(watch.paintedAt.front() - begun, 1000);
    EXPECT_EQ(watch.words.first(), "Opening the preview...");
    EXPECT_FALSE(ui::WorkProgress::shownForTesting());
}

// Both desks print through the one print table of the company list: the other
// desk's slip, written while this desk's question is open, does not show here.
TEST_F(IssueSlipPrint, TheViewerShowsThisDesksSlipThoughAnotherDeskPrintedSince) {
    startWith("11", "100");
    SecondDesk other(file("Companies12.mdb"));
    ui::setResponder([&](const ui::BoxRecord& box) {
        if (!(box.style & ui::YesNo))
            return ui::BoxAnswer{ui::OK, {}};
        other.run("DELETE FROM Printing");
        other.run("INSERT INTO Printing (T4, T16, c1) VALUES ('Other desk member', 'Other book', 'Riverside School Library')");
        return ui::BoxAnswer{ui::Yes, {}};
    });
    click("cmdAdd");
    const report::Report* slip = shownSlip();
    ASSERT_NE(slip, nullptr);
    ASSERT_EQ(slip->rows().count(), 1);
    EXPECT_EQ(slip->rows().value(0, "T4").toString(), "Asha");
    EXPECT_EQ(slip->rows().value(0, "T16").toString(), "Atlas");
}

TEST_F(IssueSlipPrint, AFailedSlipIsReportedOnceAndNeitherOfferedNorShown) {
    core::mainDb().execute("DELETE FROM Company");
    startWith("11", "100");
    responder->clear();
    responder->answer(ui::OK);
    click("cmdAdd");
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_TRUE(responder->texts()[0].startsWith("Info No. : 3021"));
    EXPECT_EQ(responder->texts()[1], "Book has been issued successfully.\n");
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Issue") << "the issue stays stored";
    EXPECT_EQ(ui::openScreen("frmCRViewer"), nullptr);

    responder->clear();
    click("cmdPrint");
    EXPECT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(ui::openScreen("frmCRViewer"), nullptr);
    EXPECT_EQ(core::ReportNo, 0);
}

// The slip is shown after a wait. A button clicked (or pressed by keys) on
// the issue screen during that wait is refused, as behind a dialog box: the
// save ends as it always does, and nothing acts later on what came up since.
TEST_F(IssueSlipPrint, AButtonClickedWhileTheSlipWaitsIsRefused) {
    struct Case {
        const char* button;
        int tabs;   // 0: clicked; else reached by Tab from Add and pressed by Enter
    };
    const Case cases[] = {{"cmdLast", 0}, {"cmdFirst", 0}, {"cmdLast", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " after " << c.tabs << " Tabs");
        core::mainDb().execute("DELETE FROM Voucher");
        core::mainDb().execute("UPDATE Book SET Status = 'Available', IssueID = 0, CardID = 0");
        startWith("11", "100");
        responder->clear();
        responder->answer(ui::OK);
        responder->answer(ui::Yes);
        QList<int> waits;   // the slip's, then the viewer's own
        sys::setDelayWatcherForTesting([&](int ms) {
            waits << ms;
            if (waits.size() > 1)
                return;
            if (c.tabs == 0)
                clickAhead(button(c.button));
            else
                keysAhead(screen, QString(c.tabs, QLatin1Char('\t')) + QLatin1Char('\r'));
        });
        clickAhead(button("cmdAdd"));
        sys::setDelayWatcherForTesting({});
        takeTurn();
        takeTurn();
        ASSERT_EQ(waits.value(0), 2500);
        ASSERT_EQ(responder->texts().last(), "Do You want to Print Slip");
        ASSERT_NE(shownSlip(), nullptr);
        EXPECT_EQ(testdata::count("SELECT count(*) FROM Voucher"), 1);
        EXPECT_EQ(box("txtVoucherId")->text(), "");
        EXPECT_EQ(box("txtAccessionNo")->text(), "");
        EXPECT_EQ(button("cmdAdd")->text(), "&Add");
        EXPECT_EQ(responder->boxes.size(), 2) << "nothing acted after the save";
        click("cmdClose");
        takeTurn();
        core::ModifyMode = 0;   // opened again as the menu opens it
        open<frmBookIssue>();
    }
}
