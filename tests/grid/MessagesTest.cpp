/*
 * Drives RecordGrid with Qt events sent to it or to its viewport and checks the grid's scrolling,
 * repaint counts and the events it raises. The events cover the mouse wheel, scroll-bar actions
 * and thumb drags, entering and leaving, focus changes, style and palette changes, and a second
 * run-time load. MessagesTest adds helpers that fill rows, send wheel and leave events, and read
 * the top row from the vertical scroll bar. The fixture's recorder logs each raised event by name,
 * and the tests clear it before each check so that counts cover only the step under test.
 */
#include "GridFixture.h"

#include "support/BoxResponder.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

using namespace grid;

namespace {

class MessagesTest : public GridTest {
protected:
    // Thirty one-line rows in a grid that shows about a dozen of them.
    void fillRows(qint32 rows = 30) {
        // Shown so the scroll bars can become visible; Redraw stays off while filling so that rows
        // are added without repainting.
        grid->show();
        grid->setRedraw(false);
        grid->AddColumn("Name", 1500);
        grid->AddColumn("Class", 1500);
        for (qint32 r = 0; r < rows; ++r)
            grid->AddItem(QString("member %1\t%2").arg(r).arg(r % 7));
        grid->setRedraw(true);
        // Filling raises events of its own, so the log is cleared to leave only those of the test.
        events.log.clear();
    }

    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(50, 60);
        // One notch is a delta of 120; the event is aimed at the viewport at a fixed point inside
        // it.
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    }

    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(grid->viewport(), &event);
    }

    // The top visible row equals the vertical bar's value.
    qint32 top() const { return grid->verticalScrollBar()->value(); }
};

// Each 120 of delta moves three rows and raises one Scroll. Partial deltas add up: two steps of
// -60 make one notch, and -240 from row 6 reaches 12 with two Scrolls.
TEST_F(MessagesTest, wheelScrollsThreeRowsPerNotch) {
    fillRows();
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    struct Step { const char* name; int delta; qint32 top; int scrolls; };
    const Step steps[] = {
        {"up at the top moves nothing", 120, 0, 0},
        {"one notch down", -120, 3, 1},
        {"half a notch waits", -60, 3, 0},
        {"the other half moves", -60, 6, 1},
        {"a big delta is still one step per 120", -240, 12, 2},
        {"one notch up", 120, 9, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        wheel(s.delta);
        EXPECT_EQ(top(), s.top);
        EXPECT_EQ(events.count("Scroll"), s.scrolls);
        events.log.clear();
    }
}

// With Ctrl held, a notch moves the horizontal bar by one column and leaves the vertical bar where
// it was.
TEST_F(MessagesTest, wheelWithCtrlMovesTheHorizontalBarOneColumn) {
    grid->show();
    grid->setRedraw(false);
    for (qint32 c = 0; c < 8; ++c)
        grid->AddColumn(QString("c%1").arg(c), 1500);
    for (qint32 r = 0; r < 5; ++r)
        grid->AddItem("a\tb\tc\td\te\tf\tg\th");
    grid->setRedraw(true);
    ASSERT_TRUE(grid->horizontalScrollBar()->isVisible());
    const int vertical = grid->verticalScrollBar()->value();
    const int before = grid->horizontalScrollBar()->value();
    events.log.clear();
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), before + 1);
    EXPECT_EQ(grid->verticalScrollBar()->value(), vertical);
    EXPECT_EQ(events.count("Scroll"), 1);
}

// Three rows need no vertical bar, so the wheel moves nothing and raises nothing.
TEST_F(MessagesTest, wheelWithoutABarOrAtTheTopCommitsAndRaisesNothing) {
    fillRows(3);
    ASSERT_FALSE(grid->verticalScrollBar()->isVisible());
    wheel(-120);
    EXPECT_EQ(top(), 0);
    EXPECT_TRUE(events.log.isEmpty());

    // An open edit stays open when the wheel cannot move, and is committed when it does.
    grid->ClearAll();
    fillRows();
    // Opens the cell editor so the wheel's effect on a pending edit can be checked.
    grid->ForceCellEdit(0, 0);
    ASSERT_TRUE(grid->EditPending());
    grid->findChild<QLineEdit*>("txtEdit")->setText("renamed");
    events.log.clear();
    // Up at the top cannot move, so the edit stays open. Down commits it first, raising AfterEdit
    // and storing the text, then Scroll comes last.
    wheel(120);
    EXPECT_TRUE(grid->EditPending());
    EXPECT_TRUE(events.log.isEmpty());
    wheel(-120);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_EQ(events.log.filter("AfterEdit").size(), 1);
    EXPECT_EQ(grid->CellText(0, 0), "renamed");
    EXPECT_EQ(events.log.last(), "Scroll");
}

// Each bar action is one scroll request: a line step moves one row, a page step five (1 to 6), and
// the slider position follows the value.
TEST_F(MessagesTest, scrollBarActionsAreScrollRequests) {
    fillRows();
    QScrollBar* bar = grid->verticalScrollBar();
    struct Step { const char* name; QAbstractSlider::SliderAction action; qint32 top; };
    const Step steps[] = {
        {"line down", QAbstractSlider::SliderSingleStepAdd, 1},
        {"page down", QAbstractSlider::SliderPageStepAdd, 6},
        {"line up", QAbstractSlider::SliderSingleStepSub, 5},
        {"page up", QAbstractSlider::SliderPageStepSub, 0},
        {"bottom", QAbstractSlider::SliderToMaximum, grid->verticalScrollBar()->maximum()},
        {"top", QAbstractSlider::SliderToMinimum, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        events.log.clear();
        bar->triggerAction(s.action);
        EXPECT_EQ(top(), s.top);
        EXPECT_EQ(bar->sliderPosition(), s.top);
        EXPECT_EQ(events.count("Scroll"), 1);
    }
}

// While the thumb is held each move scrolls and raises Scroll; ScrollTrack decides whether those
// moves repaint, and the release repaints once only when they made no pass.
TEST_F(MessagesTest, draggingTheThumbRepaintsAsScrollTrackSays) {
    for (bool track : {false, true}) {
        SCOPED_TRACE(track ? "ScrollTrack on" : "ScrollTrack off");
        grid->ClearAll();
        fillRows();
        grid->setScrollTrack(track);
        QScrollBar* bar = grid->verticalScrollBar();
        const int passes = grid->repaintCounts().passes;
        bar->setSliderDown(true);
        bar->setSliderPosition(7);
        bar->setSliderPosition(9);
        EXPECT_EQ(top(), 9);
        EXPECT_EQ(events.count("Scroll"), 2);
        EXPECT_EQ(grid->repaintCounts().passes - passes, track ? 2 : 0);
        bar->setSliderDown(false);   // the release ends the scroll: one repaint when the moves made none
        EXPECT_EQ(grid->repaintCounts().passes - passes, track ? 2 : 1);
        EXPECT_EQ(events.count("Scroll"), 2);
    }
}

// Three moves inside the grid raise MouseEnter once. Two Leave events raise MouseLeave once, and
// the next move counts as a new visit.
TEST_F(MessagesTest, mouseEnterOncePerVisit) {
    fillRows();
    move(QPoint(30, 40));
    move(QPoint(35, 60));
    move(QPoint(40, 80));
    EXPECT_EQ(events.count("MouseEnter"), 1);
    EXPECT_EQ(events.log.filter("MouseMove").size(), 3);
    // The grid's own move handling runs first.
    EXPECT_TRUE(events.log.first().startsWith("MouseMove"));
    EXPECT_EQ(events.log.at(1), "MouseEnter");
    // Leaving puts the pointer back and hides the tooltip.
    grid->viewport()->setCursor(Qt::SizeHorCursor);
    leave();
    leave();
    EXPECT_EQ(events.count("MouseLeave"), 1);
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
    move(QPoint(30, 40));
    EXPECT_EQ(events.count("MouseEnter"), 2);
}

TEST_F(MessagesTest, focusChangesRepaintOnlyWithTheFocusRectangleHidden) {
    // Outside English the mouse decides: gaining focus repaints while it is over
    // the grid, losing focus while it is not.
    const QLocale saved;
    // The grid is rebuilt while German is the default, then the default is restored; the grid
    // keeps the behaviour chosen when it was built.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    grid = std::make_unique<RecordGrid>();
    QLocale::setDefault(saved);
    grid->resize(400, 300);
    grid->readProperties(VariantMapStore(), true);
    grid->setEvents(&events);
    fillRows();
    struct Case { const char* name; bool hide; bool mouseInside; int focusIn; int focusOut; };
    // Trace: with the rectangle hidden and the mouse away, focus-in repaints nothing and focus-out
    // once; with the mouse over the grid it is the other way round.
    const Case cases[] = {
        {"rectangle shown", false, false, 0, 0},
        {"hidden, mouse away", true, false, 0, 1},
        {"hidden, mouse over the grid", true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setFocusRectHide(c.hide);
        if (c.mouseInside)
            move(QPoint(30, 40));
        int passes = grid->repaintCounts().passes;
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(grid.get(), &in);
        EXPECT_EQ(grid->repaintCounts().passes - passes, c.focusIn);
        passes = grid->repaintCounts().passes;
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(grid.get(), &out);
        EXPECT_EQ(grid->repaintCounts().passes - passes, c.focusOut);
    }
}

// Only a change of the system's style or palette is a theme change: it
// raises ThemeChanged and puts the theme's colours back. A style sheet on a
// host (or on the grid) is the host's own look and keeps the host's colours.
TEST_F(MessagesTest, onlyTheSystemsStyleOrPaletteIsAThemeChange) {
    // Style sheets on the host and the grid raise no ThemeChanged and keep the host-set BackColor.
    grid->setThemeColor(1);
    grid->setBackColor(0xC0FFC0);
    fillRows();
    QWidget host;
    grid->setParent(&host);
    host.setStyleSheet("QWidget { background: #ffe0c0; }");
    grid->setStyleSheet("QScrollBar { width: 20px; }");
    EXPECT_EQ(events.take().filter("ThemeChanged"), QStringList{});
    EXPECT_EQ(grid->BackColor(), 0xC0FFC0);
    host.resize(320, 220);
    grid->setGeometry(10, 10, 300, 200);
    host.show();
    grid->setRedraw(true);
    QApplication::processEvents();
    // Saves a picture of the styled host for visual checking; the sheets and parent are then
    // removed so that the later checks see the grid alone.
    savePicture(&host, "grid-in-a-styled-host");
    host.hide();
    host.setStyleSheet({});
    grid->setStyleSheet({});
    grid->setParent(nullptr);
    events.log.clear();

    const QString style = QApplication::style()->name();
    // Switches to a different style so that a real system style change reaches the grid.
    QApplication::setStyle(style.compare("Windows", Qt::CaseInsensitive) == 0 ? "Fusion" : "Windows");
    EXPECT_FALSE(events.take().filter("ThemeChanged").isEmpty());
    EXPECT_EQ(grid->BackColor(), qint32(0x80000005)) << "the theme's colours again";
    QApplication::setStyle(style);
    events.log.clear();

    // Sent directly, each event raises exactly ThemeChanged, costs one paint pass and puts
    // BackColor back to the theme value.
    for (const QEvent::Type type : {QEvent::ThemeChange, QEvent::ApplicationPaletteChange}) {
        SCOPED_TRACE(type);
        grid->setBackColor(0x00FF00);
        events.log.clear();
        const int passes = grid->repaintCounts().passes;
        QEvent change(type);
        QApplication::sendEvent(grid.get(), &change);
        EXPECT_EQ(events.log, QStringList{"ThemeChanged"});
        EXPECT_EQ(grid->repaintCounts().passes - passes, 1);
        EXPECT_EQ(grid->BackColor(), qint32(0x80000005));
    }
    // Reused for the grid below, which was not loaded at run time.
    QEvent change(QEvent::ThemeChange);

    // A grid that never loaded its properties at run time has none of this.
    RecordGrid designed;
    RecordingEvents quiet;
    designed.readProperties(VariantMapStore(), false);
    designed.setEvents(&quiet);
    QApplication::sendEvent(&designed, &change);
    EXPECT_TRUE(quiet.log.isEmpty());
    // Detached before quiet, declared later, is destroyed, so the grid holds no pointer to a gone
    // recorder.
    designed.setEvents(nullptr);
}

// A second run-time load shows one OK-only exclamation box naming sc_Subclass, and the grid keeps
// handling the wheel afterwards.
TEST_F(MessagesTest, secondInstallReportsAndKeepsTheFirstWorking) {
    fillRows();
    BoxResponder boxes;
    grid->readProperties(VariantMapStore(), true);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.last().text, "Window handle is already subclassed.");
    EXPECT_EQ(boxes.last().title, "Error in RecordGrid.sc_Subclass");
    EXPECT_EQ(boxes.last().style, ui::OKOnly | ui::Exclamation);

    fillRows();
    wheel(-120);
    EXPECT_EQ(top(), 3);
    EXPECT_EQ(events.count("Scroll"), 1);
}

}
