#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace administration {

// Sets the folder that new school folders are made under (DefaultPath).
class frmChangeDatabasePath : public QWidget {
    Q_OBJECT
public:
    explicit frmChangeDatabasePath(QWidget* parent = nullptr);

    void cmdChange_Click();
    void cmdSave_Click();
    void cmdClose_Click();

private:
    void Form_Load();

    QLineEdit* txtPath;
    QPushButton* cmdChange;
    QPushButton* cmdSave;
    QPushButton* cmdClose;
};

}
