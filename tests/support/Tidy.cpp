/*
 * Looks for text that does not fit and for controls that overlap on a shown screen. checkTree
 * walks the widget tree depth first, skipping separate windows and hidden or zero-sized widgets,
 * and measures each label and button against its own size. It then compares every pair of a
 * container's shown children, but only in containers holdsControls accepts.
 */
#include "support/Tidy.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString nameOf(const QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

// The text as drawn: "&&" shows one ampersand, a lone "&" marks the access key.
QString withoutAccessKeys(QString text) {
    // Each "&&" is parked as \x01 so lone ampersands can be removed without touching it: "Save &&
    // &Close" becomes "Save & Close".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A multi-line text needs only the width of its widest line.
int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

void checkLabel(const QLabel* label, QStringList& faults) {
    if (label->text().isEmpty())
        return;
    // The contents width less the margin on both sides and any positive indent.
    const int room = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    // A wrapping label is judged by height: whether the height it needs at its current width
    // exceeds the one it has.
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            faults << nameOf(label) + QStringLiteral(": wrapped text is taller than the label");
        return;
    }
    int needed = 0;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        needed = int(doc.idealWidth());
    } else {
        // Ampersands are stripped only when the label has a buddy; otherwise they are measured as
        // written.
        const QString shown = label->buddy() ? withoutAccessKeys(label->text()) : label->text();
        needed = widestLine(label->fontMetrics(), shown);
    }
    if (needed > room)
        faults << nameOf(label) + QStringLiteral(": \"%1\" needs %2 px, has %3").arg(label->text()).arg(needed).arg(room);
}

void checkButton(const QAbstractButton* button, QStringList& faults) {
    if (button->text().isEmpty())
        return;
    const QStyle* style = button->style();
    int needed = widestLine(button->fontMetrics(), withoutAccessKeys(button->text()));
    // An icon adds its width plus 4 pixels; check boxes and radio buttons add the style's
    // indicator width and label spacing.
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(button))
        needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                  style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    else if (qobject_cast<const QRadioButton*>(button))
        needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
                  style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
    else
        needed += 4;   // a little room on each side of a push or tool button's text
    if (needed > button->width())
        faults << nameOf(button) + QStringLiteral(": \"%1\" needs %2 px, has %3").arg(button->text()).arg(needed).arg(button->width());
}

// Containers whose children are the screen's own controls; the inner parts of
// Qt's composite widgets (a list's scroll bars, a combo's edit) are theirs.
bool holdsControls(const QWidget* w, const QWidget* screen) {
    // Plain QWidget and QFrame match by exact class, so subclasses such as QLabel or QScrollArea
    // are not containers; any QGroupBox is.
    return w == screen || w->metaObject() == &QWidget::staticMetaObject || qobject_cast<const QGroupBox*>(w) ||
           w->metaObject() == &QFrame::staticMetaObject;
}

void checkTree(const QWidget* parent, const QWidget* screen, QStringList& faults) {
    QList<const QWidget*> shown;
    for (const QObject* child : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        shown << w;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            checkLabel(label, faults);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            checkButton(button, faults);
        checkTree(w, screen, faults);
    }
    // Children of other widgets are still checked for fit above, but not compared with each other.
    if (!holdsControls(parent, screen))
        return;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
            // Rectangles that only touch give an empty intersection, so just a shared area counts.
            if (both.width() > 0 && both.height() > 0)
                faults << nameOf(shown[i]) + QStringLiteral(" overlaps ") + nameOf(shown[j]);
        }
}

}

// The screen is the root of the walk and always passes holdsControls, so its direct children are
// compared.
QStringList untidiness(QWidget* screen) {
    QStringList faults;
    checkTree(screen, screen, faults);
    return faults;
}

void expectTidy(QWidget* screen) {
    for (const QString& fault : untidiness(screen))
        ADD_FAILURE() << fault.toStdString();
}
