/*
 * Tests the student search screen over five pupils in two classes. It checks how the list is
 * ordered and filtered by four search boxes, what a pick does when no screen receives it, and how
 * a pick fills a receiving screen. A Receiver stands in for that screen. It is handed over through
 * setStudentReceiver, and TearDown clears it again.
 */
#include "OfficeScreenTest.h"
#include "StudentRows.h"

#include "core/Globals.h"
#include "platform/ui/MessageBox.h"
#include "schooloffice/StudentReceiver.h"
#include "schooloffice/frmSearch.h"

#include <QFormLayout>

using namespace schooloffice;

namespace {

// A receiving screen: the fourteen boxes of the hand-off, each written by name.
class Receiver : public QWidget, public StudentReceiver {
public:
    void receiveStudent(const QVector<QPair<QString, QString>>& fields) override {
        // Only fields whose name matches a QLineEdit are written; others are skipped.
        for (const auto& [box, value] : fields)
            if (auto* target = findChild<QLineEdit*>(box))
                target->setText(value);
    }
};

class StudentSearchTest : public OfficeScreenTest {
protected:
    void SetUp() override {
        OfficeScreenTest::SetUp();
        addStudent(db(), 1, "Zoe", "Adams", 2, "Class II", 1);
        addStudent(db(), 2, "Amy", "Brook", 2, "Class II", 1);
        addStudent(db(), 3, "Amy", "Adams", 2, "Class II", 1);
        addStudent(db(), 4, "Omar", "O'Brien", 1, "Class I", 1);
        // Pupil 5 has a Null FName, so the list must never show pupil 5.
        addStudent(db(), 5, "Nora", "Null", 1, "Class I", 1, {"FName"});
        screen = showClosingScreen<frmSearch>();
    }
    void TearDown() override {
        setStudentReceiver(core::SchoolTask::StudentFirst, {});
        OfficeScreenTest::TearDown();
    }
};

TEST_F(StudentSearchTest, ListsByClassFirstAndLastNameAndNeverAPupilWithANullColumn) {
    // The list stays empty until OK is clicked.
    EXPECT_EQ(listColumn(0), QStringList{});
    click("cmdOK");
    EXPECT_EQ(listColumn(1), (QStringList{"Omar O'Brien", "Amy Adams", "Amy Brook", "Zoe Adams"}));
    EXPECT_EQ(listColumn(3), (QStringList{"RegnNo of 4", "RegnNo of 3", "RegnNo of 2", "RegnNo of 1"}));
    EXPECT_EQ(listColumn(5).first(), "City1 of 4");
    struct Case { const char* box; const char* text; QStringList ids; };
    // Each case clears all four boxes first, so only one filter applies. The expected ids keep the
    // list's order: class, then first and last name.
    for (const Case& c : {Case{"txtSearch", "am", {"3", "2"}}, Case{"txtSearch1", "O'", {"4"}},
                          Case{"txtSearch1", "?d", {"3", "1"}}, Case{"txtSearch2", "*I", {"4", "3", "2", "1"}},
                          Case{"txtSearch3", "FName of 2", {"2"}}}) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        for (const char* b : {"txtSearch", "txtSearch1", "txtSearch2", "txtSearch3"})
            find(b)->clear();
        find(c.box)->setText(c.text);
        EXPECT_EQ(listColumn(0), c.ids);
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
    find("txtSearch")->setFocus();
    // Down in the first search box moves focus into the list.
    QTest::keyClick(find("txtSearch"), Qt::Key_Down);
    EXPECT_TRUE(find<QTreeWidget>("LV1")->hasFocus());
    savePicture("frmSearch");
}

TEST_F(StudentSearchTest, APickWithoutAReceivingScreenSaysSoAndTheSearchStays) {
    click("cmdOK");
    // With CompanyTask 0 a pick shows nothing. With 101 and no receiver set, it shows one box and
    // leaves the search open.
    core::CompanyTask = 0;
    openRow(0);
    EXPECT_TRUE(responder->boxes.isEmpty());
    core::CompanyTask = 101;
    openRow(0);
    EXPECT_EQ(responder->texts(), QStringList{"There is no screen to receive the picked student."});
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(StudentSearchTest, APickFillsTheFourteenBoxesOfTheReceivingScreen) {
    Receiver receiver;
    auto* form = new QFormLayout(&receiver);
    const QStringList boxes{"txtRegnNo", "txtStudentID", "txtFirstName", "txtLastName", "txtStudent1",
                            "txtStudent2", "txtStudent3", "txtStudent4", "txtClassID", "txtClassName",
                            "txtCategoryID", "txtCategoryName", "txtRouteID", "txtRouteName"};
    QStringList written;
    for (const QString& name : boxes) {
        auto* box = new QLineEdit(&receiver);
        box->setObjectName(name);
        // Records each box as it is written, so the test checks the order of writes as well as the
        // values.
        QObject::connect(box, &QLineEdit::textChanged, [&written, name] { written << name; });
        form->addRow(name, box);
    }
    setStudentReceiver(core::SchoolTask::StudentFirst, [&receiver] { return &receiver; });
    core::CompanyTask = 101;
    find("txtSearch")->setText("Omar");
    // The pick may delete the search screen, so the QPointer lets the last check accept either
    // deletion or hiding.
    QPointer<QWidget> search(screen);
    find<QTreeWidget>("LV1")->setFocus();
    QTest::keyClick(find<QTreeWidget>("LV1"), Qt::Key_Return);
    // Lets queued work from the Return key run before the boxes are read.
    QApplication::processEvents();
    EXPECT_EQ(written, boxes);
    QStringList values;
    for (const QString& name : boxes)
        values << receiver.findChild<QLineEdit*>(name)->text();
    // For pupil 4, txtStudent1 joins first and last name, and CategoryID and RouteID are 4 × 10 =
    // 40, as addStudent sets them.
    EXPECT_EQ(values, (QStringList{"RegnNo of 4", "4", "Omar", "O'Brien", "Omar O'Brien", "FName of 4", "Class I",
                                   "CategoryName of 4", "1", "Class I", "40", "CategoryName of 4", "40",
                                   "RouteName of 4"}));
    EXPECT_TRUE(search.isNull() || !search->isVisible());
}

}
