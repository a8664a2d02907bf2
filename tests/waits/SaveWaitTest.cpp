// A save that waits for another desk's long enough for the wait to say so, and
// what the person does meanwhile: keys, clicks and window-manager closes aimed
// at the program's windows, before the wait's window shows or after, are
// refused, as a modal window refuses them; Esc, and the wait window's Cancel,
// close and Alt+F4, leave the wait, and the save then fails with nothing
// stored and the entry kept; Return does not. Whatever happens, every success
// box stands for a stored row, and the desk leaves no journal and no lock
// behind.
#include "CirculationData.h"
#include "WaitFixture.h"

#include "platform/ui/ScreenRegistry.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

const QString StoppedWaiting = QStringLiteral("You stopped waiting for the other desk's save");

// Where the person's hands go on the screen that waits, worked out before.
struct Spots {
    QPoint save;
    QPoint remarks;       // the group screen's
    QPoint last;          // the voucher screen's
    QPoint close;         // the screen's own Close button
    QPoint windowClose;   // the close of the screen's window in the workspace
};

struct During {
    const char* name;
    std::function<void(Person&, const Spots&)> act;
    bool leavesTheWait;   // the save is then not done
};

class SaveWaitTest : public WaitTest, public ::testing::WithParamInterface<During> {
protected:
    // Both checks every case ends with, whatever the screen.
    void expectHonestEnd(const QString& successText, qint64 stored) {
        const auto shown = std::count_if(seen.begin(), seen.end(), [&](const SeenBox& b) { return b.text == successText; });
        EXPECT_EQ(shown, stored) << "success boxes and stored rows differ: " << boxTexts().join(" | ").toStdString();
        EXPECT_EQ(boxesWhileHeld(StoppedWaiting), QStringList{}) << "boxes came while the program waited";
        if (GetParam().leavesTheWait) {
            EXPECT_EQ(stored, 0);
            ASSERT_EQ(seen.size(), 1u) << boxTexts().join(" | ").toStdString();
            EXPECT_TRUE(seen.front().text.contains(StoppedWaiting)) << seen.front().text.toStdString();
        } else {
            EXPECT_EQ(stored, 1);
            EXPECT_EQ(boxTexts(), QStringList{successText});
        }
        expectQuietFile();
    }
    // The save pressed, what the person does meanwhile, then the other desk done.
    void saveWhileHeld(const Spots& spots, const std::function<bool()>& settled) {
        const QList<QMdiSubWindow*> screens = area->subWindowList();
        ASSERT_NO_FATAL_FAILURE(hold());
        drive(
            [&](Person& p) {
                p.click(spots.save);
                GetParam().act(p, spots);
                p.sync();
                // The save waits on past its silent second, and a while after
                // the person's hands rest.
                p.waitPastTheSilence();
                p.pause(500);
                p.sync();
                p.release();
                p.sync();
            },
            settled);
        EXPECT_EQ(area->subWindowList(), screens) << "a screen opened or closed while the save waited";
    }
};

// The person's hands on the program, or on the other desk's wait window.
const During kDuring[] = {
    {"NothingMeanwhile", [](Person&, const Spots&) {}, false},
    {"KeysTypedIntoTheRemarks", [](Person& p, const Spots& s) { p.click(s.remarks); p.type("XYZ"); }, false},
    {"SaveClickedAgain", [](Person& p, const Spots& s) { p.click(s.save); }, false},
    {"SpaceOnTheSaveButton", [](Person& p, const Spots&) { p.keys({"space"}); }, false},
    {"EnterTwice", [](Person& p, const Spots&) { p.keys({"Return", "Return"}); }, false},
    {"TheScreensWindowClosed", [](Person& p, const Spots& s) { p.click(s.windowClose); }, false},
    {"TheScreensCloseClicked", [](Person& p, const Spots& s) { p.click(s.close); }, false},
    {"LastClicked", [](Person& p, const Spots& s) { p.click(s.last); }, false},
    {"TheBooksListsKey", [](Person& p, const Spots&) { p.keys({"F7"}); }, false},
    {"AltF4OnTheMainWindow", [](Person& p, const Spots&) { p.keys({"alt+F4"}); }, false},
    {"TheMainWindowClosedByTheManager", [](Person& p, const Spots&) { p.closeMainWindowByManager(); }, false},
    {"EscBeforeTheWaitWindowShows", [](Person& p, const Spots&) { p.keys({"Escape"}); }, true},
    {"CancelClicked", [](Person& p, const Spots&) { p.waitForWaitWindow(); p.click(p.waitWindowCancel()); }, true},
    {"SpaceOnTheWaitWindow", [](Person& p, const Spots&) { p.waitForWaitWindow(); p.keys({"space"}); }, true},
    {"ReturnOnTheWaitWindow", [](Person& p, const Spots&) { p.waitForWaitWindow(); p.keys({"Return"}); }, false},
    {"EscOnTheWaitWindow", [](Person& p, const Spots&) { p.waitForWaitWindow(); p.keys({"Escape"}); }, true},
    {"AltF4OnTheWaitWindow", [](Person& p, const Spots&) { p.waitForWaitWindow(); p.keys({"alt+F4"}); }, true},
    {"TheWaitWindowsTitleBarClose",
     [](Person& p, const Spots&) {
         p.waitForWaitWindow();
         // The manager's close stands at the right end of its title bar, just above the window.
         const QRect g = p.waitWindowGeometry();
         p.click({g.right() - 9, g.top() - 10});
     },
     true},
};

void PrintTo(const During& during, std::ostream* out) { *out << during.name; }

std::string caseName(const ::testing::TestParamInfo<During>& info) { return info.param.name; }

// The group screen: a new group typed, its save pressed while another desk saves.
class GroupSaveWaitTest : public SaveWaitTest {};

TEST_P(GroupSaveWaitTest, EverySuccessIsStoredAndNothingRunsInsideTheWait) {
    const During& during = GetParam();
    if (QString::fromLatin1(during.name) == QLatin1String("LastClicked"))
        GTEST_SKIP() << "the group screen has no Last";
    QWidget* opened = ui::showScreen(QStringLiteral("frmGroup"));
    ASSERT_NE(opened, nullptr);
    QPointer<QWidget> screen = opened;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    auto* save = mustFind<QPushButton>(screen, "cmdAdd");
    save->click();
    ASSERT_EQ(save->text(), "&Save");
    auto* name = mustFind<QLineEdit>(screen, "txtGroupName");
    auto* remarks = mustFind<QLineEdit>(screen, "txtRemarks");
    QTest::keyClicks(name, "Waiting Group");
    remarks->setFocus();
    QTest::keyClicks(remarks, "rem");
    // Whatever the box shows at any moment, the wait's included.
    QStringList remarksShown;
    QObject::connect(remarks, &QLineEdit::textChanged, remarks, [&](const QString& t) { remarksShown << t; });
    save->setFocus();   // as after a click on it
    QApplication::processEvents();
    const Spots spots{centre(save), centre(remarks), {}, centre(mustFind<QPushButton>(screen, "cmdClose")),
                      closeButtonOf(screen)};

    saveWhileHeld(spots, [&] { return !seen.empty(); });

    ASSERT_FALSE(screen.isNull()) << "the screen went away while its save waited";
    EXPECT_FALSE(remarksShown.join('|').contains("XYZ")) << remarksShown.join(" | ").toStdString();
    const QString file = schoolFile();
    const qint64 stored = storedCount(file, "SELECT COUNT(*) FROM Group1 WHERE GroupName = 'Waiting Group'");
    expectHonestEnd(QStringLiteral("New Group has been Added."), stored);
    if (stored == 1) {
        EXPECT_EQ(storedCount(file, "SELECT COUNT(*) FROM Group1 WHERE GroupName = 'Waiting Group' AND Remarks = 'rem'"), 1);
    }
    if (during.leavesTheWait) {
        EXPECT_EQ(name->text(), "Waiting Group");
        EXPECT_EQ(remarks->text(), "rem");
        EXPECT_EQ(save->text(), "&Save");
    }
}

INSTANTIATE_TEST_SUITE_P(Person, GroupSaveWaitTest, ::testing::ValuesIn(kDuring), caseName);

// The issue screen: a copy issued to a card, saved while another desk saves.
class IssueSaveWaitTest : public SaveWaitTest {};

TEST_P(IssueSaveWaitTest, EverySuccessIsStoredAndNothingRunsInsideTheWait) {
    const During& during = GetParam();
    if (QString::fromLatin1(during.name) == QLatin1String("KeysTypedIntoTheRemarks"))
        GTEST_SKIP() << "the issue screen has no remarks";
    const qint64 group = testdata::addGroup("Class 5", 2, 14, 2);
    testdata::addCard(11, "Asha", group);
    testdata::addBook("100", "Atlas", "BC-100");
    QPushButton* save = issueReadyToSave(QStringLiteral("11"), QStringLiteral("100"));
    ASSERT_NE(save, nullptr);
    QPointer<QWidget> screen = ui::openScreen(QStringLiteral("frmBookIssue"));
    ASSERT_EQ(seen.size(), 0u) << boxTexts().join(" | ").toStdString();
    const Spots spots{centre(save), {}, centre(mustFind<QPushButton>(screen, "cmdLast")),
                      centre(mustFind<QPushButton>(screen, "cmdClose")), closeButtonOf(screen)};

    saveWhileHeld(spots, [&] { return !seen.empty(); });

    ASSERT_FALSE(screen.isNull()) << "the screen went away while its save waited";
    const qint64 stored = storedCount(schoolFile(), "SELECT COUNT(*) FROM Voucher");
    expectHonestEnd(QStringLiteral("Book has been issued successfully.\n"), stored);
    if (during.leavesTheWait) {
        EXPECT_EQ(mustFind<QLineEdit>(screen, "txtCardNo")->text(), "11");
        EXPECT_EQ(mustFind<QLineEdit>(screen, "txtAccessionNo")->text(), "100");
    }
}

INSTANTIATE_TEST_SUITE_P(Person, IssueSaveWaitTest, ::testing::ValuesIn(kDuring), caseName);

}
