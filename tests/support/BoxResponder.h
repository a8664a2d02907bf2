#pragma once

#include "platform/ui/MessageBox.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Answers every box a test provokes and records it. Message boxes with only an
// OK button answer themselves; any other box needs an answer queued first,
// otherwise the test fails (nothing ever blocks on a dialog).
class BoxResponder {
public:
    BoxResponder();
    ~BoxResponder();
    BoxResponder(const BoxResponder&) = delete;
    BoxResponder& operator=(const BoxResponder&) = delete;

    void answer(int answer);              // next Yes/No/... box
    void answerText(const QString& text); // next input or file box
    void clear() { boxes.clear(); }

    QStringList texts() const;
    QStringList titles() const;
    const ui::BoxRecord& last() const { return boxes.last(); }
    int pending() const { return int(answers_.size()); }

    QList<ui::BoxRecord> boxes;

private:
    QQueue<ui::BoxAnswer> answers_;
};
