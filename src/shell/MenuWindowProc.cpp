#include "shell/MenuWindowProc.h"

#include "shell/MenuHandles.h"
#include "shell/modMenus.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace shell::menus {
namespace {

// An installed child window shares the menu data of its frame, and its own
// system menu is left to the system.
void childActivated(clsMyMenu& child, QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    const qint64 frame = handleOf(sub->mdiArea()->window());
    child.ParentForm = frame;
    if (clsMyMenu* frameObject = windowObject(QString::number(frame)); frameObject && sub->systemMenu())
        frameObject->GetSetMDIchildSysMenu(handleOf(sub->systemMenu()), true);
    child.ChildStatus = 1;
}

bool dispatch(qint64 window, int message, qint64 first, ItemRequest* request) {
    clsMyMenu* object = windowObject(CurrentMenuWindow);
    if (!object)
        return false;
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return MeasureOrDrawItem(message, request);
    case WM_INITMENUPOPUP:
        if (first != 0) {
            MeasureOrDrawItem(WM_INITMENUPOPUP);
            PreparePopupMenu(first);
        }
        return false;
    case WM_ENTERIDLE:
        MeasureOrDrawItem(WM_ENTERIDLE);
        return false;
    case WM_ENTERMENULOOP:
        PreparedPopups.emplace();
        return false;
    case WM_EXITMENULOOP:
        PreparedPopups.reset();
        return false;
    case WM_MDIACTIVATE:
        if (auto* w = qobject_cast<QWidget*>(shell::objectOf(window)))
            childActivated(*object, w);
        return false;
    default:
        return false;
    }
}

}

bool MenuWindowProc(qint64 window, int message, qint64 first, qint64 second, ItemRequest* request) {
    // The initialisation of the window's own system menu stays with the system.
    if (second == 0x10000)
        return false;
    try {
        CurrentMenuWindow = QString::number(window);
        return dispatch(window, message, first, request);
    } catch (const std::exception&) {
        return false;   // whatever the engine could not do, the system draws
    }
}

void SetSubclass(bool& install) {
    clsMyMenu* object = windowObject(CurrentMenuWindow);
    if (!install || !object || object->OldWinProc != 0)
        return;
    const qint64 window = CurrentMenuWindow.toLongLong();
    object->OldWinProc = window;   // marks the hook as placed; the window keeps its own handling
    auto* widget = qobject_cast<QWidget*>(shell::objectOf(window));
    if (!widget)
        return;
    // A child window hears of its activation through its area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()); sub && sub->mdiArea()) {
        QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, widget,
                         [window, sub = QPointer<QMdiSubWindow>(sub)](QMdiSubWindow* active) {
                             if (sub && active == sub)
                                 MenuWindowProc(window, WM_MDIACTIVATE);
                         });
    }
}

}
