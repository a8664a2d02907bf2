#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/ProgramFolderFixture.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// Stand-ins for the receiving screens: each notes what it read while loading.
struct Loaded {
    QString screen;
    // ModifyMode as the screen found it: 1 when a record was handed over.
    int modifyMode;
    qint64 recordId;
    // Stays empty when the voucher recordset is null or at its end.
    QString voucherKind;
    int reportNo;
};

// The registry outlives each test, so the stand-ins write here, not into a fixture.
QList<Loaded> loads;

class RecordHandOffTest : public ProgramFolderTest {
protected:
    // loads is cleared because it outlives each test; the MDI area is set before the screens are
    // registered so an opened screen has somewhere to go.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        loads.clear();
        area = std::make_unique<QMdiArea>();
        ui::setMdiArea(area.get());
        for (const char* name : {"frmBookIssue", "frmBookReceipt", "frmBook", "frmCRViewer"}) {
            const QString screen = QString::fromLatin1(name);
            // The name is captured by value because the loop's QString is gone by the time the
            // factory runs.
            ui::registerScreen(screen, [screen] {
                QString kind;
                // The kind is read only from a live row, never past the end.
                if (core::ModifyVoucherRecordset && !core::ModifyVoucherRecordset->EOF_())
                    kind = core::ModifyVoucherRecordset->text(QStringLiteral("TransactionType"));
                loads.append({screen, core::ModifyMode, core::ModifyRecordID, kind, core::ReportNo});
                auto* w = new QWidget;
                w->setObjectName(screen);
                return w;
            });
        }
    }
    // The registry drops the area before the area is destroyed, so it never points at a deleted
    // widget.
    void TearDown() override {
        ui::setMdiArea(nullptr);
        area.reset();
        ProgramFolderTest::TearDown();
    }
    void addVoucher(qint64 id, const QString& kind) {
        core::ExecuteSQL(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (?, ?)"), {id, kind});
    }

    std::unique_ptr<QMdiArea> area;
};

TEST_F(RecordHandOffTest, VoucherOpensTheScreenOfItsKind) {
    addVoucher(7, QStringLiteral("Issue"));
    addVoucher(40000, QStringLiteral("Receipt"));   // beyond the old 16-bit keys

    core::ModifyVoucher(7);
    core::ModifyVoucher(40000);

    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[0].screen, QStringLiteral("frmBookIssue"));
    EXPECT_EQ(loads[0].modifyMode, 1);
    EXPECT_EQ(loads[0].voucherKind, QStringLiteral("Issue"));
    EXPECT_EQ(loads[1].screen, QStringLiteral("frmBookReceipt"));
    EXPECT_EQ(loads[1].voucherKind, QStringLiteral("Receipt"));
    // The recordset stays on the last voucher handed over.
    EXPECT_EQ(core::ModifyVoucherRecordset->integer(QStringLiteral("VoucherID")), 40000);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(RecordHandOffTest, UnknownKindOrMissingVoucherOpensNothingAndSaysNothing) {
    addVoucher(3, QStringLiteral("Transfer"));
    addVoucher(4, QStringLiteral("issue"));   // the kind is compared exactly
    // Voucher 3 has an unknown kind, 4 a lowercase kind and 99 no row; each leaves ModifyMode at
    // 0.
    for (const qint64 id : {3, 4, 99}) {
        core::ModifyVoucher(id);
        EXPECT_EQ(core::ModifyMode, 0) << id;
    }
    EXPECT_TRUE(loads.isEmpty());
    // No recordset is left behind after a failed hand-off.
    EXPECT_FALSE(core::ModifyVoucherRecordset);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(RecordHandOffTest, OpenIssueScreenKeepsItsVoucher) {
    addVoucher(1, QStringLiteral("Issue"));
    addVoucher(2, QStringLiteral("Issue"));
    core::ModifyVoucher(1);
    core::ModifyVoucher(2);
    ASSERT_EQ(loads.size(), 1);   // the second request only brings it to the front
    EXPECT_EQ(area->subWindowList().size(), 1);
}

TEST_F(RecordHandOffTest, DatabaseErrorShowsTheStandardBoxAndOpensNothing) {
    // Without the table the voucher query fails, which gives an "Error No." box rather than the
    // "Info No." boxes seen elsewhere.
    core::mainDb().execute(QStringLiteral("DROP TABLE Voucher"));
    core::ModifyVoucher(1);
    EXPECT_TRUE(loads.isEmpty());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("Error No. : ")));
}

TEST_F(RecordHandOffTest, BookOpensOnItsKeyWhenItExists) {
    core::ExecuteSQL(QStringLiteral("INSERT INTO Book (BookID, Title) VALUES (?, ?)"), {qint64(70000), QStringLiteral("Atlas")});
    // Key 12 has no row, so nothing opens; 70000 checks a key wider than 16 bits.
    core::ModifyBook(12);
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_EQ(core::ModifyMode, 0);

    core::ModifyBook(70000);
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0].screen, QStringLiteral("frmBook"));
    EXPECT_EQ(loads[0].modifyMode, 1);
    EXPECT_EQ(loads[0].recordId, 70000);
}

TEST_F(RecordHandOffTest, ReportViewerAlwaysShowsTheReportJustAskedFor) {
    core::ReportNo = 11;
    core::ShowReportViewer();
    // first tracks the viewer made for report 11 and becomes null once that widget is deleted.
    QPointer<QWidget> first = ui::openScreen(QStringLiteral("frmCRViewer"));
    core::ReportNo = 26;
    core::ShowReportViewer();

    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[0].reportNo, 11);
    EXPECT_EQ(loads[1].reportNo, 26);
    // The old viewer was replaced, not reused, so the new report is shown.
    EXPECT_TRUE(first.isNull());
    // Deferred deletions are flushed so the old viewer's window is gone before the windows are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area->subWindowList().size(), 1);
}

}
