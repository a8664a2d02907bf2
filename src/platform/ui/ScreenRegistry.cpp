#include "platform/ui/ScreenRegistry.h"

#include "platform/ui/Drawing.h"
#include "platform/ui/ScreenFocus.h"

#include <QApplication>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace ui {
namespace {
struct Entry {
    ScreenFactory factory;
    Instance instance = Instance::Shared;
    Placement placement = Placement::Child;
};
QHash<QString, Entry>& entries() {
    static QHash<QString, Entry> e;
    return e;
}
QHash<QString, QPointer<QWidget>>& openShared() {
    static QHash<QString, QPointer<QWidget>> open;
    return open;
}
QPointer<QMdiArea>& area() {
    static QPointer<QMdiArea> a;
    return a;
}

// A screen brought up by its menu item or key takes the keyboard at once: on
// the control it chose itself, else on the first control of its tab order.
void giveKeyboard(QWidget* screen) {
    // The child window may already have put the focus on a box the screen
    // keeps hidden (a record's key): that is no place for the keyboard.
    const QWidget* current = QApplication::focusWidget();
    if (current && screen->isAncestorOf(current) && current->isVisible() && current->isEnabled())
        return;
    if (QWidget* own = screen->focusWidget(); own && own != screen && own->isVisible() && own->isEnabled()) {
        own->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (QWidget* first = firstControl(screen))
        first->setFocus(Qt::TabFocusReason);
}

void bringToFront(QWidget* screen) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
        if (sub->isHidden())   // a screen hidden by its opener is still open
            sub->show();
        if (sub->isMinimized())
            sub->showNormal();
        if (area())
            area()->setActiveSubWindow(sub);
        sub->raise();
        giveKeyboard(screen);
    } else {
        screen->show();
        screen->raise();
        screen->activateWindow();
    }
}
}

void registerScreen(const QString& name, ScreenFactory factory, Instance instance, Placement placement) {
    entries().insert(name, Entry{std::move(factory), instance, placement});
}

bool isRegistered(const QString& name) { return entries().contains(name); }

QWidget* openScreen(const QString& name) { return openShared().value(name).data(); }

namespace {
// A screen that closes itself (its own Close button or Esc) takes its child
// window with it: no empty frame stays on the workspace or in the window list.
class FrameCloser : public QObject {
public:
    FrameCloser(QWidget* screen, QMdiSubWindow* frame) : QObject(screen), frame_(frame) {
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* screen = static_cast<QWidget*>(watched);
        if (watched != parent())
            return false;
        if (event->type() == QEvent::Close) {
            closing_ = true;
            // A close the screen refuses leaves no mark for a later hide.
            QTimer::singleShot(0, this, [this] { closing_ = false; });
        } else if (event->type() == QEvent::Hide && closing_ && screen->isHidden()) {
            closing_ = false;
            // When the frame itself is closing, this close is part of it and does nothing.
            if (frame_ && frame_->widget() == screen && frame_->isVisible())
                frame_->close();
        }
        return false;
    }

private:
    QPointer<QMdiSubWindow> frame_;
    bool closing_ = false;
};

QMdiSubWindow* addChildWindow(QWidget* screen) {
    QMdiSubWindow* sub = area()->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    new FrameCloser(screen, sub);
    return sub;
}

QWidget* createScreen(const Entry& entry, bool shared, const QString& name) {
    QWidget* screen = entry.factory();
    if (!screen)
        return nullptr;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    if (shared)
        openShared().insert(name, screen);
    if (area() && entry.placement == Placement::Child) {
        const QMdiSubWindow* inUse = area()->activeSubWindow();
        const bool maximised = inUse && inUse->isVisible() && inUse->isMaximized();
        // The workspace raises a window as it loses the front, and the new
        // window above it again: once the new one is there, that raise makes
        // the whole window behind be drawn anew. Before, it is on top already.
        if (inUse && !maximised)
            area()->setActiveSubWindow(nullptr);
        QMdiSubWindow* sub = addChildWindow(screen);
        const QVariant place = screen->property(PlaceProperty);
        if (place.isValid())
            sub->move(place.toPoint());
        sub->show();
        // Shown at its place first, so that restoring it later puts it there.
        if (maximised)
            sub->showMaximized();
        area()->setActiveSubWindow(sub);
        giveKeyboard(screen);
    } else {
        screen->show();
    }
    return screen;
}
}

QWidget* showScreen(const QString& name) {
    const auto it = entries().constFind(name);
    if (it == entries().constEnd())
        return nullptr;
    const bool shared = it->instance == Instance::Shared;
    if (shared) {
        if (QWidget* open = openScreen(name)) {
            bringToFront(open);
            return open;
        }
    }
    return createScreen(*it, shared, name);
}

QWidget* showNewScreen(const QString& name) {
    const auto it = entries().constFind(name);
    if (it == entries().constEnd())
        return nullptr;
    return createScreen(*it, false, name);
}

QWidget* loadScreen(const QString& name) {
    if (QWidget* open = openScreen(name))
        return open;
    const auto it = entries().constFind(name);
    if (it == entries().constEnd() || it->instance != Instance::Shared)
        return nullptr;
    QWidget* screen = it->factory();
    if (!screen)
        return nullptr;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    openShared().insert(name, screen);
    if (area() && it->placement == Placement::Child) {
        addChildWindow(screen)->hide();
    }
    return screen;
}

void closeScreen(const QString& name) {
    if (QWidget* open = openScreen(name)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            sub->close();
        else
            open->close();
    }
}

void setMdiArea(QMdiArea* a) {
    area() = a;
    if (a)
        keepFocusInScreens();
}
QMdiArea* mdiArea() { return area().data(); }

void resetOpenScreensForTesting() { openShared().clear(); }

}
