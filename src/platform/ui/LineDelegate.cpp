#include "platform/ui/LineDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace ui {
namespace {

// Whether `cell` (its options read from the model) is one line the fast path
// draws as the style would.
bool plainLine(const QStyleOptionViewItem& cell, const QStyle* style) {
    constexpr auto Other = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                           QStyleOptionViewItem::HasDecoration;
    if ((cell.features & Other) || (cell.state & (QStyle::State_HasFocus | QStyle::State_Editing)))
        return false;
    if (style->inherits("QStyleSheetStyle"))
        return false;
    // The model's line breaks reach the cell as line separators.
    return !cell.text.contains(QChar::LineSeparator);
}

}  // namespace

void LineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!plainLine(cell, style)) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    // With neither check box nor icon, the text has the whole cell within the style's margins.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect inner = cell.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout layout(cell.text, cell.font);
    QTextLine line;
    const auto layOut = [&] {
        layout.setTextOption(textOption);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(inner.width());
        layout.endLayout();
    };
    if (!cell.text.isEmpty()) {
        layOut();
        // Too wide, the text is cut as the style cuts it: the font's elided text, laid out again.
        if (line.naturalTextWidth() > inner.width()) {
            layout.setText(QFontMetrics(cell.font).elidedText(cell.text, cell.textElideMode, inner.width()));
            layOut();
        }
    }
    painter->save();
    painter->setClipRect(cell.rect, Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    if (line.isValid()) {
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : !(cell.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                   : QPalette::Normal;
        painter->setPen(
            cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const Qt::Alignment vertical = cell.displayAlignment & Qt::AlignVertical_Mask;
        const qreal top = vertical & Qt::AlignTop      ? inner.top()
                          : vertical & Qt::AlignBottom ? inner.top() + inner.height() - line.height()
                                                       : inner.top() + (inner.height() - line.height()) / 2;
        layout.draw(painter, QPointF(inner.left(), top));
    }
    painter->restore();
}

}
