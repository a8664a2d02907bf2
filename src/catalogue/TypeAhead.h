#pragma once

#include "catalogue/CatalogueRecords.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QTreeView;

namespace ui {
class KeyHelper;
class SuggestionList;
}

namespace catalogue {

// The suggestion list of a catalogue screen: while a box is edited, the list
// shows the values its column already holds that begin with the box's text.
// Down moves into the list; Enter, Right, Space or a double-click take a value;
// Enter or Right in an empty box lists every value; F4 in the bill boxes repeats
// the bill of the entry added last.
class TypeAhead : public QObject {
    Q_OBJECT
public:
    TypeAhead(Kind kind, QTreeView* list, ui::KeyHelper* keys, QObject* parent);

    void addBox(QLineEdit* box, const QString& column, bool fillsOnEntering);
    void addBillBoxes(QLineEdit* billNo, QLineEdit* date);

    // Lists the values for `box` and shows the list.
    void fill(QLineEdit* box);
    void hide();

    // While a screen sets many boxes at once only the last changed box fills,
    // which leaves the list just as filling each in turn would.
    void beginBatch();
    void endBatch();

    void TypeAheadKeyDown(int keyCode);
    // A pick in the list (double-click, Enter, Right or Space).
    void lvwTemp_DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Key-downs of `box` go to the key rules, with `box` as the box they came from.
    void watchKeys(QLineEdit* box);
    void take();
    void ShowSuggestions(const QStringList& values);

    Kind kind_;
    QTreeView* list_;
    QWidget* viewport_ = nullptr;   // compared only, never called: it may be going
    ui::KeyHelper* keys_;
    ui::SuggestionList* suggest_;
    QLineEdit* billNo_ = nullptr;
    QLineEdit* date_ = nullptr;
    QHash<QLineEdit*, QString> columns_;
    QPointer<QLineEdit> SuggestionBox;
    QPointer<QLineEdit> KeyDownBox;
    int batch_ = 0;
    QPointer<QLineEdit> pending_;
};

}
