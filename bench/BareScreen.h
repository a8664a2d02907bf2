#pragma once

// The bare side of a screen's opening, shared by the opening benches: the same
// screen as a competent engineer would write it. A plain QWidget in the same
// MDI area holding the controls our opened screen shows (the same kinds, texts,
// fonts where ours sets one, combo items and list columns), recorded once from
// our first opening; its list a QTreeView over a plain table model of texts
// with the same columns, widths and font, so the same rows show. What it reads
// comes from the bench's own statements, prepared once.

#include "BenchSupport.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The rows of a list as texts: what a plain list needs.
class PlainModel : public QAbstractTableModel {
public:
    QStringList headers;
    std::vector<QStringList> rows;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(headers.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return rows[size_t(index.row())].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return headers.value(section);
    }
};

// One control an opened screen shows.
struct Control {
    enum Kind { Label, Box, Button, Tool, Combo, Date, Check, Radio, Group, List } kind;
    QString text;        // a date picker's display format
    QStringList items;   // combo items, list headers
    QFont font;
    bool ownFont = false;
    int tab = 0;   // the tab page it sits on
};

// What an opened screen shows, recorded from ours once.
struct Shape {
    std::vector<Control> controls;
    QStringList tabs;
    QStringList mainHeaders;   // the list the rows go into
    int mainTab = 0;
    QSize mainSize;          // its view's size, so that as many rows show
    QList<int> mainWidths;   // its columns' widths
    QFont mainFont;
    bool mainOwnFont = false;
    int currentTab = 0;
    QSize size;
    QSize windowSize;   // of the child window around it
    QFont font;         // the screen's own, when it sets one
    bool ownFont = false;
    QColor background;  // the screen's own, when it fills its background
};

inline Shape recordShape(QWidget* screen) {
    Shape s;
    s.size = screen->size();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        s.windowSize = sub->size();
    s.font = screen->font();
    s.ownFont = screen->testAttribute(Qt::WA_SetFont);
    if (screen->autoFillBackground())
        s.background = screen->palette().color(QPalette::Window);
    // A control on a tab page not in front counts as shown when its page would show it.
    QList<QWidget*> pages;
    for (QTabWidget* t : screen->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            pages << t->widget(i);
    const auto pageOf = [&](QWidget* w) {
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i]->isAncestorOf(w))
                return i;
        return -1;
    };
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        const int page = pageOf(w);
        if (!(page >= 0 ? w->isVisibleTo(pages[page]) : w->isVisibleTo(screen)))
            continue;
        Control c{Control::Label, {}, {}, w->font(), w->testAttribute(Qt::WA_SetFont), std::max(page, 0)};
        if (auto* t = qobject_cast<QTabWidget*>(w)) {
            if (s.tabs.isEmpty()) {
                for (int i = 0; i < t->count(); ++i)
                    s.tabs << t->tabText(i);
                s.currentTab = t->currentIndex();
            }
            continue;
        }
        if (auto* v = qobject_cast<QTreeView*>(w)) {
            QStringList headers;
            for (int i = 0; v->model() && i < v->model()->columnCount(); ++i)
                headers << v->model()->headerData(i, Qt::Horizontal).toString();
            if (w->objectName() == QLatin1String("LV1") && s.mainHeaders.isEmpty()) {
                s.mainHeaders = headers;
                s.mainTab = std::max(page, 0);
                s.mainSize = v->size();
                s.mainFont = v->font();
                s.mainOwnFont = v->testAttribute(Qt::WA_SetFont);
                for (int i = 0; i < headers.size(); ++i)
                    s.mainWidths << (v->isColumnHidden(i) ? 0 : v->columnWidth(i));
                continue;
            }
            c.kind = Control::List;
            c.items = headers;
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            c.kind = Control::Date;
            c.text = d->displayFormat();
        } else if (auto* b = qobject_cast<QComboBox*>(w)) {
            c.kind = Control::Combo;
            for (int i = 0; i < b->count(); ++i)
                c.items << b->itemText(i);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QDateEdit*>(e->parentWidget()))
                continue;
            c.kind = Control::Box;
            c.text = e->text();
        } else if (auto* p = qobject_cast<QPushButton*>(w)) {
            c.kind = Control::Button;
            c.text = p->text();
        } else if (auto* tb = qobject_cast<QToolButton*>(w)) {
            // The tab bar's, the scroll areas' and the boxes' own buttons are no controls of the screen.
            if (qobject_cast<QTabBar*>(tb->parentWidget()) || tb->objectName().isEmpty() ||
                tb->objectName().startsWith(QLatin1String("qt_")))
                continue;
            c.kind = Control::Tool;
            c.text = tb->text();
        } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
            c.kind = Control::Check;
            c.text = k->text();
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            c.kind = Control::Radio;
            c.text = r->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            c.kind = Control::Group;
            c.text = g->title();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() && l->pixmap().isNull())
                continue;
            c.text = l->text();
        } else {
            continue;
        }
        s.controls.push_back(c);
    }
    return s;
}

// What a bare screen reads when it opens: its list's rows, and the dates its
// date pickers show, in the order of the pickers.
using Reader = std::function<void(PlainModel& rows, std::vector<QDate>& dates)>;

inline QWidget* bareScreen(const Shape& shape, const Reader& read) {
    auto* form = new QWidget;
    if (shape.ownFont)
        form->setFont(shape.font);
    if (shape.background.isValid()) {
        QPalette palette = form->palette();
        palette.setColor(QPalette::Window, shape.background);
        form->setPalette(palette);
        form->setAutoFillBackground(true);
    }
    auto* outer = new QVBoxLayout(form);
    QWidget* host = form;
    QTabWidget* tabs = nullptr;
    std::vector<QGridLayout*> grids;
    std::vector<int> filled;
    if (!shape.tabs.isEmpty()) {
        tabs = new QTabWidget(form);
        outer->addWidget(tabs);
        for (int i = 0; i < shape.tabs.size(); ++i) {
            auto* page = new QWidget;
            if (i == shape.mainTab)
                host = page;
            auto* layout = new QVBoxLayout(page);
            grids.push_back(new QGridLayout);
            layout->addLayout(grids.back());
            tabs->addTab(page, shape.tabs[i]);
        }
    } else {
        grids.push_back(new QGridLayout);
        outer->addLayout(grids.back());
    }
    auto* model = new PlainModel;
    model->setParent(form);
    model->headers = shape.mainHeaders;
    std::vector<QDate> dates;
    read(*model, dates);
    size_t nextDate = 0;
    filled.assign(grids.size(), 0);
    for (const Control& c : shape.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case Control::Label: w = new QLabel(c.text); break;
        case Control::Box: w = new QLineEdit(c.text); break;
        case Control::Button: w = new QPushButton(c.text); break;
        case Control::Tool: {
            auto* t = new QToolButton;
            t->setText(c.text);
            // Loaded once, as the program loads its pictures once.
            static const QIcon icon = form->style()->standardIcon(QStyle::SP_DirIcon);
            t->setIcon(icon);
            t->setIconSize(QSize(32, 32));
            t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            w = t;
            break;
        }
        case Control::Combo: {
            auto* b = new QComboBox;
            b->addItems(c.items);
            w = b;
            break;
        }
        case Control::Date: {
            auto* d = new QDateEdit(nextDate < dates.size() ? dates[nextDate++] : QDate::currentDate());
            if (!c.text.isEmpty())
                d->setDisplayFormat(c.text);
            d->setCalendarPopup(true);
            w = d;
            break;
        }
        case Control::Check: w = new QCheckBox(c.text); break;
        case Control::Radio: w = new QRadioButton(c.text); break;
        case Control::Group: w = new QGroupBox(c.text); break;
        case Control::List: {
            auto* l = new QTreeWidget;
            l->setRootIsDecorated(false);
            l->setHeaderLabels(c.items);
            w = l;
            break;
        }
        }
        if (c.ownFont)
            w->setFont(c.font);
        const size_t g = std::min(size_t(c.tab), grids.size() - 1);
        grids[g]->addWidget(w, filled[g] / 6, filled[g] % 6);
        ++filled[g];
    }
    if (!shape.mainHeaders.isEmpty()) {
        auto* view = new QTreeView;
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setModel(model);
        view->header()->setStretchLastSection(false);
        if (shape.mainOwnFont)
            view->setFont(shape.mainFont);
        view->setMinimumSize(shape.mainSize);
        {
            // Told of each width, the tree would repaint every resized column
            // once more after its first paint: all its rows drawn twice. Not
            // yet shown, it needs no word of them.
            const QSignalBlocker quiet(view->header());
            for (int i = 0; i < shape.mainWidths.size(); ++i) {
                if (shape.mainWidths[i] == 0)
                    view->hideColumn(i);
                else
                    view->setColumnWidth(i, shape.mainWidths[i]);
            }
        }
        if (host == form)
            outer->addWidget(view, 1);
        else
            host->layout()->addWidget(view);
        if (model->rowCount() > 0)
            view->setCurrentIndex(model->index(0, 0));
    }
    if (tabs)
        tabs->setCurrentIndex(shape.currentTab);
    form->resize(shape.size);
    return form;
}

// Shows a bare screen in `area` at the size of ours' child window.
inline QMdiSubWindow* showBare(QMdiArea& area, const Shape& shape, const Reader& read) {
    QMdiSubWindow* sub = area.addSubWindow(bareScreen(shape, read));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (shape.windowSize.isValid())
        sub->resize(shape.windowSize);
    sub->show();
    return sub;
}

// Closes the active child window and deletes it, as the program's own event
// loop would; without a running loop a deleteLater never comes, and closed
// windows would pile up in the area.
inline void closeActive(QMdiArea& area) {
    if (QMdiSubWindow* sub = area.activeSubWindow())
        sub->close();
    untilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    untilIdle();
}

}
