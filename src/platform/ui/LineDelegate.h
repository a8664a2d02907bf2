#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Draws a cell of one line of text as the standard delegate does (the
// style's panel, then the text where the style puts it), but lays the text
// out once (twice when it is cut to its column's width): the standard one
// lays it out four times (for the check box's, the icon's and the text's
// places, then to draw it), which on a key that fills a list is most of the
// key's cost. A cell with a check box or an icon, a text of several lines,
// the cell with the keyboard's focus frame and a style sheet's cell are left
// to the style, as the standard one draws them.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}
