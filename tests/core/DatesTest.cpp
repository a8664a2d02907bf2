/*
 * Checks core's date helpers: ParseDateText turning typed text into a QDate, MonthNumber turning
 * three-letter month names into numbers, and SessionFirstDate and SessionLastDate reading voucher
 * dates for a date picker. ParseDateText gives an invalid QDate for impossible or incomplete input
 * and raises TypeMismatch for a part that is no number. The session tests run on
 * ProgramFolderTest's database, where 2026-03-05 is the date taken as today.
 */
#include "core/Dates.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/AppError.h"
#include "support/ProgramFolderFixture.h"

#include <QDateEdit>
#include <gtest/gtest.h>

TEST(ParseDateText, ReadsTypedDates) {
    struct Case { const char* in; QDate want; };
    // Day comes before month, except that "12/25" with a month above 12 is read as month then day.
    // Years 59 and below become 20xx, 60 and above become 19xx, and "205" becomes 2205.
    for (const Case& c : {Case{"5/3/24", QDate(2024, 3, 5)}, Case{"5-Mar-75", QDate(1975, 3, 5)},
                          Case{"12/25/2024", QDate(2024, 12, 25)}, Case{"31.12.1999", QDate(1999, 12, 31)},
                          Case{"5/3/205", QDate(2205, 3, 5)}, Case{"1/1/59", QDate(2059, 1, 1)},
                          Case{"1/1/60", QDate(1960, 1, 1)}, Case{"29/2/2024", QDate(2024, 2, 29)},
                          Case{"31/02/2024", QDate()}, Case{"29/2/2023", QDate()}, Case{"20240305", QDate()},
                          Case{"5/3", QDate()}, Case{"", QDate()}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(core::ParseDateText(QString::fromLatin1(c.in)), c.want);
    }
}

TEST(ParseDateText, AnImpossibleDateLeavesThePickerAlone) {
    // The parser knows no widget: its caller puts only a valid date into the picker.
    QDateEdit picker(QDate(2020, 1, 1));
    // This lambda plays the caller: it sets the picker only when the parsed date is valid.
    const auto typeInto = [&](const char* text) {
        const QDate date = core::ParseDateText(QString::fromLatin1(text));
        if (date.isValid())
            picker.setDate(date);
        return date;
    };
    EXPECT_FALSE(typeInto("31/02/2024").isValid());
    EXPECT_EQ(picker.date(), QDate(2020, 1, 1));
    EXPECT_EQ(typeInto("5/3/24"), QDate(2024, 3, 5));
    EXPECT_EQ(picker.date(), QDate(2024, 3, 5));
}

TEST(ParseDateText, APartThatIsNoNumberIsATypeMismatch) {
    // A letter in any part raises TypeMismatch instead of returning an invalid date.
    for (const char* in : {"5/March/2024", "x/3/2024", "5/3/20x4"}) {
        SCOPED_TRACE(in);
        try {
            core::ParseDateText(QString::fromLatin1(in));
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), err::TypeMismatch);
        }
    }
}

TEST(MonthNumber, ThreeLetterNamesOnly) {
    // Only three-letter names in this exact case convert; "mar" and "03" come back unchanged.
    EXPECT_EQ(core::MonthNumber("Jan"), "1");
    EXPECT_EQ(core::MonthNumber("Dec"), "12");
    EXPECT_EQ(core::MonthNumber("mar"), "mar");
    EXPECT_EQ(core::MonthNumber("03"), "03");
}

class SessionDatesTest : public ProgramFolderTest {};

TEST_F(SessionDatesTest, FirstAndLastVoucherDatesOfTheSession) {
    QDateEdit picker;
    EXPECT_EQ(core::SessionLastDate(&picker), QDate(2026, 3, 5)) << "no voucher: today";
    EXPECT_EQ(core::SessionFirstDate(&picker), QDate(2026, 3, 5));
    core::ExecuteSQL("INSERT INTO Session (SessionID, StartDate) VALUES (0, '2025-04-01')");
    // A Session row 0 moves only the first date, to its StartDate.
    EXPECT_EQ(core::SessionFirstDate(&picker), QDate(2025, 4, 1)) << "no voucher: the session's start";
    EXPECT_EQ(core::SessionLastDate(&picker), QDate(2026, 3, 5));

    // Vouchers of session 1 and the one with a NULL date are ignored. The first date is the
    // earliest in session 0 (2025-06-10), and the last is the latest of any type (the Receipt on
    // 2025-09-15).
    core::ExecuteSQL("INSERT INTO Voucher (VoucherID, TransactionType, Date, SessionID) VALUES "
                     "(1, 'Issue', '2025-06-10', 0), (2, 'Issue', '2025-09-01', 0), (3, 'Issue', '2024-01-01', 1), "
                     "(4, 'Receipt', '2025-09-15', 0), (5, 'Issue', NULL, 0), (6, 'Receipt', '2026-01-01', 1)");
    EXPECT_EQ(core::SessionFirstDate(&picker), QDate(2025, 6, 10));
    EXPECT_EQ(core::SessionLastDate(&picker), QDate(2025, 9, 15)) << "every kind of voucher counts";
    EXPECT_EQ(picker.displayFormat(), "dd-MM-yyyy");
}
