/*
 * Tests the school picker, which lists the schools on the company list and hands a picked one to a
 * waiting screen. The four receiving screens are registered as StandIn widgets that implement
 * SchoolReceiver and only hold the three boxes a pick fills. CompanyTask, set before the pick,
 * chooses which screen receives it. The pick then also sets CompanyPath, and the picker closes.
 * The tests cover list order and format, the part each screen receives, a receiver that was not
 * open, and picks that select nothing.
 */
#include "administration/AdministrationScreens.h"
#include "administration/SchoolReceiver.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A screen that only has the boxes a pick is written into, each showing what
// the picker handed over.
class StandIn : public QWidget, public administration::SchoolReceiver {
public:
    explicit StandIn(const QString& name) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        // Three boxes made in one loop; their object names are those the picker's hand-over is
        // read back from.
        for (QLineEdit** box : {&id_, &name_, &folder_}) {
            *box = new QLineEdit(this);
            layout->addWidget(*box);
        }
        id_->setObjectName("txtCompanyID");
        name_->setObjectName("txtCompanyName");
        folder_->setObjectName("txtCompany");
    }
    void receiveSchool(const administration::PickedSchool& school) override {
        // A pick's number and name are optional and only written when present; the folder is
        // always written.
        if (school.number)
            id_->setText(QString::number(*school.number));
        if (school.name)
            name_->setText(*school.name);
        folder_->setText(school.folder);
    }

private:
    QLineEdit* id_;
    QLineEdit* name_;
    QLineEdit* folder_;
};

class SelectCompanyTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        administration::registerScreens();
        // Each receiving screen is replaced by a StandIn registered under its name, so the
        // hand-over can be read from plain boxes.
        for (const char* name : {"frmBackup", "frmCreateCompany", "frmDeleteCompany", "frmRestore"})
            ui::registerScreen(name, [name] { return new StandIn(name); });
        core::OpenCompanyList();
    }
    void addSchool(qint64 id, const QString& name, const QString& path, const QString& start) {
        core::companyListDb().execute(
            "INSERT INTO Company (CompanyID, CompanyName, Path, StartDate) VALUES (?, ?, ?, ?)", {id, name, path, start});
    }
    QTreeWidget* openPicker() {
        QWidget* picker = ui::showScreen("frmSelectCompany");
        auto* list = mustFind<QTreeWidget>(picker, "LV1");
        list->setFocus();
        return list;
    }
    void pick(QTreeWidget* list, int row) {
        list->setCurrentItem(list->topLevelItem(row));
        QTest::keyClick(list, Qt::Key_Return);
    }
    QString box(const char* screen, const char* name) {
        QWidget* target = ui::openScreen(screen);
        return target ? mustFind<QLineEdit>(target, name)->text() : QString("<closed>");
    }
};

TEST_F(SelectCompanyTest, ListsTheSchoolsInNumberOrder) {
    addSchool(40000, "Big School", "/schools/Data 40000", "2019-04-05");
    // Added after 40000 and still listed first: the order is by number, where text order would put
    // 40000 first.
    addSchool(3, "Green Hill", "/schools/Data 3", "2021-06-15");
    QTreeWidget* list = openPicker();
    EXPECT_EQ(list->window()->findChild<QLabel*>("Label17")->text(), "SELECT SCHOOL");
    const QStringList headers{"School", "Company ID", "Path", "F.Y.  From"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(list->headerItem()->text(c), headers[c]);
    EXPECT_EQ(list->toolTip(), "Double Click to edit.  Press <Delete> to Delete.");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Green Hill");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "40000");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "/schools/Data 40000");
    // The start date is shown day first: 2019-04-05 becomes 05-04-2019.
    EXPECT_EQ(list->topLevelItem(1)->text(3), "05-04-2019");
}

TEST_F(SelectCompanyTest, HandsThePickToTheScreenThatAsked) {
    addSchool(3, "Green Hill", "/schools/Data 3", "2021-06-15");
    addSchool(40000, "Big School", "/schools/Data 40000", "2019-04-05");
    struct Case { int task; const char* screen; const char* id; const char* name; };
    // Each task sends the pick to its own screen with a different part: Backup and Restore get
    // number and name, CreateCompany only the folder, and DeleteCompany the number without the
    // name.
    const Case cases[] = {
        {22, "frmBackup", "40000", "Big School"},
        {24, "frmCreateCompany", "", ""},
        {25, "frmDeleteCompany", "40000", ""},
        {26, "frmRestore", "40000", "Big School"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        ui::showScreen(c.screen);
        core::CompanyTask = c.task;
        pick(openPicker(), 1);
        // Every pick also sets CompanyPath to the chosen folder.
        EXPECT_EQ(core::CompanyPath, "/schools/Data 40000");
        EXPECT_EQ(box(c.screen, "txtCompany"), "/schools/Data 40000");
        EXPECT_EQ(box(c.screen, "txtCompanyID"), c.id);
        EXPECT_EQ(box(c.screen, "txtCompanyName"), c.name);
        QApplication::processEvents();
        EXPECT_EQ(ui::openScreen("frmSelectCompany"), nullptr) << "the picker closes";
        ui::closeScreen(c.screen);
        QApplication::processEvents();
    }
}

TEST_F(SelectCompanyTest, AClosedTargetIsCreatedHiddenAndFilled) {
    addSchool(3, "Green Hill", "/schools/Data 3", "2021-06-15");
    core::CompanyTask = 26;
    // frmRestore is not open when task 26 is picked, so the pick creates it without showing it and
    // still fills its boxes.
    pick(openPicker(), 0);
    QWidget* restore = ui::openScreen("frmRestore");
    ASSERT_NE(restore, nullptr);
    EXPECT_FALSE(restore->isVisible());
    EXPECT_EQ(box("frmRestore", "txtCompanyID"), "3");
    EXPECT_EQ(box("frmRestore", "txtCompanyName"), "Green Hill");
}

TEST_F(SelectCompanyTest, NothingPickedHandsNothingOver) {
    core::CompanyPath = "/kept";
    core::CompanyTask = 22;
    ui::showScreen("frmBackup");
    QTreeWidget* list = openPicker();
    // Return on an empty list changes nothing and shows no box.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(core::CompanyPath, "/kept");
    EXPECT_EQ(box("frmBackup", "txtCompanyID"), "");
    EXPECT_TRUE(responder->boxes.isEmpty());

    // A list with rows but none selected.
    addSchool(3, "Green Hill", "/schools/Data 3", "2021-06-15");
    ui::closeScreen("frmSelectCompany");
    QApplication::processEvents();
    list = openPicker();
    list->clearSelection();
    list->setCurrentItem(nullptr);
    // A double click reported with no item is also ignored.
    emit list->itemDoubleClicked(nullptr, 0);
    EXPECT_EQ(core::CompanyPath, "/kept");
    EXPECT_EQ(box("frmBackup", "txtCompanyID"), "");

    // Escape closes the picker.
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ui::openScreen("frmSelectCompany"), nullptr);
}

}
