/*
 * Lays out the user accounts screen on top of UserAccountScreen, adding an editable position list
 * and the rights checks that the shared add, search, change and delete steps ask for. The list is
 * refilled from positionChoices for the logged-in user's position each time an account is shown or
 * a new one started, and the position written for a new or changed account is its current text.
 * Each check either passes or tells the user why not and returns false; changes and deletions also
 * refuse to take away the last super user.
 */
#include "core/frmUsers.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace core {

frmUsers::frmUsers(QWidget* parent)
    : UserAccountScreen(QStringLiteral("frmUsers"), {QStringLiteral("\n"), QStringLiteral("User Deleted.")}, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(buildHeading());
    layout->addWidget(buildFields());
    layout->addWidget(buttonRow());
    // The height comes from the finished layout's size hint, so it has to follow the three
    // addWidget calls.
    setFixedWidth(ui::twipsToPixels(7080));
    setFixedHeight(sizeHint().height());
    // cboPosition sits between the name and the password boxes in the tab order.
    setFieldOrder({txtUserName, txtName, cboPosition, txtPassword, txtConfirmPassword});
    Form_Load();
}

QWidget* frmUsers::buildHeading() {
    auto* heading = ui::namedLabel(QStringLiteral("Label4"), windowTitle(), this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(15);
    font.setBold(true);
    heading->setFont(font);
    return heading;
}

QGroupBox* frmUsers::buildFields() {
    cboPosition = new QComboBox(Frame1);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    // Editable, so showPosition can display a stored position the list does not offer; NoInsert
    // keeps typed text out of the list.
    cboPosition->setEditable(true);
    cboPosition->setInsertPolicy(QComboBox::NoInsert);
    ui::namedLabel(QStringLiteral("Label3"), QStringLiteral("User ID:"), this)->setVisible(false);

    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1"), QStringLiteral("User Name:"), Frame1), 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label2"), QStringLiteral("Name:"), Frame1), 0, 2);
    grid->addWidget(txtName, 0, 3);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label5"), QStringLiteral("Position:"), Frame1), 1, 0);
    grid->addWidget(cboPosition, 1, 1, 1, 3);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label7"), QStringLiteral("Password:"), Frame1), 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label6"), QStringLiteral("Confirm Password:"), Frame1), 2, 2);
    grid->addWidget(txtConfirmPassword, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return Frame1;
}

void frmUsers::fillPositions() {
    const QStringList names = positionChoices(mainDb(), CurrentUserPosition);
    {
        // Blocks the list's signals while it is rebuilt, so clearing and refilling do not report
        // passing index changes.
        const QSignalBlocker quiet(cboPosition);
        cboPosition->clear();
        cboPosition->addItems(names);
    }
    // An empty list leaves no item selected (-1) rather than showing a stale one.
    cboPosition->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

QString frmUsers::newPosition() const { return cboPosition->currentText(); }

QString frmUsers::changedPosition() const { return cboPosition->currentText(); }

void frmUsers::showPosition(const QString& position) {
    fillPositions();
    // Set after the refill, which would otherwise leave the first choice showing; on the editable
    // list the text shows even when the position is not among the choices.
    cboPosition->setCurrentText(position);
}

void frmUsers::offerPositions() { fillPositions(); }

bool frmUsers::mayAdd() const {
    // refuseRights shows its box and returns false, so the expression reads: allowed, or refuse
    // with a message.
    return mayGivePosition(CurrentUserPosition, cboPosition->currentText()) || refuseRights();
}

bool frmUsers::mayOpen(const UserAccount& account) const {
    return mayOpenAccount(CurrentUserPosition, account.position) || refuseRights();
}

bool frmUsers::mayChange(const UserAccount& opened) const {
    // The rights are those over the account as it is stored now, and over the position it is given.
    const auto storedAccount = findUser(mainDb(), opened.userId);
    if (!storedAccount) {
        notice(QStringLiteral("User Name: ") + opened.userName + QStringLiteral(" not found!"));
        return false;
    }
    if (!mayOpenAccount(CurrentUserPosition, storedAccount->position) ||
        !mayGivePosition(CurrentUserPosition, cboPosition->currentText()))
        return refuseRights();
    // Moving an account out of SuperUserPosition is refused when isLastSuperUser says it is the
    // last one; keeping that position passes this check.
    if (cboPosition->currentText() != SuperUserPosition && isLastSuperUser(mainDb(), opened.userId)) {
        notice(LastSuperUserMoved);
        return false;
    }
    return true;
}

bool frmUsers::mayDelete(const UserAccount& stored) const {
    // The rights are judged on the stored account passed in, not on what the screen's boxes hold.
    if (!mayOpenAccount(CurrentUserPosition, stored.position))
        return refuseRights();
    if (isLastSuperUser(mainDb(), stored.userId)) {
        notice(LastSuperUserDeleted);
        return false;
    }
    return true;
}

}
