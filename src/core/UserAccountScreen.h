#pragma once

#include "core/Accounts.h"

#include <QWidget>

#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace core {

// What every screen that keeps user accounts shares: the entry boxes of an
// account, the four buttons and their states, and the add, search, change and
// delete steps with their messages. A screen lays the boxes out, adds its
// position box and says which rights it checks.
class UserAccountScreen : public QWidget {
    Q_OBJECT
public:
    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    virtual void cmdClose_Click();

protected:
    // The words in which the screens differ.
    struct Words {
        QString questionLineBreak;   // between the lines of the delete question
        QString userDeleted;         // the notice after a deletion
    };

    UserAccountScreen(const QString& name, const Words& words, QWidget* parent);

    // The row of buttons, for the screen's layout.
    QWidget* buttonRow() const { return buttonRow_; }
    // Tab order: the given controls in turn, then the buttons.
    void setFieldOrder(const QList<QWidget*>& fields);
    void Form_Load();
    void notice(const QString& text) const;
    // The "No Rights" box; always false, so a check can return it.
    bool refuseRights() const;

    // Every text box of the screen is emptied.
    virtual void ClearTextBoxes();
    // The position a new account gets and the one a change writes.
    virtual QString newPosition() const = 0;
    virtual QString changedPosition() const = 0;
    // Shows the position of a found account; also offers the choices, if any.
    virtual void showPosition(const QString& position) = 0;
    // A new account is being entered.
    virtual void offerPositions() {}
    // Each returns false after telling the user why not.
    virtual bool mayAdd() const = 0;
    virtual bool mayOpen(const UserAccount& account) const = 0;
    virtual bool mayChange(const UserAccount& opened) const = 0;
    virtual bool mayDelete(const UserAccount& stored) const = 0;

    QGroupBox* Frame1;
    QLineEdit* txtUserName;
    QLineEdit* txtName;
    QLineEdit* txtPassword;
    QLineEdit* txtConfirmPassword;
    QLineEdit* txtUserID;
    QPushButton* cmdAdd;
    QPushButton* cmdUpdate;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;

private:
    void showIdle();
    void startNewAccount();
    void saveNewAccount();
    void searchAccount();
    void updateAccount();
    void ShowUser(const UserAccount& account);
    bool requiredFieldsFilled(const QString& position, bool passwordRequired) const;
    UserAccount WriteUserFields(qint64 userId, const QString& position) const;

    Words words_;
    QWidget* buttonRow_;
    // The account the last search opened; changes and deletion act on it alone.
    std::optional<UserAccount> opened_;
};

}
