// What the grid does beyond its ordinary events: focus gained and lost, the
// wheel, the scroll bars, the mouse entering and leaving, a change of style.
//
// Each handler runs after Qt's own handling of its event or signal, and only
// once a run-time readProperties has hooked the grid up: a grid placed in a
// designer, or built without stored properties, has none of this.
#include "grid/RecordGrid.h"

#include "grid/GridNavigation.h"
#include "grid/RecordGridEvents.h"

#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace grid {

void RecordGrid::HookWindow() { sc_Subclass(); }

bool RecordGrid::sc_Subclass() {
    if (Subclassed) {
        SubclassErrorBox(QStringLiteral("sc_Subclass"), QStringLiteral("Window handle is already subclassed"));
        return false;
    }
    Subclassed = true;
    // The bar shows the grid's position after an action, whatever the action proposed.
    for (qint32 bar : {0, 1}) {
        QScrollBar* widget = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
        ScrollActionLinks.push_back(connect(widget, &QAbstractSlider::actionTriggered, this, [this, bar, widget](int action) {
            if (action != QAbstractSlider::SliderNoAction)
                guarded([&] { scrollAction(bar, action, widget->sliderPosition()); });
            syncScrollBar(bar);
        }));
        ScrollActionLinks.push_back(connect(widget, &QAbstractSlider::sliderReleased, this, [this, bar]() {
            guarded([&] { scrollEnded(); });
            syncScrollBar(bar);
        }));
    }
    return true;
}

void RecordGrid::SubclassRemoveAll() {
    for (const QMetaObject::Connection& link : ScrollActionLinks)
        disconnect(link);
    ScrollActionLinks.clear();
    Subclassed = false;
}

// The system's event log is the process's warning output here.
void RecordGrid::SubclassErrorBox(const QString& sRoutine, const QString& sMsg) {
    qWarning("%s", qPrintable(QStringLiteral("RecordGrid.") + sRoutine + QStringLiteral(": ") + sMsg));
    ui::msgBox(sMsg + QLatin1Char('.'), ui::OKOnly | ui::Exclamation, QStringLiteral("Error in RecordGrid.") + sRoutine);
}

// Qt's own handling of each hooked event runs first; then the grid's.
void RecordGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    GridWndProc(event);
}

void RecordGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    GridWndProc(event);
}

void RecordGrid::wheelEvent(QWheelEvent* event) {
    if (!Subclassed) {
        event->ignore();
        return;
    }
    event->accept();
    GridWndProc(event);
}

bool RecordGrid::viewportEvent(QEvent* event) {
    bool result = true;
    guarded([&] {
        result = QAbstractScrollArea::viewportEvent(event);
        // The viewport also passes on wheel, style and palette events that reach
        // the grid itself; only the mouse's own are the viewport's.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave)
            GridWndProc(event);
    });
    return result;
}

void RecordGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    GridWndProc(event);
}

// What the grid does with the events it hooks, once a run-time readProperties
// has hooked them. Mouse moves and the mouse leaving come from the viewport,
// after the grid's own mouse handling.
void RecordGrid::GridWndProc(QEvent* event) {
    if (!Subclassed)
        return;
    switch (event->type()) {
    case QEvent::FocusIn:
        // A grid that hides its focus rectangle without the focus repaints as the
        // focus comes and goes; outside English only when the mouse agrees (over
        // the grid on gaining, away from it on losing).
        if (p_.FocusRectHide && (MouseInside || IsEnglishLocale))
            DrawGrid(RedrawEffective, false);
        break;
    case QEvent::FocusOut:
        if (p_.FocusRectHide && (!MouseInside || IsEnglishLocale))
            DrawGrid(RedrawEffective, true);
        break;
    case QEvent::Wheel:
        wheelTurned(*static_cast<QWheelEvent*>(event));
        break;
    case QEvent::MouseMove:
        mouseMoved();
        break;
    case QEvent::Leave:
        mouseLeft();
        break;
    case QEvent::StyleChange:
        // A style sheet on the grid or on a host gives them a style of their
        // own and is no theme: only the application's style being replaced is.
        if (QApplication::style() != SystemStyle.data()) {
            SystemStyle = QApplication::style();
            themeChanged();
        }
        break;
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
        themeChanged();
        break;
    default:
        break;
    }
}

// The wheel's angle is summed over the events, so the small deltas of a fine
// wheel or a touchpad add up; each full 120 (one notch) is one line step (three
// rows, or one column with Ctrl), and a large delta makes as many steps.
void RecordGrid::wheelTurned(const QWheelEvent& event) {
    const qint32 bar = (event.modifiers() & Qt::ControlModifier) ? 0 : 1;
    WheelDelta += event.angleDelta().y();
    while (WheelDelta >= 120) {
        WheelDelta -= 120;
        scrollAction(bar, QAbstractSlider::SliderSingleStepSub, 0, 3);
    }
    while (WheelDelta <= -120) {
        WheelDelta += 120;
        scrollAction(bar, QAbstractSlider::SliderSingleStepAdd, 0, 3);
    }
}

void RecordGrid::mouseMoved() {
    if (MouseInside)
        return;
    MouseInside = true;
    raise([](RecordGridEvents& e) { e.MouseEnter(); });
}

void RecordGrid::mouseLeft() {
    if (!MouseInside)
        return;
    MouseInside = false;
    hideToolTip();
    SetHandCursor(false);
    viewport()->unsetCursor();
    UpdateHotHeader(false);
    viewport()->repaint();
    raise([](RecordGridEvents& e) { e.MouseLeave(); });
}

void RecordGrid::themeChanged() {
    raise([](RecordGridEvents& e) { e.ThemeChanged(); });
    ApplyThemeColors();
    DrawGrid(RedrawEffective, false);
}

// One step of a bar (0 horizontal, 1 vertical) asked by the bar or the wheel;
// `trackPos` is where a dragged thumb is, `rowsPerLine` the rows of a vertical line step.
void RecordGrid::scrollAction(qint32 bar, int action, qint32 trackPos, qint32 rowsPerLine) {
    LastKeyCode = 0;
    const qint32 h0 = GetScrollBarPos(0), v0 = GetScrollBarPos(1);
    hideToolTip();
    bool repaint = true;
    const qint32 p = GetScrollBarPos(bar);
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        if (IsScrollBarShown(bar)) {
            qint32 target = bar == 0 ? nav::PrevVisibleCol(t_, p, false) : nav::StepRowUp(t_, p, rowsPerLine, -1);
            if (target > p)
                target = 0;
            SetScrollBarPos(bar, qMax(target, ScrollMin(bar)));
        }
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        if (IsScrollBarShown(bar)) {
            qint32 target = bar == 0 ? nav::NextVisibleCol(t_, p, false) : nav::StepRowDown(t_, p, rowsPerLine, -1);
            if (target < p)
                target = ScrollMax(bar);
            SetScrollBarPos(bar, qMin(target, ScrollMax(bar)));
        }
        break;
    // The bar keeps a position within its range, however large the page.
    case QAbstractSlider::SliderPageStepSub:
        SetScrollBarPos(bar, qint32(qMax<qint64>(qint64(p) - SBLargeChange(bar), ScrollMin(bar))));
        break;
    case QAbstractSlider::SliderPageStepAdd:
        SetScrollBarPos(bar, qint32(qMin<qint64>(qint64(p) + SBLargeChange(bar), ScrollMax(bar))));
        break;
    case QAbstractSlider::SliderMove:
        SetScrollBarPos(bar, trackPos);
        repaint = p_.ScrollTrack;
        break;
    case QAbstractSlider::SliderToMinimum: SetScrollBarPos(bar, ScrollMin(bar)); break;
    case QAbstractSlider::SliderToMaximum: SetScrollBarPos(bar, ScrollMax(bar)); break;
    default: break;
    }
    if (GetScrollBarPos(0) == h0 && GetScrollBarPos(1) == v0)
        return;
    UpdateCell(false);
    if (repaint)
        DrawGrid(RedrawEffective, false);
    raise([](RecordGridEvents& e) { e.Scroll(); });
}

// A released thumb: the moves made without repainting are shown once.
void RecordGrid::scrollEnded() {
    LastKeyCode = 0;
    hideToolTip();
    if (!p_.ScrollTrack)
        DrawGrid(RedrawEffective, false);
}

bool RecordGrid::event(QEvent* event) {
    bool result = true;
    guarded([&] {
        result = QAbstractScrollArea::event(event);
        // A new system palette reaches widgets here, never as a change event.
        if (event->type() == QEvent::ApplicationPaletteChange)
            GridWndProc(event);
    });
    return result;
}

// Whatever the failing handler left half done is put back: painting resumes,
// no pass counts as running, no mouse scan as busy. Nested entries (a box's own
// event loop runs them) leave that to the outermost one.
void RecordGrid::afterUnexpectedError(const AppError& error) noexcept {
    if (GuardDepth == 1) {
        pass_ = nullptr;
        Painting = false;
        MouseMoveBusy = false;
        RedrawEffective = Redraw_;
    }
    if (ReportingError)
        return;
    ReportingError = true;
    try {
        ui::showStandardError(error);
    } catch (...) {
    }
    ReportingError = false;
}

}
