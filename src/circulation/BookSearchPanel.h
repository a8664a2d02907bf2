#pragma once


#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QTreeView;

namespace ui {
class QueryListModel;
}

namespace circulation {

class ClickLabel;

// The copy finder of the issue screen: two chosen columns, each with a prefix
// box, over a list of the session's copies.
class BookSearchPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit BookSearchPanel(QWidget* parent);
    // Adds the ISBN caption as the last field item and selects the first and second items.
    void setUp(const QString& isbnCaption);
    QTreeView* list() const { return lvSearch1; }
    ClickLabel* closeMark() const { return lblClose1; }

    void FillBookSearch();

signals:
    // The double-clicked row's key; empty when the list has no rows.
    void picked(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lvSearch1_DblClick();

    QString isbnCaption_;
    QComboBox *cboSearch = nullptr, *cboSearch1 = nullptr;
    QLineEdit *txtSearch = nullptr, *txtSearch1 = nullptr;
    QTreeView* lvSearch1 = nullptr;
    ui::QueryListModel* hits_ = nullptr;
    // The rows a word anywhere in a box is looked for in, while the file stays as it was.
    ClickLabel* lblClose1 = nullptr;
};

}
