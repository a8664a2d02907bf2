#include "platform/ui/LineDelegate.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The pixels in which the view's rows drawn by the fast delegate differ from
// the same rows drawn by the standard one, in the same state.
int differingPixels(QTreeView* view) {
    const auto rows = [&](QAbstractItemDelegate* delegate) {
        view->setItemDelegate(delegate);
        QCoreApplication::processEvents();
        return view->viewport()->grab().toImage();
    };
    ui::LineDelegate ours;
    QStyledItemDelegate standard;
    const QImage one = rows(&ours), other = rows(&standard);
    view->setItemDelegate(nullptr);
    if (one.size() != other.size())
        return -1;
    int differ = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differ += one.pixel(x, y) != other.pixel(x, y);
    return differ;
}

}  // namespace

// Every kind of cell a list shows looks as the standard delegate draws it:
// aligned every way, in its own colours and font, selected or not, elided,
// of two lines, with a check box or an icon, in a view with the focus,
// without it, disabled, cut in the middle or not at all, and under a style sheet.
TEST(LineDelegate, ACellLooksAsTheStandardDelegateDrawsIt) {
    QStandardItemModel model;
    model.setColumnCount(3);
    const auto add = [&](const QString& text, const std::function<void(QStandardItem*)>& dress = {}) {
        QList<QStandardItem*> row;
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem(c == 1 ? text : QStringLiteral("%1").arg(model.rowCount() * 3 + c));
            if (dress)
                dress(item);
            row << item;
        }
        model.appendRow(row);
    };
    add(QStringLiteral("R. K. Narayan"));
    add(QStringLiteral("1,250.00"), [](QStandardItem* i) { i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); });
    add(QStringLiteral("Class II"), [](QStandardItem* i) { i->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter); });
    // Rows higher than a line, where the text's place in the height shows.
    add(QStringLiteral("Top"), [](QStandardItem* i) {
        i->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
        i->setSizeHint(QSize(0, 31));
    });
    add(QStringLiteral("Bottom"), [](QStandardItem* i) {
        i->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
        i->setSizeHint(QSize(0, 31));
    });
    add(QStringLiteral("Middle"), [](QStandardItem* i) { i->setSizeHint(QSize(0, 31)); });
    add(QStringLiteral("Overdue"), [](QStandardItem* i) {
        i->setForeground(QColor(0xa0, 0, 0));
        i->setBackground(QColor(0xff, 0xf0, 0xc0));
    });
    add(QStringLiteral("Bold"), [](QStandardItem* i) { i->setFont(QFont(QStringLiteral("DejaVu Serif"), 11, QFont::Bold)); });
    add(QString());
    add(QStringLiteral("Bankim Chandra Chattopadhyay and Friends of the Library"));
    add(QStringLiteral("Rs. 1,25,000.00 collected as fines this session"),
        [](QStandardItem* i) { i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); });
    add(QString::fromUtf8("प्रेमचंद की कहानियाँ"));
    add(QString::fromUtf8("प्रेमचंद की कहानियाँ और उपन्यास, मानसरोवर के आठ भाग"));
    add(QStringLiteral("Two\nlines"));
    add(QStringLiteral("Ticked"), [](QStandardItem* i) {
        i->setCheckable(true);
        i->setCheckState(Qt::Checked);
    });
    add(QStringLiteral("Icon"), [](QStandardItem* i) {
        QPixmap dot(8, 8);
        dot.fill(Qt::darkGreen);
        i->setIcon(QIcon(dot));
    });

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QTreeView(&window);
    auto* other = new QTreeView(&window);
    layout->addWidget(view);
    layout->addWidget(other);
    view->setModel(&model);
    view->setRootIsDecorated(false);
    view->setAlternatingRowColors(true);
    view->setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    view->setFixedSize(360, 380);
    view->setColumnWidth(0, 60);
    view->setColumnWidth(1, 180);
    window.show();
    QApplication::setActiveWindow(&window);

    struct State {
        const char* name;
        std::function<void()> set;
    };
    const State states[] = {
        {"no row current, the focus elsewhere", [&] { other->setFocus(); }},
        {"a row selected", [&] {
             view->selectionModel()->select(model.index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
         }},
        {"a cell current, the view with the focus", [&] {
             view->setCurrentIndex(model.index(1, 1));
             view->setFocus();
         }},
        {"the same, the focus elsewhere", [&] { other->setFocus(); }},
        {"disabled", [&] { view->setEnabled(false); }},
        {"cut in the middle", [&] {
             view->setEnabled(true);
             view->setTextElideMode(Qt::ElideMiddle);
         }},
        {"not cut", [&] { view->setTextElideMode(Qt::ElideNone); }},
        {"under a style sheet", [&] {
             view->setTextElideMode(Qt::ElideRight);
             view->setStyleSheet(QStringLiteral("QTreeView::item { padding-left: 6px; color: #204080; }"));
         }},
    };
    for (const State& state : states) {
        state.set();
        EXPECT_EQ(differingPixels(view), 0) << state.name;
    }
}
