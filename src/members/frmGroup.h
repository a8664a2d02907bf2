/*
 * Declares the screen for member groups and their loan rules. It has entry boxes (txtGroupName,
 * txtFinePerDay, txtMaxBooks, txtMaxDays, txtRemarks), the group key in txtGroupID, Add, Delete
 * and Close buttons, two combo-and-text search pairs with a search button, and the group list LV1.
 * Private build and connect steps set up the widgets. WriteGroupFields and ShowGroup move one
 * Group between the boxes and the form, and FillGroupList refills LV1.
 */
#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ui {
class KeyHelper;
}

namespace members {

struct Group;

// Entry, change, list and deletion of member groups and their loan rules.
class frmGroup : public QWidget {
    Q_OBJECT
public:
    explicit frmGroup(QWidget* parent = nullptr);

    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdSearch_Click();
    void cmdClose_Click();
    void LV1_DblClick();

private:
    void buildForm();
    QWidget* buildEntryFrame();
    QWidget* buildSearchFrame();
    QWidget* buildListFrame();
    void connectHandlers();
    void setUpKeys();

    void Form_Load();
    void saveNewGroup();
    void updateShownGroup();
    void LV1_KeyDown(int& keyCode);
    void txtSearch_GotFocus();
    Group WriteGroupFields() const;
    void ShowGroup(const Group& group);
    void FillGroupList();
    void ClearGroupForm();
    void LockEntry();
    void UnlockEntry();
    void backToIdle();

    ui::KeyHelper* keys_;
    QGroupBox* fraForm;
    QLineEdit* txtGroupName;
    QLineEdit* txtFinePerDay;
    QLineEdit* txtMaxBooks;
    QLineEdit* txtMaxDays;
    QLineEdit* txtRemarks;
    QLineEdit* txtGroupID;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;
    QComboBox* cboSearch;
    QLineEdit* txtSearch;
    QComboBox* cboSearch1;
    QLineEdit* txtSearch1;
    QPushButton* cmdSearch;
    QTreeWidget* LV1;
};

}
