// The counter worked as a librarian works it, through the window system: the
// keyboard moved on by Tab or a click, Save clicked, a scanner's burst of keys,
// Return in a type-ahead box, Esc and Close on a preview shown maximised in
// the workspace, a path typed into an import pane.
#include "CirculationData.h"
#include "WaitFixture.h"

#include "circulation/VoucherRecord.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/StickerSheet.h"
#include "support/Pictures.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTextEdit>
#include <QTreeWidget>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

// Keys typed as a person types them, and as a scanner sends them.
void typeAtAPersonsPace(const QString& text) { runTool({"xdotool", "type", "--delay", "150", text}); }
// A scanner's digits and its closing Return in one burst (xdotool's typed
// "\n" would be a line feed, not Return).
void scan(const QString& digits) {
    QStringList burst{"xdotool", "key", "--delay", "0"};
    for (const QChar d : digits)
        burst << QString(d);
    runTool(burst << QStringLiteral("Return"));
}
void press(const char* key) { runTool({"xdotool", "key", QLatin1String(key)}); }

// Processors kept busy beside the program, as on a loaded machine; stopped
// (each by its own id) when it goes.
class BusyLoops {
public:
    explicit BusyLoops(int count) {
        for (int i = 0; i < count; ++i) {
            auto* loop = new QProcess;
            // Below the desktop's priority, as a machine's background work:
            // the test's own keys still leave it as a scanner's burst.
            loop->start(QStringLiteral("nice"), {QStringLiteral("-n"), QStringLiteral("19"), QStringLiteral("sh"),
                                                 QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            loops_.push_back(loop);
        }
    }
    ~BusyLoops() {
        for (QProcess* loop : loops_) {
            loop->kill();
            loop->waitForFinished(5000);
            delete loop;
        }
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<QProcess*> loops_;
};

// The texts of the boxes shown for real, as they come up.
class ShownBoxes : public QObject {
public:
    ShownBoxes() { qApp->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                texts << box->text();
        return false;
    }
};

class CounterDeskTest : public WaitTest {
protected:
    void SetUp() override {
        WaitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        group = testdata::addGroup("Class 5", 2, 14, 2);
        asha = testdata::addCard(11, "Asha", group);
        atlas = testdata::addBook("100", "Atlas", "BC-100");
        botany = testdata::addBook("101", "Botany");
    }
    // A screen opened and a new voucher (or card) begun on it, as its Add does.
    QWidget* begin(const char* name) {
        QWidget* screen = ui::showScreen(QLatin1String(name));
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
        mustFind<QPushButton>(screen, "cmdAdd")->click();
        QApplication::processEvents();
        return screen;
    }
    // What the program does after the person's last input (a look-up once the
    // box is left) comes within this; a busy machine gets a minute.
    static bool soon(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    static QString text(QWidget* screen, const char* box) { return mustFind<QLineEdit>(screen, box)->text(); }

    qint64 group = 0, asha = 0, atlas = 0, botany = 0;
};

// Tab or a click out of Card No. and Accession No. looks up what was typed,
// as Return does; Save clicked then issues the copy to the card.
TEST_F(CounterDeskTest, LeavingTheIssueBoxesByTabOrAClickFindsTheCardAndTheCopy) {
    const struct {
        const char* way;
        const char* typed;
        qint64 book;
        const char* title;
    } cases[] = {{"Tab", "BC-100", atlas, "Atlas"}, {"a click", "101", botany, "Botany"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        QWidget* screen = begin("frmBookIssue");
        ASSERT_NE(screen, nullptr);
        const bool byTab = QLatin1String(c.way) == QLatin1String("Tab");
        const QPoint card = centre(mustFind<QLineEdit>(screen, "txtCardNo")),
                     accession = centre(mustFind<QLineEdit>(screen, "txtAccessionNo")),
                     srNo = centre(mustFind<QLineEdit>(screen, "txtSrNo")),
                     save = centre(mustFind<QPushButton>(screen, "cmdAdd"));
        seen.clear();
        drive(
            [&](Person& p) {
                p.click(card);
                typeAtAPersonsPace(QStringLiteral("11"));
                byTab ? press("Tab") : p.click(accession);
                typeAtAPersonsPace(QLatin1String(c.typed));
                byTab ? press("Tab") : p.click(srNo);
                p.sync();
            },
            [] { return true; });
        EXPECT_TRUE(soon([&] { return text(screen, "txtTitle") == QLatin1String(c.title); }))
            << text(screen, "txtTitle").toStdString();
        EXPECT_EQ(text(screen, "txtName"), "Asha");
        EXPECT_EQ(text(screen, "txtAccessionNo"), testdata::bookField(c.book, "AccessionNo").toString());
        EXPECT_EQ(boxTexts(), QStringList{});
        drive([&](Person& p) { p.click(save); p.sync(); }, [] { return true; });
        EXPECT_TRUE(soon([&] { return !seen.empty(); }));
        EXPECT_EQ(boxTexts(), QStringList{"Book has been issued successfully.\n"});
        EXPECT_EQ(testdata::bookField(c.book, "CardID").toLongLong(), asha);
    }
    expectQuietFile();
}

// On the receipt screen the same, and then the next book scanned into the days
// box before the save is refused there: the receipt stores the fine due.
TEST_F(CounterDeskTest, AReceiptLeftByTabStoresTheFineDueThoughTheNextBookIsScannedIntoTheDays) {
    testdata::addVoucher(1, "Issue", QDate(2026, 2, 1), 1, asha, atlas);
    circulation::markCopyIssued(core::mainDb(), atlas, 1, "Asha", "R-11", asha, 11, QDate(2026, 2, 1));
    QWidget* screen = begin("frmBookReceipt");
    ASSERT_NE(screen, nullptr);
    const QPoint card = centre(mustFind<QLineEdit>(screen, "txtCardNo")), save = centre(mustFind<QPushButton>(screen, "cmdAdd"));
    drive(
        [&](Person& p) {
            p.click(card);
            typeAtAPersonsPace(QStringLiteral("11"));
            press("Tab");
            typeAtAPersonsPace(QStringLiteral("100"));
            press("Tab");
            p.sync();
        },
        [] { return true; });
    ASSERT_TRUE(soon([&] { return text(screen, "txtDaysDelayed") == QLatin1String("18"); }))
        << text(screen, "txtDaysDelayed").toStdString();   // 32 days out, 14 allowed
    EXPECT_EQ(text(screen, "txtName"), "Asha");
    EXPECT_EQ(text(screen, "txtTotalFine"), "36");
    EXPECT_EQ(boxTexts(), QStringList{}) << "nothing said of a card that holds the book";

    drive([&](Person& p) { scan(QStringLiteral("101")); p.sync(); }, [] { return true; });
    EXPECT_TRUE(soon([&] { return !seen.empty(); })) << text(screen, "txtDaysDelayed").toStdString();
    EXPECT_EQ(boxTexts(), QStringList{"No. of Days Delayed does not take a scan.\n"
                                      "Save this receipt first, then scan the next card or book."});
    EXPECT_EQ(text(screen, "txtDaysDelayed"), "18");

    seen.clear();
    drive([&](Person& p) { p.click(save); p.sync(); }, [] { return true; });
    EXPECT_TRUE(soon([&] { return !seen.empty(); }));
    EXPECT_EQ(boxTexts(), QStringList{"Book has been received successfully\n"});
    const qint64 receipt = core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
    EXPECT_EQ(testdata::voucherField(receipt, "DaysDelayed").toLongLong(), 18);
    EXPECT_DOUBLE_EQ(testdata::voucherField(receipt, "TotalFine").toDouble(), 36);
    EXPECT_EQ(testdata::bookField(atlas, "Status").toString(), "Available");
    expectQuietFile();
}

// Return in the card screen's group box takes the suggestion the list
// highlights, and Save stores the card in that group.
TEST_F(CounterDeskTest, ReturnInTheGroupBoxTakesTheHighlightedSuggestion) {
    const qint64 sixA = testdata::addGroup("Class 6-A", 2, 14, 1);
    QWidget* screen = begin("frmLibraryCard");
    ASSERT_NE(screen, nullptr);
    const QPoint groupBox = centre(mustFind<QLineEdit>(screen, "txtGroupName")),
                 name = centre(mustFind<QLineEdit>(screen, "txtName"));
    seen.clear();
    drive(
        [&](Person& p) {
            p.click(groupBox);
            typeAtAPersonsPace(QStringLiteral("Class 6"));
            press("Return");
            p.click(name);
            typeAtAPersonsPace(QStringLiteral("Meera"));
            press("alt+s");
            p.sync();
        },
        [] { return true; });
    EXPECT_TRUE(soon([&] { return !seen.empty(); }));
    EXPECT_EQ(boxTexts(), QStringList{"New Card has been Added.\n"});
    EXPECT_EQ(testdata::count(QStringLiteral("SELECT count(*) FROM Card WHERE Name = 'Meera' AND GroupID = %1 "
                                             "AND GroupName = 'Class 6-A'").arg(sixA)),
              1);
}

// The sticker sheet comes up maximised in the workspace: its Close is on the
// screen, and Esc or a click on it closes the sheet.
TEST_F(CounterDeskTest, TheMaximisedStickerSheetClosesByEscAndByItsClose) {
    core::mainDb().execute("UPDATE Company SET CompanyName = 'Riverside School Library'");
    for (const char* way : {"Esc", "Close"}) {
        SCOPED_TRACE(way);
        core::ReportNo = 2001;
        printing::StickerBook copy;
        copy.accessionNo = QStringLiteral("100");
        copy.details = {QStringLiteral("Atlas")};
        printing::PrintBarcodeStickers(QString(), {copy});
        QWidget* sheet = ui::openScreen(QStringLiteral("frmReport"));
        ASSERT_NE(sheet, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(sheet->parentWidget());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(soon([&] { return frame->isMaximized() && sheet->isVisible(); }));
        auto* close = mustFind<QPushButton>(sheet, "cmdClose");
        ASSERT_TRUE(close->isVisible());
        const QRect onScreen(close->mapToGlobal(QPoint(0, 0)), close->size());
        EXPECT_TRUE(main->frameGeometry().contains(onScreen)) << "the Close lies on the program's window";
        savePicture(main, QStringLiteral("sticker-sheet-maximised"));
        const QPoint at = centre(close);
        QPointer<QWidget> watch(sheet);
        drive([&](Person& p) { QLatin1String(way) == QLatin1String("Esc") ? press("Escape") : p.click(at); p.sync(); },
              [] { return true; });
        EXPECT_TRUE(soon([&] { return watch.isNull() || !watch->isVisible(); }));
    }
}

// The books list's import pane takes a path typed into it, and refuses an
// empty one before it asks to import.
TEST_F(CounterDeskTest, TheBooksListsImportPaneTakesATypedPath) {
    QWidget* screen = ui::showScreen(QStringLiteral("frmBooksList"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    mustFind<QPushButton>(screen, "cmdImport")->click();
    QApplication::processEvents();
    auto* path = mustFind<QLineEdit>(screen, "txtChallanDBPath");
    mustFind<QLineEdit>(screen, "txtTotalRecords")->setText("3");
    const QPoint pathAt = centre(path), importAt = centre(mustFind<QPushButton>(screen, "cmdImportData"));
    const QString typed = QDir::tempPath() + QStringLiteral("/books of 2026.xlsx");
    drive([&](Person& p) { p.click(pathAt); typeAtAPersonsPace(typed); p.sync(); }, [] { return true; });
    EXPECT_EQ(path->text(), typed);
    path->clear();
    drive([&](Person& p) { p.click(importAt); p.sync(); }, [] { return true; });
    EXPECT_TRUE(soon([&] { return !seen.empty(); }));
    EXPECT_EQ(boxTexts(), QStringList{"Excel File Path is empty"});
}

// Scanning on after each save, the success box shown for real and closed by
// Return beside busy processors: the next card and book go to the issue
// screen that showed the box, never to the home screen behind it.
TEST_F(CounterDeskTest, ScansAfterEachSavedIssueGoToTheIssueScreen) {
    core::mainDb().execute("UPDATE Options SET OT5 = 'N'");
    const qint64 open = testdata::addGroup("Open shelf", 50, 14, 1);
    testdata::addCard(21, "Kiran", open);
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i)
        testdata::addBook(QString::number(200 + i), QStringLiteral("Reader %1").arg(i));
    const qint64 books = testdata::count("SELECT COUNT(*) FROM Book");
    QPointer<QWidget> screen = ui::showScreen(QStringLiteral("frmBookIssue"));
    ASSERT_FALSE(screen.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    mustFind<QPushButton>(screen, "cmdAdd")->setFocus();
    ui::setResponder({});   // the boxes come up as they do at a desk
    const ShownBoxes shown;
    const BusyLoops busy(8);
    drive(
        [&](Person& p) {
            p.waitForMainWindow();
            for (int i = 0; i < rounds; ++i) {
                scan(QStringLiteral("21"));
                scan(QString::number(200 + i));
                press("alt+s");
                p.answerBox(i + 1, "Return");   // "Book has been issued successfully."
                p.waitForMainWindow();          // as a person looks before the next scan
            }
            p.sync();
        },
        [&] { return boxesShownForReal >= rounds; });
    EXPECT_EQ(shown.texts, QStringList(rounds, QStringLiteral("Book has been issued successfully.\n")));
    EXPECT_EQ(testdata::count("SELECT COUNT(*) FROM Voucher WHERE TransactionType = 'Issue' AND CardNo = 21 "
                              "AND CAST(AccessionNo AS INTEGER) BETWEEN 200 AND 219"),
              rounds);
    EXPECT_EQ(testdata::count("SELECT COUNT(*) FROM Book"), books) << "no scan reached the home screen's book entry";
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(front(), screen.data());
    expectQuietFile();
}

// The SMS Template screen's box, closed by Return: the template screen is in
// front with the keyboard, not the home screen.
TEST_F(CounterDeskTest, TheSmsTemplateScreenKeepsTheKeyboardAfterItsBox) {
    QPointer<QWidget> screen = ui::showScreen(QStringLiteral("frmSMSTemplate"));
    ASSERT_FALSE(screen.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    auto* list = mustFind<QTreeWidget>(screen, "LV1");
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(2));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    mustFind<QTextEdit>(screen, "txtMessage")->setPlainText(QStringLiteral("Dear {Member Name}"));
    const QPoint ok = centre(mustFind<QPushButton>(screen, "cmdOK"));
    ui::setResponder({});
    const BusyLoops busy(8);
    drive(
        [&](Person& p) {
            p.waitForMainWindow();
            p.click(ok);
            p.answerBox(1, "Return");   // "SMS Template has been saved."
            p.waitForMainWindow();
            p.sync();
        },
        [&] { return boxesShownForReal >= 1; });
    ASSERT_TRUE(soon([&] {
        QWidget* focus = QApplication::focusWidget();
        return !screen.isNull() && front() == screen.data() && focus && screen->isAncestorOf(focus);
    })) << (front() ? front()->objectName().toStdString() : "none");
}

// Alt+S saves at once: a key typed 30 ms after it does not reach the days.
TEST_F(CounterDeskTest, AKeyTypedRightAfterAltSIsNotPartOfTheSave) {
    testdata::addVoucher(1, "Issue", QDate(2026, 2, 1), 1, asha, atlas);
    circulation::markCopyIssued(core::mainDb(), atlas, 1, "Asha", "R-11", asha, 11, QDate(2026, 2, 1));
    QWidget* screen = begin("frmBookReceipt");
    ASSERT_NE(screen, nullptr);
    const QPoint card = centre(mustFind<QLineEdit>(screen, "txtCardNo"));
    drive(
        [&](Person& p) {
            p.click(card);
            typeAtAPersonsPace(QStringLiteral("11"));
            press("Return");
            typeAtAPersonsPace(QStringLiteral("100"));
            press("Return");
            p.sync();
        },
        [] { return true; });
    ASSERT_TRUE(soon([&] { return text(screen, "txtDaysDelayed") == QLatin1String("18"); }));
    ASSERT_EQ(QApplication::focusWidget(), mustFind<QLineEdit>(screen, "txtDaysDelayed"));
    seen.clear();
    drive([&](Person& p) { runTool({"xdotool", "key", "--delay", "30", "alt+s", "9"}); p.sync(); },
          [&] { return !seen.empty(); });
    EXPECT_EQ(boxTexts(), QStringList{"Book has been received successfully\n"});
    const qint64 receipt = core::mainDb().scalar("SELECT Max(VoucherID) FROM Voucher").toLongLong();
    EXPECT_EQ(testdata::voucherField(receipt, "DaysDelayed").toLongLong(), 18);
    expectQuietFile();
}

}
