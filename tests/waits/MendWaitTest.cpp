// The search index made afresh on the desktop, as an open that finds it
// damaged makes it: its window shows its whole text within the screen at each
// repaint, and what the person types and clicks meanwhile changes nothing.
#include "WaitFixture.h"

#include "core/Databases.h"
#include "platform/db/Schema.h"
#include "support/Pictures.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace {

class MendWaitTest : public WaitTest {};

// Each paint of the work's window: whether its label showed its whole text
// and the window stood within its screen.
struct WindowWatch : QObject {
    QStringList cut;
    int paints = 0;
    QString title;
    bool pictured = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !window || !window->isWindow() ||
            window->objectName() != QLatin1String("WorkProgress"))
            return false;
        ++paints;
        title = window->windowTitle();
        const auto* label = window->findChild<QLabel*>(QStringLiteral("lblWork"));
        const bool whole = label &&
                           (label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                              : label->sizeHint().width() <= label->width()) &&
                           window->screen()->availableGeometry().contains(window->frameGeometry());
        if (!whole)
            cut << (label ? label->text() : QStringLiteral("(no label)"));
        if (!pictured && label && label->text().contains(QLatin1String(" of "))) {
            pictured = true;
            // Taken once this paint is over.
            QMetaObject::invokeMethod(
                this, [shot = QPointer<QWidget>(window)] {
                    if (shot)
                        savePicture(shot, QStringLiteral("mending-window-desktop"));
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

TEST_F(MendWaitTest, TheMendingWindowShowsItsWholeTextAndInputMeanwhileChangesNothing) {
    // Enough copies that the index takes seconds to make.
    core::mainDb().execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120000) "
        "INSERT INTO Book (BookID, AccessionNo, Title, Author, Publisher, SessionID) SELECT i, 'A-' || i, "
        "'History of the monsoon ' || (i * 7919 % 100003), 'Author ' || (i % 97), 'Publisher ' || (i % 13), 0 FROM n");
    core::mainDb().execute("INSERT INTO words_Book(words_Book) VALUES ('delete-all')");
    ASSERT_FALSE(schema::wordIndexesLookWhole(core::mainDb()));
    const QPoint inMain = centre(main);
    WindowWatch watch;
    qApp->installEventFilter(&watch);
    std::atomic<bool> done{false};
    drive(
        [&](Person& p) {
            for (int waited = 0; workShows == 0 && waited < 60000; waited += 10)
                p.pause(10);
            p.keys({"Escape", "Return"});
            p.click(inMain);
            p.type("zzz");
            p.sync();
        },
        [&] { return done.load(); },
        [&] {
            core::OpenMainDatabase();
            done = true;
        });
    qApp->removeEventFilter(&watch);
    QTest::qWait(500);

    EXPECT_EQ(workShows, 1);
    EXPECT_GT(watch.paints, 0);
    EXPECT_EQ(watch.title, "Mending the search index");
    EXPECT_TRUE(watch.cut.isEmpty()) << watch.cut.join("|").toStdString();
    EXPECT_EQ(boxTexts(), QStringList{});
    ASSERT_TRUE(core::isOpen(core::Handle::Main));
    EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
    EXPECT_TRUE(main->isVisible()) << "a key meant for the window closed the program";
    expectQuietFile();
}

}
