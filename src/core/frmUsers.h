#pragma once

#include "core/Accounts.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ui {
class KeyHelper;
}

namespace core {

// The user accounts: add, find, change and delete, within the rights of the
// logged-in user's position.
class frmUsers : public QWidget {
    Q_OBJECT
public:
    explicit frmUsers(QWidget* parent = nullptr);

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdClose_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeading();
    QGroupBox* buildFields();
    QWidget* buildButtons();

    void Form_Load();
    void startNewAccount();
    void saveNewAccount();
    void searchAccount();
    void updateAccount();
    void ClearTextBoxes();
    void fillPositions();
    void ShowUser(const UserAccount& account);
    void showIdle();
    bool requiredFieldsFilled(bool passwordRequired) const;
    UserAccount accountFromBoxes(qint64 userId) const;
    void notice(const QString& text) const;

    QGroupBox* Frame1;
    QLineEdit* txtUserName;
    QLineEdit* txtName;
    QComboBox* cboPosition;
    QLineEdit* txtPassword;
    QLineEdit* txtConfirmPassword;
    QLineEdit* txtUserID;
    QPushButton* cmdAdd;
    QPushButton* cmdUpdate;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;
    ui::KeyHelper* keys_;

    // The account the last search opened; changes and deletion act on it alone.
    std::optional<UserAccount> opened_;
    QString OriginalUserName;
    bool placed_ = false;
};

}
