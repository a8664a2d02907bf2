// Small faults of layout as a librarian sees them on screen; each case keeps
// a picture of what it checks for a person to look at, when pictures are asked for.
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/ui/ScreenRegistry.h"
#include "ProgramWindowFixture.h"
#include "support/Find.h"
#include "support/Pictures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void settle() {
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

// A screen is pictured with its window frame.
void pictureScreen(QWidget* widget, const QString& name) {
    QWidget* shown = qobject_cast<QMdiSubWindow*>(widget->parentWidget()) ? widget->parentWidget() : widget;
    savePicture(shown, name);
}

// Where a widget sits on its screen.
QRect placeOn(QWidget* screen, QWidget* w) { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); }

class LayoutTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openMainWindow({1280, 900}));
        ASSERT_NO_FATAL_FAILURE(logInAsAdmin());
    }
    QWidget* open(const char* name) {
        QWidget* screen = ui::showScreen(QLatin1String(name));
        settle();
        return screen;
    }
};

}

// The backup screen's status line and progress bar appear when a backup
// starts: the school's box above them keeps its height and every control stays whole.
TEST_F(LayoutTest, BackupStatusLineAndBarAppearWithoutSqueezingTheBoxes) {
    QWidget* backup = open("frmBackup");
    ASSERT_NE(backup, nullptr);
    pictureScreen(backup, QStringLiteral("backup-idle"));
    auto* school = mustFind<QLineEdit>(backup, QStringLiteral("txtCompanyName"))->parentWidget();
    const QRect schoolBefore = placeOn(backup, school);

    auto* status = mustFind<QLabel>(backup, QStringLiteral("Label3"));
    auto* bar = mustFind<QProgressBar>(backup, QStringLiteral("ProgressBar1"));
    status->setText(QStringLiteral("Compressing Database"));
    status->setVisible(true);
    bar->setVisible(true);
    bar->setValue(40);
    settle();
    pictureScreen(backup, QStringLiteral("backup-running"));

    EXPECT_EQ(placeOn(backup, school).height(), schoolBefore.height());
    EXPECT_GE(status->height(), status->sizeHint().height());
    EXPECT_GE(bar->height(), bar->minimumSizeHint().height());
    for (const char* name : {"cmdCreateBackup", "Command1", "cmdSelectCompany"}) {
        SCOPED_TRACE(name);
        auto* button = mustFind<QPushButton>(backup, QLatin1String(name));
        EXPECT_TRUE(backup->rect().contains(placeOn(backup, button))) << "clipped";
        EXPECT_GE(button->height(), button->minimumSizeHint().height());
    }
}

// On the library card screen: the SMS panel's template link keeps a margin to
// the panel's edge, and the validity pane's "x" sits at the end of its band.
TEST_F(LayoutTest, CardScreenLinkAndCloseMarkSitAtTheirPlaces) {
    QWidget* card = open("frmLibraryCard");
    ASSERT_NE(card, nullptr);
    mustFind<QPushButton>(card, QStringLiteral("cmdSMS"))->click();
    settle();
    auto* panel = mustFind<QGroupBox>(card, QStringLiteral("fraSMS"));
    ASSERT_TRUE(panel->isVisible());
    savePicture(panel, QStringLiteral("sms-panel"));
    auto* link = mustFind<QLabel>(panel, QStringLiteral("lblSelect"));
    const int textRight = link->x() + link->fontMetrics().horizontalAdvance(link->text());
    EXPECT_LE(textRight, panel->width() - 6) << "the link's text runs to the panel's edge";
    EXPECT_LE(link->geometry().right(), panel->width() - 6);
    mustFind<QLabel>(panel, QStringLiteral("lblClose1"));

    mustFind<QPushButton>(card, QStringLiteral("cmdValidity"))->click();
    settle();
    auto* band = mustFind<QLabel>(card, QStringLiteral("lblClose"));
    ASSERT_TRUE(band->isVisible());
    pictureScreen(card, QStringLiteral("card-validity"));
    savePicture(band, QStringLiteral("validity-band"));
    // The caption keeps its own words and blanks; the "x" ends up at the band's right end.
    EXPECT_EQ(band->text(), QStringLiteral("   Show Cards Expiring Within                  x    "));
    // The rightmost text pixel is the x's.
    const QImage shown = band->grab().toImage();
    const QRgb background = shown.pixel(shown.width() - 1, shown.height() / 2);
    int xAt = -1;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            if (shown.pixel(x, y) != background)
                xAt = x;
    EXPECT_GT(xAt, band->width() * 9 / 10) << "the x at " << xAt << " of " << band->width();
}

// The Options screen's language list uses the same type as the lists of other screens.
TEST_F(LayoutTest, OptionsLanguageListUsesTheOrdinaryType) {
    QWidget* options = open("frmOptions");
    ASSERT_NE(options, nullptr);
    auto* languages = mustFind<QComboBox>(options, QStringLiteral("cboAlternateLanguage"));
    languages->setFocus();
    languages->showPopup();
    settle();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    pictureScreen(options, QStringLiteral("options"));
    savePicture(popup, QStringLiteral("options-language-list"));
    const QFont listFont = languages->view()->font();
    EXPECT_FALSE(listFont.bold());
    EXPECT_EQ(listFont.pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_LE(languages->view()->sizeHintForRow(0), QFontMetrics(QApplication::font()).height() + 4);
    languages->hidePopup();
}

// A receipt saved leaves the top row of the receipt screen where it was.
TEST_F(LayoutTest, ReceiptTopRowStaysInPlaceAcrossASave) {
    core::mainDb().execute("INSERT INTO Group1 (GroupName, MaxBooks, MaxDays, FinePerDay, SessionID) VALUES ('Class Five', 3, 14, 2, 0)");
    core::mainDb().execute("INSERT INTO Card (CardNo, Name, GroupID, GroupName, SessionID) VALUES (1, 'Asha Rao', 1, 'Class Five', 0)");
    core::mainDb().execute("INSERT INTO Book (AccessionNo, Title, Status, SessionID) VALUES ('1', 'Kim', 'Available', 0)");
    const auto type = [](QWidget* screen, const char* name, const QString& text) {
        auto* box = mustFind<QLineEdit>(screen, QLatin1String(name));
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
        settle();
    };
    QWidget* issue = open("frmBookIssue");
    ASSERT_NE(issue, nullptr);
    mustFind<QPushButton>(issue, QStringLiteral("cmdAdd"))->click();
    type(issue, "txtCardNo", QStringLiteral("1"));
    type(issue, "txtAccessionNo", QStringLiteral("1"));
    mustFind<QPushButton>(issue, QStringLiteral("cmdAdd"))->click();
    settle();
    ASSERT_NE(core::mainDb().scalar("SELECT Status FROM Book").toString(), QStringLiteral("Available"))
        << responder->texts().join(" | ").toStdString();

    QWidget* receipt = open("frmBookReceipt");
    ASSERT_NE(receipt, nullptr);
    const QList<QWidget*> topRow = {mustFind<QDateEdit>(receipt, QStringLiteral("dtpDate")),
                                    mustFind<QLineEdit>(receipt, QStringLiteral("txtSrNo")),
                                    mustFind<QLineEdit>(receipt, QStringLiteral("txtCardNo")),
                                    mustFind<QLineEdit>(receipt, QStringLiteral("txtAccessionNo"))};
    const auto places = [&] {
        QList<QRect> at;
        for (QWidget* w : topRow)
            at << placeOn(receipt, w);
        return at;
    };
    mustFind<QPushButton>(receipt, QStringLiteral("cmdAdd"))->click();
    settle();
    const QList<QRect> before = places();
    pictureScreen(receipt, QStringLiteral("receipt-new"));
    type(receipt, "txtCardNo", QStringLiteral("1"));
    type(receipt, "txtAccessionNo", QStringLiteral("1"));
    pictureScreen(receipt, QStringLiteral("receipt-filled"));
    EXPECT_EQ(places(), before);
    mustFind<QPushButton>(receipt, QStringLiteral("cmdAdd"))->click();   // Save
    settle();
    pictureScreen(receipt, QStringLiteral("receipt-saved"));
    EXPECT_TRUE(responder->texts().contains(QStringLiteral("Book has been received successfully\n")))
        << responder->texts().join(" | ").toStdString();
    EXPECT_EQ(places(), before);
}
