#pragma once

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace administration {

// Lists the logins the login screen recorded, with the user's number and name.
class frmUserLog : public QWidget {
    Q_OBJECT
public:
    explicit frmUserLog(QWidget* parent = nullptr);

    void cmdClose_Click();

private:
    void Form_Load();

    QTreeWidget* LV1;
    QPushButton* cmdClose;
};

}
