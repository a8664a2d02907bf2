// The book screen as the program shows it, inside the main window, where its
// child window gives it less height than it would take on its own.
#include "app/AllScreens.h"
#include "core/Startup.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "ProgramWindowFixture.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BookScreenInWindowTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openMainWindow({1366, 768}));
        ASSERT_NO_FATAL_FAILURE(logInAsAdmin());
    }
    // Where a control lies on the screen.
    static QRect placeOf(QWidget* screen, QWidget* control) { return {control->mapTo(screen, QPoint(0, 0)), control->size()}; }

};

// The barcode picture, its text under the bars included, lies within the
// Author row: it neither reaches into the Publisher row nor touches its label,
// also while the loan line under the boxes shows a holder.
TEST_F(BookScreenInWindowTest, TheBarcodePictureStaysInTheAuthorRow) {
    QTest::keyClick(main, Qt::Key_F1);
    QApplication::processEvents();
    QWidget* book = ui::openScreen("frmBook");
    ASSERT_NE(book, nullptr);
    mustFind<QPushButton>(book, "cmdAdd")->click();
    for (const QString& loanLine : {QString(), QStringLiteral("Issued To Card No. 12 Asha Rao")}) {
        SCOPED_TRACE(loanLine.toStdString());
        mustFind<QLabel>(book, "lblName")->setText(loanLine);
        mustFind<QLineEdit>(book, "txtBarcode")->setText("BK1234567");
        QApplication::processEvents();
        auto* picture = mustFind<QLabel>(book, "picBarcodeImage");
        ASSERT_TRUE(picture->isVisible());
        const QRect drawn = placeOf(book, picture);
        const QRect title = placeOf(book, mustFind<QLineEdit>(book, "txtTitle"));
        const QRect publisher = placeOf(book, mustFind<QLineEdit>(book, "txtPublisher"));
        const QRect publisherLabel = placeOf(book, mustFind<QLabel>(book, "lblPublisher"));
        EXPECT_GT(drawn.top(), title.bottom());
        EXPECT_LT(drawn.bottom(), publisher.top());
        EXPECT_LT(drawn.bottom(), publisherLabel.top());
        EXPECT_GE(picture->height(), 40);   // the bars and the text under them, whole
    }
}

}
