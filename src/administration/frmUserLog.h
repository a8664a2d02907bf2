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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();

    QTreeWidget* LV1;
    QPushButton* cmdClose;
    bool placed_ = false;
};

}
