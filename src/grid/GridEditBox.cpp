#include "grid/GridEditBox.h"

#include <QKeyEvent>
#include <QValidator>

namespace grid {

namespace {

// Accepts every text, with its letters turned into one case: this covers
// typing and pasting alike.
class CaseValidator : public QValidator {
public:
    CaseValidator(GridEditBox* box) : QValidator(box), box_(box) {}
    State validate(QString& input, int&) const override {
        input = box_->applyCase(input);
        return Acceptable;
    }

private:
    GridEditBox* box_;
};

}  // namespace

GridEditBox::GridEditBox(QWidget* parent) : QLineEdit(parent) {}

void GridEditBox::setForcedCase(Case c) {
    if (c == case_)
        return;
    case_ = c;
    const QValidator* old = validator();
    setValidator(c == Case::AsTyped ? nullptr : new CaseValidator(this));
    delete old;
}

QString GridEditBox::applyCase(const QString& text) const {
    switch (case_) {
    case Case::Lower: return text.toLower();
    case Case::Upper: return text.toUpper();
    default: return text;
    }
}

void GridEditBox::keyPressEvent(QKeyEvent* event) {
    if (onKeyPress)
        onKeyPress(event);
    else
        QLineEdit::keyPressEvent(event);
    // A key the box ignores must not travel on to the grid a second time.
    event->accept();
}

void GridEditBox::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (onKeyRelease)
        onKeyRelease(event);
    event->accept();
}

void GridEditBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

}
