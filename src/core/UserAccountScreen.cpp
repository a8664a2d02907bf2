/*
 * Adds, finds, updates and deletes user accounts in the main database. Two buttons change their
 * job with their caption: Add becomes Save, and Search becomes Update, and each click handler
 * picks its step from the caption. showIdle sets both back, clears opened_ and locks the entry
 * frame. opened_ holds the account found by a search, and only update and delete act on it. Add
 * reports its own errors; the other buttons go through errorTrap.
 */
#include "core/UserAccountScreen.h"

#include "core/Databases.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace core {
namespace {

const QString Caption = QStringLiteral("User's Information");

QLineEdit* entryBox(const QString& name, QWidget* parent, bool secret = false) {
    QLineEdit* box = ui::namedBox(name, parent);
    if (secret)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

}

UserAccountScreen::UserAccountScreen(const QString& name, const Words& words, QWidget* parent)
    : QWidget(parent), words_(words) {
    // The close-box frame and the place at 200, 200 twips come at the screen's first show.
    frameWhenFirstShown(this, FrameStyle::CloseBoxOnly, 200, 200);
    setObjectName(name);
    setWindowTitle(Caption);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtUserName = entryBox(QStringLiteral("txtUserName"), Frame1);
    txtName = entryBox(QStringLiteral("txtName"), Frame1);
    txtPassword = entryBox(QStringLiteral("txtPassword"), Frame1, true);
    txtConfirmPassword = entryBox(QStringLiteral("txtConfirmPassword"), Frame1, true);
    // Carries the number of the account being entered or shown; never seen.
    txtUserID = entryBox(QStringLiteral("txtUserID"), this);
    txtUserID->setReadOnly(true);
    txtUserID->setFocusPolicy(Qt::NoFocus);
    txtUserID->setVisible(false);

    buttonRow_ = new QWidget(this);
    auto* layout = new QHBoxLayout(buttonRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    cmdAdd = ui::namedButton(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), buttonRow_);
    cmdUpdate = ui::namedButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Search"), buttonRow_);
    cmdDelete = ui::namedButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), buttonRow_);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), buttonRow_);
    layout->addStretch();
    for (QPushButton* b : {cmdAdd, cmdUpdate, cmdDelete, cmdClose})
        layout->addWidget(b);

    // Enter moves on like Tab, Cancel presses Close, and the boxes take at most 15 or 50
    // characters.
    auto* keys = new ui::KeyHelper(this);
    keys->setEnterAsTab(true);
    keys->setCancelButton(cmdClose);
    keys->setMaxLength(txtUserName, 15);
    keys->setMaxLength(txtName, 50);
    keys->setMaxLength(txtPassword, 15);
    keys->setMaxLength(txtConfirmPassword, 15);

    connect(cmdAdd, &QPushButton::clicked, this, &UserAccountScreen::cmdAdd_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &UserAccountScreen::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &UserAccountScreen::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &UserAccountScreen::cmdClose_Click);
}

// The given fields come first, then the four buttons; two fields make six widgets and five tab
// links.
void UserAccountScreen::setFieldOrder(const QList<QWidget*>& fields) {
    QList<QWidget*> chain = fields;
    chain << cmdAdd << cmdUpdate << cmdDelete << cmdClose;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void UserAccountScreen::Form_Load() {
    showIdle();
    ui::errorTrap([] { OpenMainDatabase(); });
}

void UserAccountScreen::notice(const QString& text) const { ui::msgBox(text, ui::OKOnly | ui::Information, Caption); }

// It always returns false, so a refusing check can return its result directly.
bool UserAccountScreen::refuseRights() const {
    ui::msgBox(QStringLiteral("No Rights"), ui::OKOnly | ui::Critical, QStringLiteral(""));
    return false;
}

// Frame1 stays disabled until Add or a successful Search opens it.
void UserAccountScreen::showIdle() {
    opened_.reset();
    cmdAdd->setText(QStringLiteral("&Add"));
    cmdAdd->setEnabled(true);
    cmdUpdate->setText(QStringLiteral("&Search"));
    cmdUpdate->setEnabled(true);
    cmdDelete->setEnabled(true);
    Frame1->setEnabled(false);
}

void UserAccountScreen::ClearTextBoxes() {
    for (QLineEdit* box : {txtUserName, txtName, txtPassword, txtConfirmPassword, txtUserID})
        box->clear();
}

// A password is required only for a new account.
bool UserAccountScreen::requiredFieldsFilled(const QString& position, bool passwordRequired) const {
    return !txtUserName->text().isEmpty() && !txtName->text().isEmpty() && !position.isEmpty() &&
           (!passwordRequired || !txtPassword->text().isEmpty());
}

// The caller supplies the id: the hidden box's number on add, the opened account's id on update.
UserAccount UserAccountScreen::WriteUserFields(qint64 userId, const QString& position) const {
    return UserAccount{userId, txtUserName->text(), txtName->text(), position};
}

void UserAccountScreen::cmdAdd_Click() {
    // This handler reports its failures in its own words and keeps the entry,
    // so the user can correct it and save again.
    try {
        // The caption tells the state: Add starts an entry, and Save stores it.
        if (cmdAdd->text() == QLatin1String("&Add"))
            startNewAccount();
        else
            saveNewAccount();
    } catch (...) {
        // A failed save leaves the boxes filled, because showIdle is not reached.
        const AppError e = err::caught();
        if (e.number() == err::DuplicateKey)
            notice(QStringLiteral("User Name: ") + txtUserName->text() + QStringLiteral(" already exists."));
        else
            notice(e.description());
    }
}

void UserAccountScreen::startNewAccount() {
    // This drops any searched account, so Update and Delete cannot act on it during an entry.
    opened_.reset();
    Frame1->setEnabled(true);
    cmdDelete->setEnabled(false);
    cmdUpdate->setEnabled(false);
    ClearTextBoxes();
    txtUserName->setFocus();
    cmdAdd->setText(QStringLiteral("&Save"));
    offerPositions();
    // The new id is read when the entry begins and kept in the hidden box until Save.
    txtUserID->setText(QString::number(nextUserId(mainDb())));
}

void UserAccountScreen::saveNewAccount() {
    const QString position = newPosition();
    if (!requiredFieldsFilled(position, true)) {
        notice(QStringLiteral("Fill up all the required fields."));
        return;
    }
    // The match is checked only after the required fields are filled.
    if (txtConfirmPassword->text() != txtPassword->text()) {
        notice(QStringLiteral("Passwords don't match."));
        txtPassword->setFocus();
        return;
    }
    if (!mayAdd())
        return;
    addUser(mainDb(), WriteUserFields(txtUserID->text().toLongLong(), position), txtPassword->text());
    notice(QStringLiteral("New user has been added."));
    ClearTextBoxes();
    showIdle();
    // A successful add closes the screen.
    cmdClose_Click();
}

void UserAccountScreen::cmdUpdate_Click() {
    ui::errorTrap([this] {
        if (cmdUpdate->text() == QLatin1String("&Search"))
            searchAccount();
        else
            updateAccount();
    });
}

void UserAccountScreen::searchAccount() {
    const QString name = ui::inputBox(QStringLiteral("Enter User Name: "), Caption);
    const auto account = findUser(mainDb(), name);
    if (!account) {
        notice(QStringLiteral("User Name: ") + name + QStringLiteral(" not found!"));
        return;
    }
    // opened_ is set only after the account passes this check.
    if (!mayOpen(*account))
        return;
    ShowUser(*account);
    cmdUpdate->setText(QStringLiteral("&Update"));
    Frame1->setEnabled(true);
    cmdAdd->setEnabled(false);
    opened_ = account;
}

void UserAccountScreen::ShowUser(const UserAccount& account) {
    showPosition(account.position);
    txtUserID->setText(QString::number(account.userId));
    txtUserName->setText(account.userName);
    txtName->setText(account.fullName);
    // The stored password is never shown: empty boxes keep it.
    txtPassword->clear();
    txtConfirmPassword->clear();
}

void UserAccountScreen::updateAccount() {
    // Update with no searched account does nothing.
    if (!opened_)
        return;
    const QString position = changedPosition();
    if (!requiredFieldsFilled(position, false)) {
        notice(QStringLiteral("Fill up all the required fields."));
        return;
    }
    // Two empty boxes match, and the update goes ahead with no new password.
    if (txtConfirmPassword->text() != txtPassword->text()) {
        ui::msgBox(QStringLiteral("Paswwords don't match"), ui::OKOnly | ui::Information);
        return;
    }
    // The account's own name in other letters is no clash.
    if (txtUserName->text() != opened_->userName &&
        userNameTaken(mainDb(), txtUserName->text(), opened_->userId)) {
        notice(QStringLiteral("User Name: ") + txtUserName->text() + QStringLiteral(" already exists!"));
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    }
    // The permission check comes last, after all the entry checks pass.
    if (!mayChange(*opened_))
        return;
    updateUser(mainDb(), WriteUserFields(opened_->userId, position), txtPassword->text());
    notice(QStringLiteral("User updated"));
    showIdle();
    ClearTextBoxes();
}

void UserAccountScreen::cmdDelete_Click() {
    ui::errorTrap([this] {
        // The account is read again by id, so one removed since the search, or no search at all,
        // gives "No user to delete."
        const auto account = opened_ ? findUser(mainDb(), opened_->userId) : std::nullopt;
        if (!account) {
            notice(QStringLiteral("No user to delete."));
            return;
        }
        if (!mayDelete(*account))
            return;
        // A fixed mask: the question must not tell how long the password is.
        const QString question = QStringLiteral("User Name: ") + account->userName + words_.questionLineBreak +
                                 QStringLiteral("Password: ********") + words_.questionLineBreak +
                                 QStringLiteral("Are you sure you want to Delete this user?");
        // Any answer other than Yes leaves the account in place.
        if (ui::msgBox(question, ui::YesNo | ui::Question, Caption) != ui::Yes)
            return;
        deleteUser(mainDb(), account->userId);
        ClearTextBoxes();
        notice(words_.userDeleted);
        showIdle();
    });
}

// This closes the MDI child window that holds the screen, or the screen itself.
void UserAccountScreen::cmdClose_Click() { unloadScreen(this); }

}
