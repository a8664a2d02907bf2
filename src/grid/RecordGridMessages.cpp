// The window messages the grid handles beyond its ordinary events: focus, the
// wheel, the scroll bars, the mouse entering and leaving, a change of style.
//
// Qt already hands every widget these through its event handlers, so there is
// no window procedure to hook: "installing" the handling marks the grid's own
// window as handled and lists the messages it reacts to, and each handler below
// runs its part after Qt's own handling (the after stage), as a hook's handler
// would. Only the grid's own window can be handled; the general facility of
// hooking other windows, message tables before the window's procedure and user
// values has no user here and is not built.
#include "grid/RecordGrid.h"

#include "grid/GridNavigation.h"
#include "grid/RecordGridEvents.h"

#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"

#include <QFocusEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace grid {

namespace {

constexpr qint32 WM_SETFOCUS = 0x0007;
constexpr qint32 WM_KILLFOCUS = 0x0008;
constexpr qint32 WM_MOUSEMOVE = 0x0200;
constexpr qint32 WM_MOUSEWHEEL = 0x020A;
constexpr qint32 WM_MOUSEHOVER = 0x02A1;
constexpr qint32 WM_MOUSELEAVE = 0x02A3;
constexpr qint32 WM_HSCROLL = 0x0114;
constexpr qint32 WM_VSCROLL = 0x0115;
constexpr qint32 WM_THEMECHANGED = 0x031A;
constexpr qint32 MK_CONTROL = 0x0008;
constexpr qint32 MsgEntries = 32;

enum ScrollRequest : qint32 {
    SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8,
};

// A wheel message's wParam: the delta in the high word, the key state in the low.
qint32 wheelParam(qint16 delta, qint32 keys) { return qint32((quint32(quint16(delta)) << 16) | quint32(keys & 0xFFFF)); }

qint32 requestOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return -1;
    }
}

}  // namespace

void RecordGrid::HookWindow() {
    sc_Subclass(hWnd());
    for (qint32 msg : {WM_KILLFOCUS, WM_SETFOCUS, WM_MOUSEWHEEL, WM_MOUSEMOVE, WM_MOUSELEAVE, WM_MOUSEHOVER, WM_HSCROLL,
                       WM_VSCROLL})
        SubclassAddMsg(hWnd(), msg, 2);
    if (IsXPOrLater)
        SubclassAddMsg(hWnd(), WM_THEMECHANGED, 2);
}

bool RecordGrid::sc_Subclass(qint64 hWndTarget) {
    if (hWndTarget != WindowHandle) {
        SubclassErrorBox(QStringLiteral("sc_Subclass"), QStringLiteral("Invalid window handle"));
        return false;
    }
    if (Subclassed) {
        SubclassErrorBox(QStringLiteral("sc_Subclass"), QStringLiteral("Window handle is already subclassed"));
        return false;
    }
    Subclassed = true;
    AfterMessages.clear();
    // The bars' actions become scroll requests; the bar then shows the grid's
    // position, whatever the action proposed.
    for (qint32 bar : {0, 1}) {
        QScrollBar* widget = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
        ScrollActionLinks.push_back(connect(widget, &QAbstractSlider::actionTriggered, this, [this, bar, widget](int action) {
            guarded([&] {
                const qint32 request = requestOf(action);
                if (request >= 0)
                    GridWndProc(bar == 0 ? WM_HSCROLL : WM_VSCROLL, request, widget->sliderPosition());
            });
            syncScrollBar(bar);
        }));
        ScrollActionLinks.push_back(connect(widget, &QAbstractSlider::sliderReleased, this, [this, bar]() {
            guarded([&] { GridWndProc(bar == 0 ? WM_HSCROLL : WM_VSCROLL, SB_ENDSCROLL, 0); });
            syncScrollBar(bar);
        }));
    }
    return true;
}

void RecordGrid::SubclassAddMsg(qint64 hWndTarget, qint32 uMsg, qint32 When) {
    if (!Subclassed) {
        SubclassErrorBox(QStringLiteral("zMap_hWnd"), QStringLiteral("Subclassing hasn't been started"));
        return;
    }
    if (hWndTarget != WindowHandle) {
        SubclassErrorBox(QStringLiteral("zMap_hWnd"), QStringLiteral("Window handle isn't subclassed"));
        return;
    }
    // Qt's handling always comes first here: there is only the after stage.
    if (!(When & 2) || std::find(AfterMessages.begin(), AfterMessages.end(), uMsg) != AfterMessages.end())
        return;
    if (qint32(AfterMessages.size()) >= MsgEntries) {
        SubclassErrorBox(QStringLiteral("zAddMsg"),
                         QStringLiteral("Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
                                        "ALL_MESSAGES instead of specific message values"));
        return;
    }
    AfterMessages.push_back(uMsg);
}

void RecordGrid::SubclassRemoveAll() {
    for (const QMetaObject::Connection& link : ScrollActionLinks)
        disconnect(link);
    ScrollActionLinks.clear();
    AfterMessages.clear();
    Subclassed = false;
}

// The system's event log is the process's warning output here.
void RecordGrid::SubclassErrorBox(const QString& sRoutine, const QString& sMsg) {
    qWarning("%s", qPrintable(QStringLiteral("RecordGrid.") + sRoutine + QStringLiteral(": ") + sMsg));
    ui::msgBox(sMsg + QLatin1Char('.'), ui::OKOnly | ui::Exclamation, QStringLiteral("Error in RecordGrid.") + sRoutine);
}

// Qt tracks the mouse leaving every widget; nothing has to be asked for.
void RecordGrid::StartMouseTracking(qint64 hWndTarget) { Q_UNUSED(hWndTarget) }

void RecordGrid::GridWndProc(qint32 uMsg, qint32 wParam, qint32 trackPos) {
    if (!Subclassed || std::find(AfterMessages.begin(), AfterMessages.end(), uMsg) == AfterMessages.end())
        return;
    switch (uMsg) {
    case WM_SETFOCUS:
        if (p_.FocusRectHide && (MouseInside || IsEnglishLocale))
            DrawGrid(RedrawEffective, false);
        break;
    case WM_KILLFOCUS:
        if (p_.FocusRectHide && (!MouseInside || IsEnglishLocale))
            DrawGrid(RedrawEffective, true);
        break;
    case WM_MOUSEMOVE:
        if (!MouseInside) {
            MouseInside = true;
            StartMouseTracking(hWnd());
            raise([](RecordGridEvents& e) { e.MouseEnter(); });
        }
        break;
    case WM_MOUSELEAVE:
        if (MouseInside) {
            MouseInside = false;
            hideToolTip();
            SetHandCursor(false);
            viewport()->unsetCursor();
            UpdateHotHeader(false);
            viewport()->repaint();
            raise([](RecordGridEvents& e) { e.MouseLeave(); });
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        ScrollMessage(uMsg, wParam, trackPos);
        break;
    case WM_THEMECHANGED:
        raise([](RecordGridEvents& e) { e.ThemeChanged(); });
        ApplyThemeColors();
        DrawGrid(RedrawEffective, false);
        break;
    default: break;
    }
}

void RecordGrid::ScrollMessage(qint32 uMsg, qint32 wParam, qint32 trackPos) {
    LastKeyCode = 0;
    const qint32 h0 = GetScrollBarPos(0), v0 = GetScrollBarPos(1);
    qint32 bar = 1, request = wParam & 0xFFFF;
    if (uMsg == WM_HSCROLL) {
        bar = 0;
    } else if (uMsg == WM_MOUSEWHEEL) {
        bar = (wParam & MK_CONTROL) ? 0 : 1;
        request = wParam >= 0 ? SB_LINEUP : SB_LINEDOWN;
    }
    hideToolTip();
    bool repaint = true;
    const qint32 p = GetScrollBarPos(bar);
    const qint32 n = uMsg == WM_MOUSEWHEEL ? 3 : 1;
    switch (request) {
    case SB_LINEUP:
        if (IsScrollBarShown(bar)) {
            qint32 target = bar == 0 ? nav::PrevVisibleCol(t_, p, false) : nav::StepRowUp(t_, p, n, -1);
            if (target > p)
                target = 0;
            SetScrollBarPos(bar, qMax(target, ScrollMin(bar)));
        }
        break;
    case SB_LINEDOWN:
        if (IsScrollBarShown(bar)) {
            qint32 target = bar == 0 ? nav::NextVisibleCol(t_, p, false) : nav::StepRowDown(t_, p, n, -1);
            if (target < p)
                target = ScrollMax(bar);
            SetScrollBarPos(bar, qMin(target, ScrollMax(bar)));
        }
        break;
    // The bar keeps a position within its range, however large the page.
    case SB_PAGEUP: SetScrollBarPos(bar, qint32(qMax<qint64>(qint64(p) - SBLargeChange(bar), ScrollMin(bar)))); break;
    case SB_PAGEDOWN: SetScrollBarPos(bar, qint32(qMin<qint64>(qint64(p) + SBLargeChange(bar), ScrollMax(bar)))); break;
    case SB_THUMBTRACK:
        SetScrollBarPos(bar, trackPos);
        repaint = p_.ScrollTrack;
        break;
    case SB_TOP: SetScrollBarPos(bar, ScrollMin(bar)); break;
    case SB_BOTTOM: SetScrollBarPos(bar, ScrollMax(bar)); break;
    case SB_ENDSCROLL:
        if (!p_.ScrollTrack) {
            DrawGrid(RedrawEffective, false);
            repaint = false;
        }
        break;
    default: break;   // SB_THUMBPOSITION and anything else
    }
    if (GetScrollBarPos(0) == h0 && GetScrollBarPos(1) == v0)
        return;
    UpdateCell(false);
    if (repaint)
        DrawGrid(RedrawEffective, false);
    raise([](RecordGridEvents& e) { e.Scroll(); });
}

void RecordGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    GridWndProc(WM_SETFOCUS, 0, 0);
}

void RecordGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    GridWndProc(WM_KILLFOCUS, 0, 0);
}

// Each 120 of the wheel's angle, summed over the events, is one message;
// the size of a message's delta is not used, only its sign.
void RecordGrid::wheelEvent(QWheelEvent* event) {
    if (!Subclassed) {
        event->ignore();
        return;
    }
    event->accept();
    const qint32 keys = (event->modifiers() & Qt::ControlModifier) ? MK_CONTROL : 0;
    WheelDelta += event->angleDelta().y();
    while (WheelDelta >= 120) {
        WheelDelta -= 120;
        GridWndProc(WM_MOUSEWHEEL, wheelParam(120, keys), 0);
    }
    while (WheelDelta <= -120) {
        WheelDelta += 120;
        GridWndProc(WM_MOUSEWHEEL, wheelParam(-120, keys), 0);
    }
}

// Mouse moves and the mouse leaving reach the handling after the grid's own
// mouse handling has run.
bool RecordGrid::viewportEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    bool result = true;
    guarded([&] {
        result = QAbstractScrollArea::viewportEvent(event);
        if (type == QEvent::MouseMove)
            GridWndProc(WM_MOUSEMOVE, 0, 0);
        else if (type == QEvent::Leave)
            GridWndProc(WM_MOUSELEAVE, 0, 0);
    });
    return result;
}

bool RecordGrid::event(QEvent* event) {
    bool result = true;
    guarded([&] { result = QAbstractScrollArea::event(event); });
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

void RecordGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::StyleChange || type == QEvent::ThemeChange || type == QEvent::ApplicationPaletteChange)
        GridWndProc(WM_THEMECHANGED, 0, 0);
}

}
