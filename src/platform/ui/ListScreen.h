#pragma once

#include <QObject>
#include <QSize>
#include <QTreeView>

#include <functional>

class QWidget;

namespace ui {

class QueryListModel;

// A tree over a QueryListModel that reads on only as it is scrolled, and
// paints its rows once as its screen opens.
//
// Qt's tree asks its model for one more page at every layout of its rows, also
// when the rows it has fill it already: each list read and laid out twice its
// first page. A list filled as its window opens would lay its rows out only
// inside its first paint, and the scroll area shows or hides its bars a turn
// of the event loop after that: every row painted twice. Laid out when
// filled, and its bars settled at once, it paints once.
// Its rows are as high as a line of its font: Qt's tree takes every row's
// height from what its first row holds, measured again at each refill.
class PagedTreeView : public QTreeView {
public:
    explicit PagedTreeView(QWidget* parent = nullptr);
    void doItemsLayout() override;
    void reset() override;
    int sizeHintForColumn(int column) const override;
    // While the columns' widths are measured, cells are measured whole.
    bool measuringWidths() const { return measuringWidths_; }

protected:
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool settling_ = false;
    bool painted_ = false;   // since last shown
    QSize stretched_;        // the viewport's width and the header's length when last stretched
    mutable bool measuringWidths_ = false;
};

// The list screens share one client area size.
QSize listScreenSize();

// A list screen's list of rows over `model`: whole rows selected one at a time,
// no editing, no tree lines; each column as wide as its twips, hidden at 0.
// The last column fills the rest of the view unless `fillLast` is false.
QTreeView* newRowListView(const QString& name, QueryListModel* model, QWidget* parent, bool fillLast = true);

// Runs a list screen's refill each time the screen becomes the active window:
// the active child window of the main window or, shown as a window of its own,
// the active top-level window. The program regaining the focus reports the same
// child window again, which does not count.
class ScreenActivation : public QObject {
public:
    ScreenActivation(QWidget* screen, std::function<void()> activated);

    // Call once the screen sits in its child window (its first show).
    void watchChildWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* screen_;
    std::function<void()> activated_;
    bool active_ = false;
};

}
