#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QTreeView;

namespace ui {

class KeyHelper;

// The list beside a screen's type-ahead boxes: it shows what is offered for one
// box; Enter, Right, Space or a double-click in it pick the current row, and
// Backspace goes back to the box, Esc closes the list and goes back. What a pick does is the screen's own.
// The rows sit in a plain model of texts, so a keystroke that lists a thousand
// values costs the values, not an item object for each.
class SuggestionList : public QObject {
    Q_OBJECT
public:
    SuggestionList(QTreeView* list, KeyHelper* keys, QObject* parent);

    // The captions of the list's columns, which are as many.
    void setHeaders(const QStringList& headers);
    // Shows the list with one row per value (its first column) for `box`; the
    // first row becomes current.
    void show(QLineEdit* box, const QStringList& values);
    // The same with one row per entry (its columns).
    void show(QLineEdit* box, const QList<QStringList>& rows);
    void hide();
    // Empties the list, shown or not.
    void clear();
    // Down in a box: into the list, when it is shown.
    void enter();

    QLineEdit* box() const { return box_; }
    QTreeView* list() const { return list_; }
    // The texts of the row a pick takes: the current one, else the first; none when the list is empty.
    std::optional<QStringList> pickedRow() const;

    void setPickHandler(std::function<void()> handler) { pick_ = std::move(handler); }
    // Keys of the list other than the pick keys and Backspace.
    void setKeyHandler(std::function<void(int keyCode)> handler) { otherKey_ = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Rows;

    void showRows(QLineEdit* box);
    void keyDown(int keyCode);
    void runPick();

    QTreeView* list_;
    Rows* rows_;
    QObject* viewport_ = nullptr;
    QPointer<QLineEdit> box_;
    std::function<void()> pick_;
    std::function<void(int)> otherKey_;
};

}
