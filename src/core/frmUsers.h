#pragma once

#include "core/UserAccountScreen.h"

class QComboBox;

namespace core {

// The user accounts: add, find, change and delete, within the rights of the
// logged-in user's position.
class frmUsers : public UserAccountScreen {
    Q_OBJECT
public:
    explicit frmUsers(QWidget* parent = nullptr);

protected:
    QString newPosition() const override;
    QString changedPosition() const override;
    void showPosition(const QString& position) override;
    void offerPositions() override;
    bool mayAdd() const override;
    bool mayOpen(const UserAccount& account) const override;
    bool mayChange(const UserAccount& opened) const override;
    bool mayDelete(const UserAccount& stored) const override;

private:
    QWidget* buildHeading();
    QGroupBox* buildFields();
    void fillPositions();

    QComboBox* cboPosition;
};

}
