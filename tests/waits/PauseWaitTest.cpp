// The fixed pauses (the slip's, then the viewer's) with no other desk: a click
// or a key made during the first is refused, never handed to the second or
// to whatever window comes up afterwards.
#include "CirculationData.h"
#include "WaitFixture.h"

#include "core/Databases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SlipPauseTest : public WaitTest {};

TEST_F(SlipPauseTest, InputDuringTheSlipsPauseIsRefusedAndTheIssueStandsAlone) {
    const struct {
        const char* name;
        const char* keys;   // none: the issue screen's Close clicked
    } cases[] = {{"nothing meanwhile", ""}, {"the screen's Close clicked", nullptr}, {"Return pressed", "Return"}};
    // The card takes one more copy in each case.
    const qint64 group = testdata::addGroup("Class 5", 5, 14, 2);
    testdata::addCard(11, "Asha", group);
    testdata::addBook("100", "Atlas", "BC-100");
    testdata::addBook("101", "Botany");
    testdata::addBook("102", "Chemistry");
    core::mainDb().execute("UPDATE Options SET OT5 = 'Y'");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* save = issueReadyToSave(QStringLiteral("11"), QString::number(100 + n));
        ASSERT_NE(save, nullptr);
        QPointer<QWidget> screen = ui::openScreen(QStringLiteral("frmBookIssue"));
        seen.clear();
        viewerShows = 0;
        answers = {int(ui::Yes)};
        std::atomic<bool> slipAsked{false};
        onBox = [&](const QString& text) {
            if (text == QLatin1String("Do You want to Print Slip"))
                slipAsked = true;
        };
        const QPoint saveAt = centre(save), closeAt = centre(mustFind<QPushButton>(screen, "cmdClose"));
        const auto viewerUp = [] {
            for (QWidget* w : QApplication::allWidgets())
                if (w->objectName() == QLatin1String("frmCRViewer") && w->isVisible())
                    return true;
            return false;
        };
        drive(
            [&](Person& p) {
                p.click(saveAt);
                // The slip's pause begins as the question is answered.
                for (int waited = 0; !slipAsked && waited < 60000; waited += 5)
                    p.pause(5);
                if (!c.keys)
                    p.click(closeAt);
                else if (*c.keys)
                    p.keys({c.keys});
                p.sync();
            },
            [&] { return viewerShows > 0 && !seen.empty(); });
        // The viewer's own pause and whatever it let through are over.
        QTest::qWait(3000);
        onBox = {};
        ASSERT_FALSE(screen.isNull()) << "the issue screen went away during the pause";
        EXPECT_EQ(boxTexts(), (QStringList{"Book has been issued successfully.\n", "Do You want to Print Slip"}));
        EXPECT_EQ(storedCount(schoolFile(), "SELECT COUNT(*) FROM Voucher"), n + 1);
        EXPECT_EQ(mustFind<QPushButton>(screen, "cmdAdd")->text(), "&Add") << "a second issue was begun";
        EXPECT_TRUE(viewerUp());
        // The slip stays in front of the issue screen until the person closes it.
        ASSERT_NE(front(), nullptr);
        EXPECT_EQ(front()->objectName(), "frmCRViewer");
        expectQuietFile();
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("frmCRViewer"))
                w->close();
        QApplication::processEvents();
        ++n;
    }
}

}

// The slip as a person meets it, its boxes shown for real and answered by
// Return: the viewer comes up in front of the issue screen and stays there,
// with the keyboard, until the person closes it.
TEST_F(SlipPauseTest, TheSlipStaysInFrontOfTheIssueScreen) {
    const qint64 group = testdata::addGroup("Class 5", 5, 14, 2);
    testdata::addCard(11, "Asha", group);
    testdata::addBook("100", "Atlas", "BC-100");
    core::mainDb().execute("UPDATE Options SET OT5 = 'Y'");
    QPushButton* save = issueReadyToSave(QStringLiteral("11"), QStringLiteral("100"));
    ASSERT_NE(save, nullptr);
    QPointer<QWidget> screen = ui::openScreen(QStringLiteral("frmBookIssue"));
    ui::setResponder({});   // the boxes come up as they do at a desk
    const QPoint saveAt = centre(save);
    drive(
        [&](Person& p) {
            p.click(saveAt);
            p.answerBox(1, "Return");   // "Book has been issued successfully."
            p.answerBox(2, "Return");   // "Do You want to Print Slip": Yes
            p.sync();
        },
        [&] { return viewerShows > 0; });
    QTest::qWait(3000);   // the viewer's own pause, and whatever waited for it

    EXPECT_EQ(boxesShownForReal, 2) << boxTexts().join("|").toStdString();
    EXPECT_EQ(storedCount(schoolFile(), "SELECT COUNT(*) FROM Voucher"), 1);
    ASSERT_FALSE(screen.isNull());
    ASSERT_NE(front(), nullptr);
    EXPECT_EQ(front()->objectName(), "frmCRViewer") << "the issue screen came in front of the slip";
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus->window() == main && !screen->isAncestorOf(focus))
        << "the keyboard is on the issue screen";
    expectQuietFile();
}
