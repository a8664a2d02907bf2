#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace ui {

class KeyHelper;

// The list beside a screen's type-ahead boxes: it shows what is offered for one
// box; Enter, Right, Space or a double-click in it pick the current row, and
// Backspace goes back to the box, Esc closes the list and goes back. What a pick does is the screen's own.
class SuggestionList : public QObject {
    Q_OBJECT
public:
    SuggestionList(QTreeWidget* list, KeyHelper* keys, QObject* parent);

    // Shows the list with one row per entry (its columns) for `box`; the first
    // row becomes current.
    void show(QLineEdit* box, const QList<QStringList>& rows);
    void hide();
    // Down in a box: into the list, when it is shown.
    void enter();

    QLineEdit* box() const { return box_; }
    QTreeWidget* list() const { return list_; }
    // The row a pick takes: the current one, else the first; nullptr when empty.
    QTreeWidgetItem* pickedRow() const;

    void setPickHandler(std::function<void()> handler) { pick_ = std::move(handler); }
    // Keys of the list other than the pick keys and Backspace.
    void setKeyHandler(std::function<void(int keyCode)> handler) { otherKey_ = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyDown(int keyCode);
    void runPick();

    QTreeWidget* list_;
    QObject* viewport_ = nullptr;
    QPointer<QLineEdit> box_;
    std::function<void()> pick_;
    std::function<void(int)> otherKey_;
};

}
