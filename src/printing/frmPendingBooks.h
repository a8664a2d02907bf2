/*
 * Declares the pending-books list screen, with its search controls, buttons, list view and hidden
 * SMS frame as public members that other code may reach.
 */
#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace ui {
class KeyHelper;
class QueryListModel;
class ScreenActivation;
}

// "PENDING / ISSUED BOOKS LIST": every copy that is out, with its borrower;
// opens a copy's issue voucher and prints the list.
class frmPendingBooks : public QWidget {
    Q_OBJECT
public:
    frmPendingBooks();

    QLabel* Label11 = nullptr;
    QComboBox* cboSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QComboBox* cboSearch1 = nullptr;
    QLineEdit* txtSearch1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSMS = nullptr;
    QPushButton* cmdClose = nullptr;
    QTreeView* LV1 = nullptr;
    QGroupBox* fraSMS = nullptr;

    void FillPendingGrid();
    void cmdOK_Click();
    void cmdPrint_Click();
    void cmdSMS_Click();
    void cmdClose_Click();
    void LV1_DblClick();

    // Gives outside code the list's model to read; the form stays its owner.
    ui::QueryListModel* rows() const { return model_; }
    QSize sizeHint() const override;

private:
    void Form_Load();
    void Form_Activate();
    void buildControls();
    // Sets Enter-as-Tab, Escape-to-close, the 50-character search limits and the list's Return and
    // Space keys.
    ui::KeyHelper* keys_ = nullptr;
    ui::QueryListModel* model_ = nullptr;
    ui::ScreenActivation* activation_ = nullptr;
};
