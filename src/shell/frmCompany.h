#pragma once

#include "shell/LibraryRecords.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace ui {
class KeyHelper;
}

namespace shell {

// The library's own details, printed at the head of every report.
class frmCompany : public QWidget {
    Q_OBJECT
public:
    explicit frmCompany(QWidget* parent = nullptr);
    ~frmCompany() override;

    void cmdUpdate_Click();
    void cmdClose_Click();

private:
    QWidget* buildTitleBand();
    QWidget* buildFields();
    QWidget* buildButtons();
    void Form_Load();
    void ShowCompanyInfo();
    void WriteCompanyInfo();
    void ClearTextBoxes();

    QList<QLineEdit*> boxes_;   // in the order of the columns
    QLineEdit* txtCompanyName = nullptr;
    QLineEdit* txtPhone = nullptr;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;
    ui::KeyHelper* keys_;
    LibraryInfo company_;   // as read, then as the boxes stand at a save
};

}
