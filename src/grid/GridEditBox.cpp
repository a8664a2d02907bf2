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
        box_->applyCaseToInserted(input);
        return Acceptable;
    }

private:
    GridEditBox* box_;
};

}  // namespace

GridEditBox::GridEditBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { lastText_ = text; });
}

void GridEditBox::setTextAsIs(const QString& text) {
    asIs_ = true;
    setText(text);
    asIs_ = false;
    lastText_ = this->text();
}

// What lies between the part the text kept at its start and the part it kept
// at its end is what was typed or pasted.
void GridEditBox::applyCaseToInserted(QString& input) const {
    if (asIs_ || case_ == Case::AsTyped)
        return;
    const qsizetype n = input.size(), old = lastText_.size();
    qsizetype head = 0;
    while (head < n && head < old && input.at(head) == lastText_.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < n - head && tail < old - head && input.at(n - 1 - tail) == lastText_.at(old - 1 - tail))
        ++tail;
    if (n - head - tail > 0)
        input.replace(head, n - head - tail, applyCase(input.mid(head, n - head - tail)));
}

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
