#include "platform/ui/ListScreen.h"

#include "platform/ui/Drawing.h"
#include "platform/ui/QueryListModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

namespace ui {

PagedTreeView::PagedTreeView(QWidget* parent) : QTreeView(parent) {
    // Qt's tree repaints each resized column a turn of the event loop later,
    // also when it was resized before the tree was shown: every row of a list
    // given its widths as its screen is built would be painted twice, once
    // more just after the first paint. A hidden tree paints whole when shown.
    disconnect(header(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    // Before its first paint since shown, that paint shows the new widths.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int oldWidth, int newWidth) {
        if (isVisible() && painted_)
            columnResized(column, oldWidth, newWidth);
    });
}

bool PagedTreeView::viewportEvent(QEvent* event) {
    const bool done = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Paint)
        painted_ = true;
    return done;
}

void PagedTreeView::hideEvent(QHideEvent* event) {
    painted_ = false;
    QTreeView::hideEvent(event);
}

void PagedTreeView::reset() {
    QTreeView::reset();
    if (isVisible())
        executeDelayedItemsLayout();
}

namespace {
// Qt's tree lays its scroll area out at every update of its geometries (each
// refill of its rows), and the scroll area raises both bars each time: the
// two trade places and both are painted again, at every keystroke of a search
// box, though neither moved. While held, raising a bar's box paints nothing;
// a bar still paints itself when its range or position changes, and its box
// is painted when it shows, hides or moves. (The attribute alone, not
// setUpdatesEnabled, which repaints the whole box when updates come back.)
// Bars that float over the rows, as some styles draw them, are not held:
// there the raise decides what covers what.
class BarsHeld {
public:
    explicit BarsHeld(QAbstractScrollArea* area) {
        if (area->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, area))
            return;
        const QScrollBar* bars[] = {area->horizontalScrollBar(), area->verticalScrollBar()};
        for (int i = 0; i < 2; ++i) {
            Held& h = held_[i];
            h.box = bars[i]->parentWidget();
            if (!h.box || h.box == area || h.box->testAttribute(Qt::WA_UpdatesDisabled)) {
                h.box = nullptr;
                continue;
            }
            h.shown = h.box->isVisibleTo(area);
            h.at = h.box->geometry();
            h.box->setAttribute(Qt::WA_UpdatesDisabled, true);
        }
    }
    ~BarsHeld() {
        for (Held& h : held_) {
            if (!h.box)
                continue;
            h.box->setAttribute(Qt::WA_UpdatesDisabled, false);
            if (h.box->isVisibleTo(h.box->parentWidget()) != h.shown || h.box->geometry() != h.at)
                h.box->update();
        }
    }
    BarsHeld(const BarsHeld&) = delete;
    BarsHeld& operator=(const BarsHeld&) = delete;

private:
    struct Held {
        QPointer<QWidget> box;   // the bar's container, which the scroll area raises
        bool shown = false;
        QRect at;
    };
    Held held_[2];
};
}

void PagedTreeView::updateGeometries() {
    const BarsHeld held(this);
    QTreeView::updateGeometries();
    if (settling_ || !isVisible())
        return;
    settling_ = true;
    // A header that stretches its last column does so a turn of the event
    // loop later, after the first paint: stretched now, that paint shows it.
    if (header()->stretchLastSection()) {
        const int before = header()->length();
        QMetaObject::invokeMethod(header(), "resizeSections", Qt::DirectConnection);
        if (header()->length() != before)
            QTreeView::updateGeometries();
    }
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    settling_ = false;
}

void PagedTreeView::doItemsLayout() {
    auto* rows = qobject_cast<QueryListModel*>(model());
    // A first page fills the window; the rest is read as the view scrolls to it.
    const bool hold = rows && rows->rowCount() >= QueryListModel::firstReadRows();
    struct Hold {
        QueryListModel* rows;
        ~Hold() {
            if (rows)
                rows->holdFetching(false);
        }
    } held{hold ? rows : nullptr};
    if (hold)
        rows->holdFetching(true);
    QTreeView::doItemsLayout();
}

QSize listScreenSize() { return {twipsToPixels(15210), twipsToPixels(9615)}; }

QTreeView* newRowListView(const QString& name, QueryListModel* model, QWidget* parent, bool fillLast) {
    auto* view = new PagedTreeView(parent);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setModel(model);
    view->header()->setStretchLastSection(fillLast);
    const QList<ListColumn>& columns = model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        view->setColumnHidden(c, columns[c].twips == 0);
        if (columns[c].twips > 0)
            view->setColumnWidth(c, twipsToPixels(columns[c].twips));
    }
    return view;
}

ScreenActivation::ScreenActivation(QWidget* screen, std::function<void()> activated)
    : QObject(screen), screen_(screen), activated_(std::move(activated)) {
    screen->installEventFilter(this);
}

bool ScreenActivation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == screen_ && event->type() == QEvent::WindowActivate &&
        !qobject_cast<QMdiSubWindow*>(screen_->parentWidget()))
        activated_();
    return false;
}

void ScreenActivation::watchChildWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(screen_->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    // Only a change of the active child window counts.
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
        if (!active)
            return;
        if (active != sub) {
            active_ = false;
            return;
        }
        if (!active_) {
            active_ = true;
            activated_();
        }
    });
    if (sub->mdiArea()->activeSubWindow() == sub && !active_) {
        active_ = true;
        activated_();
    }
}

}
