#include "shell/OwnerDrawnMenu.h"

#include "shell/MenuHandles.h"
#include "shell/MenuMarkup.h"
#include "shell/ShellPictures.h"
#include "shell/clsMyMenu.h"
#include "shell/MenuItems.h"
#include "shell/MenuWindowProc.h"
#include "shell/modMenus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace shell {
namespace {

using namespace menus;

// Hands the measuring and painting of engine items to the engine; anything
// it does not take is drawn by the ordinary style.
class OwnerDrawnMenuStyle : public QProxyStyle {
public:
    OwnerDrawnMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
                if (auto answer = measure(*item, widget))
                    return *answer;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
                if (draw(*item, widget))
                    return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // The engine's items span the popup's whole inner width.
        if (metric == PM_MenuHMargin || metric == PM_MenuVMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static const QAction* engineItem(const QStyleOptionMenuItem& option, const QWidget* widget, OwnerDrawnMenu*& menu) {
        menu = qobject_cast<OwnerDrawnMenu*>(const_cast<QWidget*>(widget));
        const auto* action = qobject_cast<const QAction*>(option.styleObject);
        if (!menu || !action || !menu->installedWindow() || !action->property("ownerDrawn").toBool())
            return nullptr;
        return action;
    }

    static std::optional<QSize> measure(const QStyleOptionMenuItem& option, const QWidget* widget) {
        OwnerDrawnMenu* menu = nullptr;
        const QAction* action = engineItem(option, widget, menu);
        if (!action)
            return std::nullopt;
        CurrentPopupMenu = handleOf(menu);
        ItemRequest request;
        request.itemId = menuItemId(action);
        if (!MenuWindowProc(menu->installedWindow(), WM_MEASUREITEM, 0, 0, &request))
            return std::nullopt;
        return QSize(request.width, request.height);
    }

    static bool draw(const QStyleOptionMenuItem& option, const QWidget* widget) {
        OwnerDrawnMenu* menu = nullptr;
        const QAction* action = engineItem(option, widget, menu);
        if (!action || menu->surface().isNull())
            return false;
        const QRect r = option.rect.translated(-menu->surfaceOrigin());
        gdi::DeviceContext dc(&menu->surface());
        ItemRequest request;
        request.itemId = menuItemId(action);
        request.menu = handleOf(menu);
        request.dc = &dc;
        request.item = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        if (option.state & QStyle::State_Selected)
            request.state |= itemState::Selected;
        if (!action->isEnabled())
            request.state |= itemState::Greyed | itemState::Disabled;
        if (action->isChecked())
            request.state |= itemState::Checked;
        MenuWindowProc(menu->installedWindow(), WM_DRAWITEM, 0, 0, &request);
        // Whatever the engine left alone keeps its earlier pixels on the surface.
        return true;
    }
};

OwnerDrawnMenuStyle* engineStyle() {
    static OwnerDrawnMenuStyle* style = new OwnerDrawnMenuStyle;
    return style;
}

const char* const kStoredCaption = "storedCaption";

}

QString storedCaption(const QAction* item) {
    const QVariant stored = item->property(kStoredCaption);
    return stored.isValid() ? stored.toString() : item->text();
}

void setStoredCaption(QAction* item, const QString& caption) {
    item->setProperty(kStoredCaption, caption);
    if (isSideBarMarkup(caption)) {
        item->setText({});
        return;
    }
    const ItemCaption parsed = ParseItemCaption(caption, int(SmallImages().images.size()));
    item->setText(isSeparatorCaption(parsed.caption) ? parsed.caption.mid(1) : parsed.caption);
}

OwnerDrawnMenu::OwnerDrawnMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    setStyle(engineStyle());
    connect(this, &QMenu::aboutToShow, this, &OwnerDrawnMenu::opening);
    connect(this, &QMenu::aboutToHide, this, &OwnerDrawnMenu::closing);
}

qint64 OwnerDrawnMenu::installedWindow() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w))
            continue;
        const qint64 handle = handleOf(w);
        return windowObject(QString::number(handle)) ? handle : 0;
    }
    return 0;
}

QPoint OwnerDrawnMenu::surfaceOrigin() const {
    for (QAction* action : actions())
        if (action->isVisible())
            return actionGeometry(action).topLeft();
    return {};
}

void OwnerDrawnMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    option->styleObject = const_cast<QAction*>(action);   // tells the engine which item is asked for
}

// The popup is about to open: a menu loop starts with the first popup from
// the menu bar, and the popup's items are read and measured.
void OwnerDrawnMenu::opening() {
    if (filler_)
        filler_();
    const qint64 window = installedWindow();
    if (!window)
        return;
    if (qobject_cast<QMenuBar*>(parentWidget()) && !PreparedPopups) {
        loopOwner_ = true;
        MenuWindowProc(window, WM_ENTERMENULOOP);
    }
    MenuWindowProc(window, WM_INITMENUPOPUP, handleOf(this));
    surface_ = QImage();
    // The items now measure as the engine says: have the popup lay them out again.
    QEvent relayout(QEvent::StyleChange);
    QApplication::sendEvent(this, &relayout);
}

void OwnerDrawnMenu::closing() {
    if (loopOwner_) {
        loopOwner_ = false;
        if (const qint64 window = installedWindow())
            MenuWindowProc(window, WM_EXITMENULOOP);
    }
}

void OwnerDrawnMenu::paintEvent(QPaintEvent* event) {
    const qint64 window = installedWindow();
    if (!window) {
        QMenu::paintEvent(event);
        return;
    }
    QRect area;
    for (QAction* action : actions())
        if (action->isVisible())
            area |= actionGeometry(action);
    area.setTopLeft(surfaceOrigin());
    if (surface_.size() != area.size()) {
        surface_ = QImage(area.size(), QImage::Format_RGB32);
        surface_.fill(gdi::sysColour(4));
    }
    QMenu::paintEvent(event);
    QRegion drawn;
    for (QAction* action : actions())
        if (action->isVisible() && action->property("ownerDrawn").toBool())
            drawn += actionGeometry(action);
    QPainter p(this);
    p.setClipRegion(event->region() & drawn);
    p.drawImage(area.topLeft(), surface_);
    p.end();
    MenuWindowProc(window, WM_ENTERIDLE);
}

void OwnerDrawnMenu::keyPressEvent(QKeyEvent* event) {
    if (!runAccessKey(event))
        QMenu::keyPressEvent(event);
}

// A letter belongs to the usable items that mark it: with one owner it runs
// that item, with several it moves to the next of them and Enter runs it. A
// disabled item or a separator's title owns no letter.
bool OwnerDrawnMenu::runAccessKey(const QKeyEvent* event) {
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier))
        return false;
    if (event->text().size() != 1 || !event->text().at(0).isPrint() || event->text().at(0).isSpace())
        return false;
    const char32_t letter = event->text().at(0).toUpper().unicode();
    QList<QAction*> owners;
    bool marked = false;
    for (QAction* action : actions()) {
        if (!action->isVisible())
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        if (mnemonic.isEmpty() || char32_t(mnemonic[0].key()) != letter)
            continue;
        marked = true;
        if (!action->isSeparator() && action->isEnabled())
            owners << action;
    }
    if (owners.isEmpty())
        return marked;   // only unusable items carry it: the key does nothing
    if (owners.size() == 1) {
        setActiveAction(owners.front());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QMenu::keyPressEvent(&enter);
        return true;
    }
    const qsizetype at = owners.indexOf(activeAction());
    setActiveAction(owners.at((at + 1) % owners.size()));
    return true;
}

}
