#pragma once


#include <QGroupBox>

class QLineEdit;
class QTreeView;

namespace ui {
class KeyHelper;
class QueryListModel;
}

namespace circulation {

class ClickLabel;

// The member finder laid over a voucher screen: five prefix boxes over a list
// of cards. It only finds; the screen decides what a pick fills.
class MemberSearchPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit MemberSearchPanel(QWidget* parent);
    // Down into the list, Enter or Space to pick; on the screen's key helper.
    void installKeys(ui::KeyHelper* keys);
    QLineEdit* txtSrch(int index) const { return boxes_[index]; }
    QTreeView* list() const { return lvSearch; }
    ClickLabel* closeMark() const { return lblClose; }

    void SearchMembers();
    void lvSearch_DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The chosen row's key (its first cell); empty when the list has no rows.
    void picked(const QString& key);

private:
    QLineEdit* boxes_[5] = {};
    QTreeView* lvSearch = nullptr;
    ui::QueryListModel* hits_ = nullptr;
    // The rows a word anywhere in a box is looked for in, while the file stays as it was.
    ClickLabel* lblClose = nullptr;
};

}
