#include "platform/ui/ListScreen.h"

#include "platform/ui/Drawing.h"
#include "platform/ui/LineDelegate.h"
#include "platform/ui/QueryListModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

namespace ui {

namespace {
// What a model tells a header about its sections: a refill of the rows that
// leaves all of it as it was changes nothing the header shows or measures.
QVariantList sectionsOf(const QAbstractItemModel* model, Qt::Orientation orientation) {
    static constexpr int Roles[] = {Qt::DisplayRole,    Qt::DecorationRole, Qt::TextAlignmentRole, Qt::FontRole,
                                    Qt::ForegroundRole, Qt::BackgroundRole, Qt::SizeHintRole};
    QVariantList sections;
    if (!model)
        return sections;
    const int count = orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
    sections.reserve(1 + count * int(std::size(Roles)));
    sections << count;
    for (int i = 0; i < count; ++i)
        for (int role : Roles)
            sections << model->headerData(i, orientation, role);
    return sections;
}

// A list's header that a refill of its rows leaves alone. Qt's header starts
// over at each reset of its model: it measures every caption again for its
// height, lays itself out and repaints, at every keystroke of a search box,
// though its columns and captions are the same.
class ListHeader : public QHeaderView {
public:
    explicit ListHeader(const QHeaderView* like, QWidget* parent) : QHeaderView(like->orientation(), parent) {
        setSectionsMovable(like->sectionsMovable());
        setFirstSectionMovable(like->isFirstSectionMovable());
        setSectionsClickable(like->sectionsClickable());
        setHighlightSections(like->highlightSections());
        setStretchLastSection(like->stretchLastSection());
        setCascadingSectionResizes(like->cascadingSectionResizes());
        setDefaultAlignment(like->defaultAlignment());
        setSortIndicatorShown(like->isSortIndicatorShown());
    }

    void reset() override {
        if (unchanged())
            return;
        QHeaderView::reset();
    }
    void doItemsLayout() override {
        if (unchanged())
            return;
        QHeaderView::doItemsLayout();
        laidOut_ = sectionsOf(model(), orientation());
    }
    void setModel(QAbstractItemModel* model) override {
        laidOut_.clear();   // another model's sections tell nothing of this one's
        QHeaderView::setModel(model);
    }
    // Fits the sections to the viewport now (the last one stretched), where
    // Qt's header would do it a turn of the event loop later.
    void fitNow() { resizeSections(); }

protected:
    // The tree has its header update its geometries at each of its own
    // layouts; a header that fits its sections to its width then refits them
    // and repaints, though its width and sections are as they were.
    void updateGeometries() override {
        const Fitted now{viewport()->width(), count(), length()};
        if (now == fitted_)
            return;
        QHeaderView::updateGeometries();
        fitted_ = now;
    }
    // Unless it highlights the sections of the selected rows, a header shows
    // nothing of the current row or the selection; Qt's repaints it for each.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (highlightSections())
            QHeaderView::currentChanged(current, previous);
    }
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
        if (highlightSections())
            QHeaderView::selectionChanged(selected, deselected);
    }

private:
    bool unchanged() const {
        return !laidOut_.isEmpty() && count() == laidOut_.first().toInt() &&
               sectionsOf(model(), orientation()) == laidOut_;
    }

    struct Fitted {
        int width = -1, sections = -1, length = -1;
        bool operator==(const Fitted&) const = default;
    };
    Fitted fitted_;   // as the geometries were last updated
    QVariantList laidOut_;   // the sections as last laid out, of this model
};

// A cell of one line, for its row's height: the font, a check box and an icon
// decide it, not the text, which is left unmeasured.
class RowDelegate : public LineDelegate {
public:
    explicit RowDelegate(PagedTreeView* view) : LineDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (view_->measuringWidths())
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem line = option;
        initStyleOption(&line, index);
        constexpr auto Decides = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
        const QStyle* style = line.widget ? line.widget->style() : QApplication::style();
        const Line key{line.font, line.features & Decides, line.decorationSize, style};
        for (const auto& [known, height] : heights_)
            if (known == key)
                return {0, height};
        line.text = QStringLiteral("Xg");
        line.features &= ~QStyleOptionViewItem::WrapText;
        const int height = style->sizeFromContents(QStyle::CT_ItemViewItem, &line, QSize(), line.widget).height();
        heights_.append({key, height});
        return {0, height};
    }

private:
    struct Line {
        QFont font;
        QStyleOptionViewItem::ViewItemFeatures features;
        QSize decoration;
        const QStyle* style;
        bool operator==(const Line& o) const {
            return font == o.font && features == o.features && decoration == o.decoration && style == o.style;
        }
    };
    PagedTreeView* view_;
    mutable QList<std::pair<Line, int>> heights_;
};
}

PagedTreeView::PagedTreeView(QWidget* parent) : QTreeView(parent) {
    setHeader(new ListHeader(header(), this));
    setItemDelegate(new RowDelegate(this));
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

int PagedTreeView::sizeHintForColumn(int column) const {
    const bool before = measuringWidths_;
    measuringWidths_ = true;
    const int width = QTreeView::sizeHintForColumn(column);
    measuringWidths_ = before;
    return width;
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
    // Stretched already to this width, it is left alone: stretching repaints the header.
    if (header()->stretchLastSection() && QSize(viewport()->width(), header()->length()) != stretched_) {
        const int before = header()->length();
        if (auto* fitted = dynamic_cast<ListHeader*>(header()))
            fitted->fitNow();
        if (header()->length() != before)
            QTreeView::updateGeometries();
        stretched_ = {viewport()->width(), header()->length()};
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
