#pragma once

#include "administration/SchoolReceiver.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace administration {

// Removes a school picked through the school picker: its list row, its database
// file and its folder.
class frmDeleteCompany : public QWidget, public SchoolReceiver {
    Q_OBJECT
public:
    explicit frmDeleteCompany(QWidget* parent = nullptr);

    void receiveSchool(const PickedSchool& school) override;

    void cmdSelectCompany_Click();
    void cmdDelete_Click();
    void cmdClose_Click();

private:
    void Form_Load();

    QLineEdit* txtCompany;
    QLineEdit* txtCompanyID;
    QPushButton* cmdSelectCompany;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;
};

}
