#pragma once

#include "core/Accounts.h"

#include <QWidget>

#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace administration {

// Creates the first "SUPER USER" account of a new school in the main database;
// it can also find, change and delete an account.
class frmSuperUser : public QWidget {
    Q_OBJECT
public:
    explicit frmSuperUser(QWidget* parent = nullptr);

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdClose_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* buildFrame();
    QWidget* buildButtons();
    void Form_Load();
    void startAdding();
    void saveNew();
    void search();
    void update();
    void ClearTextBoxes();
    void WriteUserFields(core::UserAccount& account) const;
    void ShowUser(const core::UserAccount& account);
    bool UpdateUserSQL();
    void showIdle();
    bool superUserLoggedIn() const;
    void notice(const QString& text) const;

    QGroupBox* Frame1;
    QLineEdit* txtUserName;
    QLineEdit* txtName;
    QLineEdit* txtPassword;
    QLineEdit* txtConfirmPassword;
    QLineEdit* txtUserID;
    QLineEdit* txtPosition;
    QPushButton* cmdAdd;
    QPushButton* cmdUpdate;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;

    // The account the last search found; Update and Delete act on it by its number.
    std::optional<core::UserAccount> found_;
    bool placed_ = false;
};

}
