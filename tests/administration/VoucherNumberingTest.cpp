/*
 * Tests the voucher numbering screen, which changes the method used for the RegnNo type and
 * renumbers the Student table's VchNo column to match. The fixture inserts six pupils with VchNo
 * 77 across two sessions, with mixed registration dates, including a null date and an empty one.
 * The change helper follows the screen's required order: pick and click the first type to load its
 * present method, press Change, choose a method, and press OK with the confirmation answer already
 * queued. Choosing the present method asks nothing and changes nothing.
 */
#include "administration/AdministrationScreens.h"
#include "administration/frmVoucherNumbering.h"
#include "core/Databases.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using administration::frmVoucherNumbering;

namespace {

class VoucherNumberingTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        administration::registerScreens();
        struct Pupil { qint64 id; const char* dor; qint64 session; };
        // Pupil 3's date carries a time yet falls on 2024-06-01; pupils 5 and 6 have no usable
        // date.
        const Pupil pupils[] = {{4, "2024-06-02", 2}, {1, "2024-06-01", 1}, {2, "2024-06-01", 2},
                                {3, "2024-06-01 09:30:00", 1}, {5, nullptr, 1}, {6, "", 1}};
        for (const Pupil& p : pupils)
            core::mainDb().execute("INSERT INTO Student (StudentID, DOR, SessionID, VchNo) VALUES (?, ?, ?, 77)",
                                        {p.id, p.dor ? QVariant(QString(p.dor)) : QVariant(), p.session});
    }
    frmVoucherNumbering* open() { return static_cast<frmVoucherNumbering*>(ui::showScreen("frmVoucherNumbering")); }
    void clickType(frmVoucherNumbering* s) {
        mustFind<QListWidget>(s, "lstVoucherType")->setCurrentRow(0);
        // Setting the row alone is not enough: the click handler is what loads the type's present
        // method.
        s->lstVoucherType_Click();
    }
    // Loads the type, chooses `method` and presses OK, answering the question with `answer` (0: none comes).
    void change(frmVoucherNumbering* s, const QString& method, int answer = ui::Yes) {
        clickType(s);
        s->cmdChange_Click();
        mustFind<QComboBox>(s, "cboVoucherNumbering")->setCurrentText(method);
        if (answer != 0)
            responder->answer(answer);
        s->cmdOK_Click();
    }
    QString numbers() {
        QStringList out;
        auto q = core::mainDb().query("SELECT VchNo FROM Student ORDER BY StudentID");
        while (q.next())
            out << q.value(0).toString();
        return out.join(",");
    }
    QString method() {
        return core::mainDb().scalar("SELECT NumberingMethod FROM VoucherNumbering WHERE VoucherType = 'RegnNo'").toString();
    }
};

TEST_F(VoucherNumberingTest, RenumbersThePupilsByTheChosenMethod) {
    frmVoucherNumbering* s = open();
    change(s, "Not Required");
    // Not Required asks a critical yes/no question, then reports the update and the change, and
    // sets every number to 0.
    ASSERT_EQ(responder->boxes.size(), 3);
    EXPECT_EQ(responder->boxes[0].text,
              "This action will disturb your existing voucher numbering. \nVoucher Type:  RegnNo\nPresent Voucher "
              "Numbering: Automatic\nDesired Voucher Numbering:  Not Required\nThe changes applied will be "
              "irreversible\nDo you wish to continue");
    EXPECT_EQ(responder->boxes[0].style, ui::YesNo | ui::Critical);
    EXPECT_EQ(responder->boxes[0].title, "");
    EXPECT_EQ(responder->boxes[1].text, "Records Updated");
    EXPECT_EQ(responder->boxes[1].style, ui::OKOnly | ui::Information);
    EXPECT_EQ(responder->boxes[2].text, "Voucher Numbering Changed Successfully");
    EXPECT_EQ(numbers(), "0,0,0,0,0,0");
    EXPECT_EQ(method(), "Not Required");
    EXPECT_EQ(mustFind<QLineEdit>(s, "txtVoucherNumbering")->text(), "Automatic") << "shown until clicked again";

    responder->clear();
    change(s, "Automatic");
    // After Automatic the first success box has no Information icon and carries the program's
    // title.
    EXPECT_EQ(responder->boxes[1].style, ui::OKOnly);
    EXPECT_EQ(responder->boxes[1].title, "Tomevale");
    EXPECT_EQ(numbers(), "1,2,3,4,5,6") << "by StudentID across sessions";

    // Starting from 1 to 6, Daily gives the 2024-06-01 pupils 1, 2 and 3 and pupil 4 a new 1.
    change(s, "Daily");
    EXPECT_EQ(numbers(), "1,2,3,1,5,6") << "pupils without a date keep their number";
}

TEST_F(VoucherNumberingTest, DailyCountsEachDayAndKeepsPupilsWithoutADate) {
    frmVoucherNumbering* s = open();
    change(s, "Daily");
    // In StudentID order, pupils 1, 2 and 3 share 2024-06-01 across both sessions and get 1, 2, 3.
    // Pupil 4 is alone on 2024-06-02 and gets 1, while pupils 5 and 6, with null and empty dates,
    // keep 77.
    EXPECT_EQ(numbers(), "1,2,3,1,77,77");
    EXPECT_EQ(method(), "Daily");
}

TEST_F(VoucherNumberingTest, NoTheSameMethodOrNoTypeChangeNothing) {
    frmVoucherNumbering* s = open();
    const auto enabled = [s](const char* name) { return mustFind<QPushButton>(s, name)->isEnabled(); };
    EXPECT_FALSE(enabled("cmdChange")) << "no type shown yet";
    EXPECT_FALSE(enabled("cmdOK"));
    // Before a type is loaded, both handlers return without a box or a change.
    s->cmdOK_Click();
    s->cmdChange_Click();
    EXPECT_FALSE(mustFind<QComboBox>(s, "cboVoucherNumbering")->isEnabled()) << "nothing to change before a type";
    EXPECT_TRUE(responder->boxes.isEmpty());

    clickType(s);
    EXPECT_TRUE(enabled("cmdChange"));
    EXPECT_FALSE(enabled("cmdOK"));
    change(s, "Automatic", 0);   // the present method
    EXPECT_TRUE(responder->boxes.isEmpty());
    // Answering No after the one question leaves the numbers and the method as they were.
    change(s, "Daily", ui::No);
    EXPECT_EQ(responder->texts().size(), 1);
    EXPECT_EQ(numbers(), "77,77,77,77,77,77");
    EXPECT_EQ(method(), "Automatic");

    responder->clear();
    // Manual asks no question and renumbers nothing, yet stores the new method.
    change(s, "Manual", 0);
    EXPECT_EQ(responder->texts(), QStringList{"Voucher Numbering Changed Successfully"});
    EXPECT_EQ(method(), "Manual");
    EXPECT_EQ(numbers(), "77,77,77,77,77,77");
}

TEST_F(VoucherNumberingTest, AFailureMidwayKeepsTheOldNumbersAndMethod) {
    frmVoucherNumbering* s = open();
    // An UPDATE on Student is made to fail partway through, yet no pupil's number and not the
    // method change, so the renumbering applies all or nothing.
    db::failStatementForTesting(3, "UPDATE Student");
    change(s, "Daily");
    db::failStatementForTesting(0);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3146"));
    EXPECT_EQ(numbers(), "77,77,77,77,77,77");
    EXPECT_EQ(method(), "Automatic");
}

TEST_F(VoucherNumberingTest, ATypeWithoutARowLoadsNothing) {
    // With no VoucherNumbering row, loading the type reports error 3021 and leaves Change
    // disabled, and the later Change and OK add no box.
    core::mainDb().execute("DELETE FROM VoucherNumbering");
    frmVoucherNumbering* s = open();
    clickType(s);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3021"));
    EXPECT_FALSE(mustFind<QPushButton>(s, "cmdChange")->isEnabled());
    s->cmdChange_Click();
    s->cmdOK_Click();
    EXPECT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(numbers(), "77,77,77,77,77,77");
}

}
