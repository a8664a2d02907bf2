#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ui {
class KeyHelper;
}

namespace schooloffice {

// Finds pupils by the beginnings of their names, class and father's name, and
// hands the one picked to the screen that asked (CompanyTask StudentFirst or StudentSecond).
class frmSearch : public QWidget {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);

    void cmdOK_Click();
    void Cancel_Click();
    void LV1_DblClick();

private:
    void search();

    QLineEdit* txtSearch;
    QLineEdit* txtSearch1;
    QLineEdit* txtSearch2;
    QLineEdit* txtSearch3;
    QPushButton* cmdOK;
    QPushButton* Cancel;
    QTreeWidget* LV1;
    ui::KeyHelper* keys_;
};

}
