/*
 * Supplies the super-user account screen on top of core::UserAccountScreen. The base class drives
 * lookup, adding, changing and deleting, and this class provides the frame layout, the position
 * rules and the permission checks. Adding, changing and deleting all depend on superUserLoggedIn,
 * while lookup is always allowed. A hidden box keeps the position of the account in hand between
 * showPosition and changedPosition.
 */
#include "administration/frmSuperUser.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/SchoolTasks.h"
#include "core/ScreenFrame.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace administration {

frmSuperUser::frmSuperUser(QWidget* parent)
    : core::UserAccountScreen(QStringLiteral("frmSuperUser"), {QStringLiteral("\r"), QStringLiteral("User deleted.")},
                              parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFrame());
    layout->addWidget(buttonRow());
    // The fields are visited in this order.
    setFieldOrder({txtUserName, txtName, txtPassword, txtConfirmPassword});

    // Out of sight: it carries the position of the account in hand.
    txtPosition = ui::namedBox(QStringLiteral("txtPosition"), this);
    txtPosition->setFocusPolicy(Qt::NoFocus);
    txtPosition->setVisible(false);
    Form_Load();
}

QGroupBox* frmSuperUser::buildFrame() {
    // Frame1 and the four entry boxes are not declared in this class, so they come from
    // UserAccountScreen.
    auto* heading = ui::namedLabel(QStringLiteral("Label4"), QStringLiteral("Create Super User of Company"), Frame1);
    QFont font = heading->font();
    font.setPointSize(13);
    font.setBold(true);
    heading->setFont(font);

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

bool frmSuperUser::superUserLoggedIn() const {
    // Passes for the super-user position, or whenever refuseRights() returns true.
    return core::CurrentUserPosition == core::SuperUserPosition || refuseRights();
}

void frmSuperUser::ClearTextBoxes() {
    core::UserAccountScreen::ClearTextBoxes();
    // The hidden position is cleared too, so a later change cannot carry the position of a
    // previous account.
    txtPosition->clear();
}

// A new account here is always a super user; a change keeps the position found.
QString frmSuperUser::newPosition() const { return core::SuperUserPosition; }

// A change stores whatever position showPosition last put in the hidden box.
QString frmSuperUser::changedPosition() const { return txtPosition->text(); }

void frmSuperUser::showPosition(const QString& position) { txtPosition->setText(position); }

bool frmSuperUser::mayAdd() const { return superUserLoggedIn(); }

// Any account may be looked up here.
bool frmSuperUser::mayOpen(const core::UserAccount&) const { return true; }

bool frmSuperUser::mayChange(const core::UserAccount&) const { return superUserLoggedIn(); }

bool frmSuperUser::mayDelete(const core::UserAccount&) const {
    // The name box emptied by hand leaves nothing to delete.
    if (txtUserName->text().isEmpty()) {
        notice(QStringLiteral("No user to delete."));
        return false;
    }
    // Even with a name present, deletion still requires superUserLoggedIn.
    return superUserLoggedIn();
}

void frmSuperUser::cmdClose_Click() {
    ui::errorTrap([this] {
        // During new-school setup, closing ends the session: the menus close, the main database
        // handle closes and the login screen opens.
        if (core::schoolTask() == core::SchoolTask::NewSchool) {
            shell::SetMenusClosed();
            core::closeHandle(core::Handle::Main);
            ui::showScreen(QStringLiteral("frmLogin"));
        }
        // The screen is unloaded whatever the task.
        core::unloadScreen(this);
    });
}

}
