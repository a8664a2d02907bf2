#include "core/frmUsers.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace core {
namespace {

const QString Caption = QStringLiteral("User's Information");

QLineEdit* entryBox(const QString& name, QWidget* parent, bool secret = false) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (secret)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

}

frmUsers::frmUsers(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(buildHeading());
    layout->addWidget(buildFields());
    layout->addWidget(buildButtons());
    setFixedWidth(ui::twipsToPixels(7080));
    setFixedHeight(sizeHint().height());

    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    keys_->setMaxLength(txtUserName, 15);
    keys_->setMaxLength(txtName, 50);
    keys_->setMaxLength(txtPassword, 15);
    keys_->setMaxLength(txtConfirmPassword, 15);

    connect(cmdAdd, &QPushButton::clicked, this, &frmUsers::cmdAdd_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmUsers::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmUsers::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmUsers::cmdClose_Click);
    Form_Load();
}

QWidget* frmUsers::buildHeading() {
    auto* heading = ui::namedLabel(QStringLiteral("Label4"), Caption, this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(15);
    font.setBold(true);
    heading->setFont(font);
    return heading;
}

QGroupBox* frmUsers::buildFields() {
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtUserName = entryBox(QStringLiteral("txtUserName"), Frame1);
    txtName = entryBox(QStringLiteral("txtName"), Frame1);
    cboPosition = new QComboBox(Frame1);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    cboPosition->setEditable(true);
    cboPosition->setInsertPolicy(QComboBox::NoInsert);
    txtPassword = entryBox(QStringLiteral("txtPassword"), Frame1, true);
    txtConfirmPassword = entryBox(QStringLiteral("txtConfirmPassword"), Frame1, true);
    // Carries the number of the account being entered or shown; never seen.
    txtUserID = entryBox(QStringLiteral("txtUserID"), this);
    txtUserID->setReadOnly(true);
    txtUserID->setVisible(false);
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

QWidget* frmUsers::buildButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    cmdAdd = ui::namedButton(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), row);
    cmdUpdate = ui::namedButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Search"), row);
    cmdDelete = ui::namedButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), row);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), row);
    layout->addStretch();
    for (QPushButton* b : {cmdAdd, cmdUpdate, cmdDelete, cmdClose})
        layout->addWidget(b);

    setTabOrder(txtUserName, txtName);
    setTabOrder(txtName, cboPosition);
    setTabOrder(cboPosition, txtPassword);
    setTabOrder(txtPassword, txtConfirmPassword);
    setTabOrder(txtConfirmPassword, cmdAdd);
    setTabOrder(cmdAdd, cmdUpdate);
    setTabOrder(cmdUpdate, cmdDelete);
    setTabOrder(cmdDelete, cmdClose);
    return row;
}

void frmUsers::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    frameOnFirstShow(this, placed_, FrameStyle::CloseBoxOnly, 200, 200);
}

void frmUsers::Form_Load() {
    showIdle();
    ui::errorTrap([] { OpenMainDatabase(); });
}

void frmUsers::notice(const QString& text) const { ui::msgBox(text, ui::OKOnly | ui::Information, Caption); }

void frmUsers::showIdle() {
    opened_.reset();
    OriginalUserName.clear();
    cmdAdd->setText(QStringLiteral("&Add"));
    cmdAdd->setEnabled(true);
    cmdUpdate->setText(QStringLiteral("&Search"));
    cmdUpdate->setEnabled(true);
    cmdDelete->setEnabled(true);
    Frame1->setEnabled(false);
}

void frmUsers::ClearTextBoxes() {
    for (QLineEdit* box : {txtUserName, txtName, txtPassword, txtConfirmPassword, txtUserID})
        box->clear();
}

void frmUsers::fillPositions() {
    const QStringList names = positionChoices(mainHandle(), CurrentUserPosition);
    {
        const QSignalBlocker quiet(cboPosition);
        cboPosition->clear();
        cboPosition->addItems(names);
    }
    cboPosition->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

bool frmUsers::requiredFieldsFilled(bool passwordRequired) const {
    return !txtUserName->text().isEmpty() && !txtName->text().isEmpty() && !cboPosition->currentText().isEmpty() &&
           (!passwordRequired || !txtPassword->text().isEmpty());
}

UserAccount frmUsers::accountFromBoxes(qint64 userId) const {
    return UserAccount{userId, txtUserName->text(), txtName->text(), cboPosition->currentText()};
}

void frmUsers::cmdAdd_Click() {
    // This handler reports its failures in its own words and keeps the entry,
    // so the user can correct it and save again.
    try {
        if (cmdAdd->text() == QLatin1String("&Add"))
            startNewAccount();
        else
            saveNewAccount();
    } catch (const AppError& e) {
        if (e.number() == err::DuplicateKey)
            notice(QStringLiteral("User Name: ") + txtUserName->text() + QStringLiteral(" already exists."));
        else
            notice(e.description());
    } catch (const std::exception& e) {
        notice(QString::fromUtf8(e.what()));
    }
}

void frmUsers::startNewAccount() {
    opened_.reset();
    Frame1->setEnabled(true);
    cmdDelete->setEnabled(false);
    cmdUpdate->setEnabled(false);
    ClearTextBoxes();
    txtUserName->setFocus();
    cmdAdd->setText(QStringLiteral("&Save"));
    fillPositions();
    txtUserID->setText(QString::number(nextUserId(mainHandle())));
}

void frmUsers::saveNewAccount() {
    if (!requiredFieldsFilled(true)) {
        notice(QStringLiteral("Fill up all the required fields."));
        return;
    }
    if (txtConfirmPassword->text() != txtPassword->text()) {
        notice(QStringLiteral("Passwords don't match."));
        txtPassword->setFocus();
        return;
    }
    if (!mayGivePosition(CurrentUserPosition, cboPosition->currentText())) {
        ui::msgBox(QStringLiteral("No Rights"), ui::OKOnly | ui::Critical, QStringLiteral(""));
        return;
    }
    addUser(mainHandle(), accountFromBoxes(txtUserID->text().toLongLong()), txtPassword->text());
    notice(QStringLiteral("New user has been added."));
    ClearTextBoxes();
    showIdle();
    cmdClose_Click();
}

void frmUsers::cmdUpdate_Click() {
    ui::errorTrap([&] {
        if (cmdUpdate->text() == QLatin1String("&Search"))
            searchAccount();
        else
            updateAccount();
    });
}

void frmUsers::searchAccount() {
    const QString name = ui::inputBox(QStringLiteral("Enter User Name: "), Caption, QString());
    const auto account = findUser(mainHandle(), name);
    if (!account) {
        notice(QStringLiteral("User Name: ") + name + QStringLiteral(" not found!"));
        return;
    }
    if (!mayOpenAccount(CurrentUserPosition, account->position)) {
        ui::msgBox(QStringLiteral("No Rights"), ui::OKOnly | ui::Critical, QStringLiteral(""));
        return;
    }
    ShowUser(*account);
}

void frmUsers::ShowUser(const UserAccount& account) {
    fillPositions();
    txtUserID->setText(QString::number(account.userId));
    txtUserName->setText(account.userName);
    txtName->setText(account.fullName);
    cboPosition->setCurrentText(account.position);
    // The stored password is never shown: empty boxes keep it.
    txtPassword->clear();
    txtConfirmPassword->clear();
    cmdUpdate->setText(QStringLiteral("&Update"));
    Frame1->setEnabled(true);
    cmdAdd->setEnabled(false);
    opened_ = account;
    OriginalUserName = account.userName;
}

void frmUsers::updateAccount() {
    if (!opened_)
        return;
    if (!requiredFieldsFilled(false)) {
        notice(QStringLiteral("Fill up all the required fields."));
        return;
    }
    if (txtConfirmPassword->text() != txtPassword->text()) {
        ui::msgBox(QStringLiteral("Paswwords don't match"), ui::OKOnly | ui::Information);
        return;
    }
    if (txtUserName->text() != OriginalUserName && userNameTaken(mainHandle(), txtUserName->text(), opened_->userId)) {
        notice(QStringLiteral("User Name: ") + txtUserName->text() + QStringLiteral(" already exists!"));
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    }
    // The rights are those over the account as it is stored now, and over the position it is given.
    const auto storedAccount = findUser(mainHandle(), opened_->userId);
    if (!storedAccount) {
        notice(QStringLiteral("User Name: ") + OriginalUserName + QStringLiteral(" not found!"));
        return;
    }
    if (!mayOpenAccount(CurrentUserPosition, storedAccount->position) ||
        !mayGivePosition(CurrentUserPosition, cboPosition->currentText())) {
        ui::msgBox(QStringLiteral("No Rights"), ui::OKOnly | ui::Critical, QStringLiteral(""));
        return;
    }
    if (cboPosition->currentText() != SuperUserPosition && isLastSuperUser(mainHandle(), opened_->userId)) {
        notice(LastSuperUserMoved);
        return;
    }
    updateUser(mainHandle(), accountFromBoxes(opened_->userId), txtPassword->text());
    notice(QStringLiteral("User updated"));
    showIdle();
    ClearTextBoxes();
}

void frmUsers::cmdDelete_Click() {
    ui::errorTrap([&] {
        const auto account = opened_ ? findUser(mainHandle(), opened_->userId) : std::nullopt;
        if (!account) {
            notice(QStringLiteral("No user to delete."));
            return;
        }
        if (!mayOpenAccount(CurrentUserPosition, account->position)) {
            ui::msgBox(QStringLiteral("No Rights"), ui::OKOnly | ui::Critical, QStringLiteral(""));
            return;
        }
        if (isLastSuperUser(mainHandle(), account->userId)) {
            notice(LastSuperUserDeleted);
            return;
        }
        // A fixed mask: the question must not tell how long the password is.
        const QString question = QStringLiteral("User Name: ") + account->userName +
                                 QStringLiteral("\nPassword: ********\nAre you sure you want to Delete this user?");
        if (ui::msgBox(question, ui::YesNo | ui::Question, Caption) != ui::Yes)
            return;
        deleteUser(mainHandle(), account->userId);
        ClearTextBoxes();
        notice(QStringLiteral("User Deleted."));
        showIdle();
    });
}

void frmUsers::cmdClose_Click() { unloadScreen(this); }

}
