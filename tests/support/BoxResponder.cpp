/*
 * Installs a message-box responder for the helper's lifetime. The responder records every box and
 * answers it from a queue of answers; the destructor removes it again.
 */
#include "support/BoxResponder.h"

#include <gtest/gtest.h>

BoxResponder::BoxResponder() {
    ui::setResponder([this](const ui::BoxRecord& record) {
        boxes << record;
        if (!answers_.isEmpty())
            return answers_.dequeue();
        // Only a message whose style, masked to its low three bits, equals OKOnly may go
        // unanswered, and it gets OK. Any other box fails the test and gets Cancel.
        const bool okOnly = record.kind == ui::BoxKind::Message && (record.style & 0x7) == ui::OKOnly;
        if (!okOnly)
            ADD_FAILURE() << "unanswered box: " << record.text.toStdString();
        return ui::BoxAnswer{okOnly ? int(ui::OK) : int(ui::Cancel), {}};
    });
}

BoxResponder::~BoxResponder() { ui::setResponder({}); }

void BoxResponder::answer(int answer) { answers_.enqueue(ui::BoxAnswer{answer, {}}); }
void BoxResponder::answerText(const QString& text) { answers_.enqueue(ui::BoxAnswer{ui::OK, text}); }

QStringList BoxResponder::texts() const {
    QStringList t;
    for (const auto& b : boxes) t << b.text;
    return t;
}

QStringList BoxResponder::titles() const {
    QStringList t;
    for (const auto& b : boxes) t << b.title;
    return t;
}
