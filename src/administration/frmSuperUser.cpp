#include "administration/frmSuperUser.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace administration {
namespace {

const QString Caption = QStringLiteral("User's Information");

QLineEdit* entryBox(const QString& name, QWidget* parent, bool secret = false) {
    QLineEdit* box = ui::namedBox(name, parent);
    if (secret)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

}

frmSuperUser::frmSuperUser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSuperUser"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFrame());
    layout->addWidget(buildButtons());

    // Out of sight: they carry the number and position of the account in hand.
    txtUserID = entryBox(QStringLiteral("txtUserID"), this);
    txtUserID->setReadOnly(true);
    txtPosition = entryBox(QStringLiteral("txtPosition"), this);
    for (QLineEdit* hidden : {txtUserID, txtPosition}) {
        hidden->setFocusPolicy(Qt::NoFocus);
        hidden->setVisible(false);
    }

    auto* keys = new ui::KeyHelper(this);
    keys->setEnterAsTab(true);
    keys->setCancelButton(cmdClose);
    keys->setMaxLength(txtUserName, 15);
    keys->setMaxLength(txtName, 50);
    keys->setMaxLength(txtPassword, 15);
    keys->setMaxLength(txtConfirmPassword, 15);

    connect(cmdAdd, &QPushButton::clicked, this, &frmSuperUser::cmdAdd_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmSuperUser::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSuperUser::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSuperUser::cmdClose_Click);
    Form_Load();
}

QGroupBox* frmSuperUser::buildFrame() {
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* heading = ui::namedLabel(QStringLiteral("Label4"), QStringLiteral("Create Super User of Company"), Frame1);
    QFont font = heading->font();
    font.setPointSize(13);
    font.setBold(true);
    heading->setFont(font);
    txtUserName = entryBox(QStringLiteral("txtUserName"), Frame1);
    txtName = entryBox(QStringLiteral("txtName"), Frame1);
    txtPassword = entryBox(QStringLiteral("txtPassword"), Frame1, true);
    txtConfirmPassword = entryBox(QStringLiteral("txtConfirmPassword"), Frame1, true);

    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1"), QStringLiteral("User Name:"), Frame1), 1, 0);
    grid->addWidget(txtUserName, 1, 1);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label2"), QStringLiteral("Name:"), Frame1), 2, 0);
    grid->addWidget(txtName, 2, 1);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label7"), QStringLiteral("Password:"), Frame1), 3, 0);
    grid->addWidget(txtPassword, 3, 1);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label6"), QStringLiteral("Confirm Password:"), Frame1), 4, 0);
    grid->addWidget(txtConfirmPassword, 4, 1);
    grid->setColumnStretch(1, 1);
    return Frame1;
}

QWidget* frmSuperUser::buildButtons() {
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
    setTabOrder(txtName, txtPassword);
    setTabOrder(txtPassword, txtConfirmPassword);
    setTabOrder(txtConfirmPassword, cmdAdd);
    setTabOrder(cmdAdd, cmdUpdate);
    setTabOrder(cmdUpdate, cmdDelete);
    setTabOrder(cmdDelete, cmdClose);
    return row;
}

void frmSuperUser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    core::frameOnFirstShow(this, placed_, core::FrameStyle::CloseBoxOnly, 200, 200);
}

void frmSuperUser::Form_Load() {
    showIdle();
    ui::errorTrap([] { core::OpenMainDatabase(); });
}

void frmSuperUser::notice(const QString& text) const { ui::msgBox(text, ui::OKOnly | ui::Information, Caption); }

bool frmSuperUser::superUserLoggedIn() const {
    if (core::CurrentUserPosition == core::SuperUserPosition)
        return true;
    ui::msgBox(QStringLiteral("No Rights"), ui::OKOnly | ui::Critical, QStringLiteral(""));
    return false;
}

void frmSuperUser::showIdle() {
    found_.reset();
    cmdAdd->setText(QStringLiteral("&Add"));
    cmdAdd->setEnabled(true);
    cmdUpdate->setText(QStringLiteral("&Search"));
    cmdUpdate->setEnabled(true);
    cmdDelete->setEnabled(true);
    Frame1->setEnabled(false);
}

void frmSuperUser::ClearTextBoxes() {
    for (QLineEdit* box : {txtUserName, txtName, txtPassword, txtConfirmPassword, txtUserID, txtPosition})
        box->clear();
}

void frmSuperUser::WriteUserFields(core::UserAccount& account) const {
    account = core::UserAccount{txtUserID->text().toLongLong(), txtUserName->text(), txtName->text(),
                                core::SuperUserPosition};
}

// The stored password never comes back into the boxes: empty boxes keep it.
void frmSuperUser::ShowUser(const core::UserAccount& account) {
    txtUserID->setText(QString::number(account.userId));
    txtUserName->setText(account.userName);
    txtName->setText(account.fullName);
    txtPosition->setText(account.position);
    txtPassword->clear();
    txtConfirmPassword->clear();
}

bool frmSuperUser::UpdateUserSQL() {
    return ui::errorTrap([this] {
        core::updateUser(core::mainHandle(),
                         core::UserAccount{found_->userId, txtUserName->text(), txtName->text(), txtPosition->text()},
                         txtPassword->text());
    });
}

void frmSuperUser::cmdAdd_Click() {
    // Reports its failures in its own words and keeps the entry for another try.
    try {
        if (cmdAdd->text() == QLatin1String("&Add"))
            startAdding();
        else
            saveNew();
    } catch (const AppError& e) {
        if (e.number() == err::DuplicateKey)
            notice(QStringLiteral("User Name: ") + txtUserName->text() + QStringLiteral(" already exists."));
        else
            notice(e.description());
    } catch (const std::exception& e) {
        notice(QString::fromUtf8(e.what()));
    }
}

void frmSuperUser::startAdding() {
    found_.reset();
    Frame1->setEnabled(true);
    cmdDelete->setEnabled(false);
    cmdUpdate->setEnabled(false);
    ClearTextBoxes();
    txtUserName->setFocus();
    cmdAdd->setText(QStringLiteral("&Save"));
    txtUserID->setText(QString::number(core::nextUserId(core::mainHandle())));
}

void frmSuperUser::saveNew() {
    if (txtUserName->text().isEmpty() || txtName->text().isEmpty() || txtPassword->text().isEmpty()) {
        notice(QStringLiteral("Fill up all the required fields."));
        return;
    }
    if (txtConfirmPassword->text() != txtPassword->text()) {
        notice(QStringLiteral("Passwords don't match."));
        txtPassword->setFocus();
        return;
    }
    if (!superUserLoggedIn())
        return;
    core::UserAccount account;
    WriteUserFields(account);
    core::addUser(core::mainHandle(), account, txtPassword->text());
    notice(QStringLiteral("New user has been added."));
    ClearTextBoxes();
    showIdle();
    cmdClose_Click();
}

void frmSuperUser::cmdUpdate_Click() {
    ui::errorTrap([this] {
        if (cmdUpdate->text() == QLatin1String("&Search"))
            search();
        else
            update();
    });
}

void frmSuperUser::search() {
    const QString name = ui::inputBox(QStringLiteral("Enter User Name: "), Caption);
    const auto account = core::findUser(core::mainHandle(), name);
    if (!account) {
        notice(QStringLiteral("User Name: ") + name + QStringLiteral(" not found!"));
        return;
    }
    ShowUser(*account);
    cmdUpdate->setText(QStringLiteral("&Update"));
    Frame1->setEnabled(true);
    cmdAdd->setEnabled(false);
    found_ = account;
}

void frmSuperUser::update() {
    if (!found_)
        return;
    if (txtUserName->text().isEmpty() || txtName->text().isEmpty() || txtPosition->text().isEmpty()) {
        notice(QStringLiteral("Fill up all the required fields."));
        return;
    }
    if (txtConfirmPassword->text() != txtPassword->text()) {
        ui::msgBox(QStringLiteral("Paswwords don't match"), ui::OKOnly | ui::Information);
        return;
    }
    // The account's own name in other letters is no clash.
    if (txtUserName->text() != found_->userName &&
        core::userNameTaken(core::mainHandle(), txtUserName->text(), found_->userId)) {
        notice(QStringLiteral("User Name: ") + txtUserName->text() + QStringLiteral(" already exists!"));
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    }
    if (!superUserLoggedIn())
        return;
    if (!UpdateUserSQL())
        return;   // a change that was not written is not reported as done
    notice(QStringLiteral("User updated"));
    Frame1->setEnabled(false);
    ClearTextBoxes();
    showIdle();
}

void frmSuperUser::cmdDelete_Click() {
    ui::errorTrap([this] {
        const auto account = (found_ && !txtUserName->text().isEmpty()) ? core::findUser(core::mainHandle(), found_->userId)
                                                                          : std::nullopt;
        if (!account) {
            notice(QStringLiteral("No user to delete."));
            return;
        }
        if (!superUserLoggedIn())
            return;
        // A fixed mask: the question must not tell how long the password is.
        const QString question = QStringLiteral("User Name: ") + account->userName +
                                 QStringLiteral("\rPassword: ********\rAre you sure you want to Delete this user?");
        if (ui::msgBox(question, ui::YesNo | ui::Question, Caption) != ui::Yes)
            return;
        core::deleteUser(core::mainHandle(), account->userId);
        ClearTextBoxes();
        notice(QStringLiteral("User deleted."));
        showIdle();
    });
}

void frmSuperUser::cmdClose_Click() {
    ui::errorTrap([this] {
        if (core::CompanyTask == 24) {
            shell::SetMenusClosed();
            core::MainDatabase.reset();
            ui::showScreen(QStringLiteral("frmLogin"));
        }
        core::unloadScreen(this);
    });
}

}
