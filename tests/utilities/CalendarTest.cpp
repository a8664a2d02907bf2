/*
 * Drives the calendar screen as a person would and checks where it puts each month's days, which
 * cell is today and which is the selected day. Each test fixes the clock to a chosen date through
 * open() before the screen is shown, then reads the grid of 42 labels. Captions and borders show
 * which day is selected, and a fixed window colour marks today. Month and year are changed either
 * through the two lists or with the step buttons. The locale is set to UK English so the month
 * names in the captions are predictable.
 */
#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"
#include "support/ShowScreen.h"

#include "platform/ui/Drawing.h"
#include "utilities/frmCalendar.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace utilities;

namespace {

class CalendarTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Month names in the caption come from the default locale, so it is fixed here and put
        // back to C in TearDown so that other tests are not affected.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        ProgramFolderTest::TearDown();
    }
    void open(QDate today) {
        // The clock is set before the screen is built, because the screen takes today's month and
        // today's cell from it when it opens.
        setNow(QDateTime(today, QTime(9, 0)));
        screen = showClosingScreen<frmCalendar>();
    }
    // The grid has 42 labels, six rows of seven, indexed row by row from 0; column 0 holds
    // Sundays, as the 2015 case with its first day at index 0 shows.
    QLabel* cell(int k) { return mustFind<QLabel>(screen, QStringLiteral("dateLabel(%1)").arg(k)); }
    void show(int year, int month) {
        mustFind<QComboBox>(screen, "YearList")->setCurrentText(QString::number(year));
        mustFind<QComboBox>(screen, "MonthList")->setCurrentText(QString::number(month));
    }
    void press(const char* button) { QTest::mouseClick(mustFind<QPushButton>(screen, button), Qt::LeftButton); }
    QString caption() { return mustFind<QLabel>(screen, "MonthYearLabel")->text(); }
    // The visible cells as "index:caption".
    QStringList visible() {
        QStringList out;
        for (int k = 0; k < 42; ++k)
            if (!cell(k)->isHidden())
                out << QStringLiteral("%1:%2").arg(k).arg(cell(k)->text());
        return out;
    }
    // A boxed frame marks the selected day; hidden cells are skipped because they belong to no day
    // of the month shown.
    QList<int> bordered() {
        QList<int> out;
        for (int k = 0; k < 42; ++k)
            if (!cell(k)->isHidden() && cell(k)->frameShape() == QFrame::Box)
                out << k;
        return out;
    }
    // Only today's cell carries this window colour, so the list is empty for any other month.
    QList<int> coloured() {
        QList<int> out;
        for (int k = 0; k < 42; ++k)
            if (!cell(k)->isHidden() && cell(k)->palette().color(QPalette::Window) == QColor(255, 224, 192))
                out << k;
        return out;
    }
    frmCalendar* screen = nullptr;
};

TEST_F(CalendarTest, OpensOnTodaysMonthWithTodayColouredAndBordered) {
    open(QDate(2024, 3, 15));
    EXPECT_EQ(caption(), "March 2024");
    EXPECT_EQ(mustFind<QComboBox>(screen, "MonthList")->count(), 12);
    // 203 entries starting at 1899 make the range 1899 to 2101, which are the bounds the step test
    // stops at.
    EXPECT_EQ(mustFind<QComboBox>(screen, "YearList")->count(), 203);
    EXPECT_EQ(mustFind<QComboBox>(screen, "YearList")->itemText(0), "1899");
    // 15 March 2024 is a Friday in the third row: label 5 + 14.
    EXPECT_EQ(coloured(), QList<int>{19});
    EXPECT_EQ(bordered(), QList<int>{19});
    EXPECT_EQ(cell(19)->text(), "15");
    // Days below 10 are padded to the width of two digits, so day 1 reads "  1".
    EXPECT_EQ(cell(5)->text(), "  1");
    EXPECT_EQ(cell(6)->palette().color(QPalette::Window), ui::oleColor(0x80000016));
    EXPECT_EQ(screen->size(), QSize(248, 276));
    savePicture(screen, "frmCalendar");

    // Stepping keeps the selected day 15 bordered in April, while today stays coloured only in
    // March.
    press("Monthup");
    EXPECT_EQ(caption(), "April 2024");
    EXPECT_TRUE(coloured().isEmpty());
    ASSERT_EQ(bordered().size(), 1);
    EXPECT_EQ(cell(bordered()[0])->text(), "15");
    EXPECT_TRUE(mustFind<QComboBox>(screen, "MonthList")->hasFocus());
    press("MonthDn");
    EXPECT_EQ(coloured(), QList<int>{19});
    EXPECT_EQ(bordered(), QList<int>{19});
}

TEST_F(CalendarTest, MonthsAreLaidOutFromTheirFirstWeekday) {
    open(QDate(2026, 3, 5));
    struct Case { int year, month, first, days; };
    // 1900 and 2100 are not leap years but 2000 is, so these cases check the century rule. The
    // expected last index is first + days - 1; for 2024-03 that is 5 + 31 - 1 = 35.
    for (const Case& c : {Case{1900, 2, 4, 28}, Case{2000, 2, 2, 29}, Case{2024, 2, 4, 29}, Case{2100, 2, 1, 28},
                          Case{2024, 3, 5, 31}, Case{2015, 2, 0, 28}, Case{2022, 10, 6, 31}}) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        show(c.year, c.month);
        const QStringList cells = visible();
        ASSERT_EQ(cells.size(), c.days);
        EXPECT_EQ(cells.first(), QStringLiteral("%1:  1").arg(c.first));
        EXPECT_EQ(cells.last(), QStringLiteral("%1:%2").arg(c.first + c.days - 1).arg(c.days));
        // The screen opened on March 2026, so none of these months contains today.
        EXPECT_TRUE(coloured().isEmpty());
    }
    // October 2022: 31 days starting on a Saturday end in label 36.
    EXPECT_EQ(visible().last(), "36:31");
}

TEST_F(CalendarTest, StepsStopAtTheBoundsAndWrapBetweenYears) {
    open(QDate(2024, 1, 10));
    // Stepping back from January moves to December of the year before, not December of the same
    // year.
    press("MonthDn");
    EXPECT_EQ(caption(), "December 2023");
    press("Monthup");
    EXPECT_EQ(caption(), "January 2024");
    press("YearDn");
    EXPECT_EQ(caption(), "January 2023");
    EXPECT_TRUE(mustFind<QComboBox>(screen, "YearList")->hasFocus());

    // At the first and last months of the year list, neither step button moves past the bound.
    show(1899, 1);
    press("MonthDn");
    press("YearDn");
    EXPECT_EQ(caption(), "January 1899");
    show(2101, 12);
    press("Monthup");
    press("YearUp");
    EXPECT_EQ(caption(), "December 2101");
}

TEST_F(CalendarTest, TheSelectedDayFollowsIntoMonthsThatHaveIt) {
    open(QDate(2024, 1, 31));
    // January 2024 starts on a Monday: day d is label d.
    QTest::mouseClick(cell(5), Qt::LeftButton);
    EXPECT_EQ(bordered(), QList<int>{5});
    EXPECT_EQ(cell(5)->text(), "  5");
    QTest::mouseClick(cell(31), Qt::LeftButton);
    EXPECT_EQ(bordered(), QList<int>{31});
    EXPECT_EQ(cell(31)->text(), "31");
    // April has no 31st, so no cell is bordered, but the choice is kept and comes back in May.
    show(2024, 4);
    EXPECT_EQ(caption(), "April 2024");
    EXPECT_TRUE(bordered().isEmpty());
    show(2024, 5);
    ASSERT_EQ(bordered().size(), 1);
    EXPECT_EQ(cell(bordered()[0])->text(), "31");
    show(2024, 2);
    EXPECT_EQ(visible().size(), 29);
}

TEST_F(CalendarTest, EscapeClosesTheCalendar) {
    open(QDate(2024, 3, 15));
    QPointer<frmCalendar> alive(screen);
    QTest::keyClick(mustFind<QComboBox>(screen, "MonthList"), Qt::Key_Escape);
    QApplication::processEvents();
    // Escape may hide the screen or delete it; the QPointer becomes null if it is deleted, so both
    // outcomes pass.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

}
