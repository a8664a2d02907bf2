#include "shell/OwnerDrawnMenu.h"

#include "shell/MenuItems.h"
#include "shell/MenuMarkup.h"
#include "shell/ShellPictures.h"
#include "shell/clsMyMenu.h"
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

const char* const kOwnerDrawnItem = "ownerDrawn";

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
                if (draw(*item, *painter, widget))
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
    // The menu data an engine item is measured and drawn from, or nullptr.
    static clsMyMenu* engineRecords(const QStyleOptionMenuItem& option, const QWidget* widget,
                                    const OwnerDrawnMenu*& menu, const QAction*& action) {
        menu = qobject_cast<const OwnerDrawnMenu*>(widget);
        action = qobject_cast<const QAction*>(option.styleObject);
        if (!menu || !action || !action->property(kOwnerDrawnItem).toBool())
            return nullptr;
        QWidget* window = menu->installedWindow();
        clsMyMenu* object = windowObject(window);
        return object ? windowObject(object->ParentForm) : nullptr;
    }

    static std::optional<QSize> measure(const QStyleOptionMenuItem& option, const QWidget* widget) {
        const OwnerDrawnMenu* menu = nullptr;
        const QAction* action = nullptr;
        clsMyMenu* parent = engineRecords(option, widget, menu, action);
        try {
            return parent ? MeasureItem(*parent, action, menu) : std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;   // measured by the ordinary style
        }
    }

    static bool draw(const QStyleOptionMenuItem& option, QPainter& p, const QWidget* widget) {
        const OwnerDrawnMenu* menu = nullptr;
        const QAction* action = nullptr;
        clsMyMenu* parent = engineRecords(option, widget, menu, action);
        if (!parent)
            return false;
        p.save();
        p.fillRect(option.rect, drawing::sysColour(4));
        const QPoint origin = menu->itemAreaOrigin();
        p.translate(origin);
        const QRect r = option.rect.translated(-origin);
        ItemLook look;
        look.selected = option.state & QStyle::State_Selected;
        look.disabled = !action->isEnabled();
        look.checked = action->isChecked();
        bool drawn = false;
        try {
            drawn = DrawItem(p, *parent, action, menu, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, look);
        } catch (const std::exception&) {
        }
        p.restore();
        return drawn;   // what the engine could not draw, the ordinary style draws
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

QWidget* OwnerDrawnMenu::installedWindow() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w))
            continue;
        return windowObject(w) ? w : nullptr;
    }
    return nullptr;
}

QPoint OwnerDrawnMenu::itemAreaOrigin() const {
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
    QWidget* window = installedWindow();
    if (!window)
        return;
    if (qobject_cast<QMenuBar*>(parentWidget()) && !PreparedPopups) {
        loopOwner_ = true;
        PreparedPopups.emplace();
    }
    try {
        PreparePopupMenu(window, this);
    } catch (const std::exception&) {
        // The items the engine could not take are drawn by the ordinary style.
    }
    // The items now measure as the engine says: have the popup lay them out again.
    QEvent relayout(QEvent::StyleChange);
    QApplication::sendEvent(this, &relayout);
}

void OwnerDrawnMenu::closing() {
    if (loopOwner_) {
        loopOwner_ = false;
        PreparedPopups.reset();
    }
}

void OwnerDrawnMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    QWidget* window = installedWindow();
    clsMyMenu* object = windowObject(window);
    clsMyMenu* parent = object ? windowObject(object->ParentForm) : nullptr;
    if (!parent)
        return;
    // The side bar runs down the left of the items the engine draws.
    QRegion items;
    const QAction* first = nullptr;
    for (QAction* action : actions())
        if (action->isVisible() && action->property(kOwnerDrawnItem).toBool()) {
            items += actionGeometry(action);
            first = first ? first : action;
        }
    if (!first || !parent->SetMenuID(first, this, false))
        return;
    QPainter p(this);
    p.setClipRegion(event->region() & items);
    p.translate(itemAreaOrigin());
    DrawSideBar(p, parent->GetPanelInformation());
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
