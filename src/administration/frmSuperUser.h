#pragma once

#include "core/UserAccountScreen.h"

namespace administration {

// Creates the first "SUPER USER" account of a new school in the main database;
// it can also find, change and delete an account.
class frmSuperUser : public core::UserAccountScreen {
    Q_OBJECT
public:
    explicit frmSuperUser(QWidget* parent = nullptr);

    void cmdClose_Click() override;

protected:
    void ClearTextBoxes() override;
    QString newPosition() const override;
    QString changedPosition() const override;
    void showPosition(const QString& position) override;
    bool mayAdd() const override;
    bool mayOpen(const core::UserAccount& account) const override;
    bool mayChange(const core::UserAccount& opened) const override;
    bool mayDelete(const core::UserAccount& stored) const override;

private:
    QGroupBox* buildFrame();
    bool superUserLoggedIn() const;

    QLineEdit* txtPosition;
};

}
