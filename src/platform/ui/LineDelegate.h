#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Draws a cell of one line of text as the standard delegate does (the
// style's panel, then the text where the style puts it), but lays the text
// out once: the standard one lays it out four times (for the check box's, the
// icon's and the text's places, then to draw it), which on a key that fills
// a list is most of the key's cost. A cell with a check box or an icon, a
// text wider than its column (elided) or of several lines, the cell with the
// keyboard's focus frame and a style sheet's cell are left to the standard one.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}
