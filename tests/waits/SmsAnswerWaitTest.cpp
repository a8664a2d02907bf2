// An SMS gateway's answer that comes while a save waits for another desk: it
// is shown, and the slip it may offer looked up, only once the save's handler
// has returned, never inside the wait on the connection that waits.
#include "CirculationData.h"
#include "LoopbackGateway.h"
#include "ScriptedTransfer.h"
#include "SmsFixture.h"
#include "WaitFixture.h"

#include "core/Databases.h"
#include "platform/net/HttpGet.h"
#include "platform/ui/ScreenRegistry.h"
#include "sms/SmsGateway.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SmsAnswerWaitTest : public WaitTest {
protected:
    void SetUp() override {
        WaitTest::SetUp();
        net::setTimeoutsForTesting(20000, 40000);
    }
    void TearDown() override {
        sms::cancelBackgroundRequests();
        net::setTimeoutsForTesting(0, 0);
        WaitTest::TearDown();
    }
    LoopbackGateway gateway;
};

TEST_F(SmsAnswerWaitTest, TheAnswerWaitsForTheSaveAndTheSaveIsStored) {
    const qint64 group = testdata::addGroup("Class 5", 2, 14, 2);
    testdata::addCard(11, "Asha", group);
    testdata::addBook("100", "Atlas", "BC-100");
    setGateway(gateway.base() + "/send?to=", "&msg=", "");
    addTemplate("Book Issue", "Hi {Member Name}", 1);
    core::mainDb().execute("UPDATE Options SET OT5 = 'Y'");   // the answer's box offers the slip
    gateway.answer(200, "Message queued");
    ScriptedTransfer transfer({ScriptedTransfer::Hold});

    // A book issued: stored at once, its SMS still on its way.
    QWidget* issue = openIssueEntry(QStringLiteral("11"), QStringLiteral("100"));
    ASSERT_NE(issue, nullptr);
    mustFind<QPushButton>(issue, "cmdAdd")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transfer.requests() == 1; }, 60000));
    ASSERT_EQ(seen.size(), 0u) << boxTexts().join(" | ").toStdString();

    // Then a group, saved while another desk saves; the answer comes meanwhile.
    QWidget* screen = ui::showScreen(QStringLiteral("frmGroup"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    auto* save = mustFind<QPushButton>(screen, "cmdAdd");
    save->click();
    QTest::keyClicks(mustFind<QLineEdit>(screen, "txtGroupName"), "Waiting Group");
    QApplication::processEvents();
    const QPoint saveAt = centre(save);
    answers = {int(ui::No)};   // no slip
    ASSERT_NO_FATAL_FAILURE(hold());
    drive(
        [&](Person& p) {
            p.click(saveAt);
            p.sync();
            transfer.release();
            // The answer is back on the program's thread's queue.
            for (int waited = 0; gateway.requests().empty() && waited < 60000; waited += 10)
                p.pause(10);
            p.pause(500);
            p.sync();
            p.release();
            p.sync();
        },
        [&] { return seen.size() >= 2; });
    sms::finishBackgroundRequests();
    QTest::qWait(200);

    EXPECT_EQ(boxesWhileHeld(), QStringList{}) << "boxes came while the save waited";
    EXPECT_TRUE(boxTexts().contains("New Group has been Added.")) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(boxTexts().contains("Book has been issued successfully.\nMessage queued")) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(storedCount(schoolFile(), "SELECT COUNT(*) FROM Group1 WHERE GroupName = 'Waiting Group'"), 1);
    EXPECT_EQ(storedCount(schoolFile(), "SELECT COUNT(*) FROM Voucher"), 1);
    expectQuietFile();
}

}
