/*
 * Shows the data path stored in the school list database and lets the user replace it. The path
 * box is read-only, so a new value can only come from the folder browser behind Change, and Save
 * writes the box back with storeDataPath and then closes the screen. Each handler runs its work
 * inside ui::errorTrap, which receives anything the work throws, such as the AppError raised on
 * load.
 */
#include "administration/frmChangeDatabasePath.h"

#include "administration/CompanyRecord.h"
#include "administration/modBrowseForFolder.h"
#include "core/Databases.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace administration {

frmChangeDatabasePath::frmChangeDatabasePath(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 0, 0);
    setObjectName(QStringLiteral("frmChangeDatabasePath"));
    setWindowTitle(QStringLiteral("Database Path"));
    txtPath = ui::namedBox(QStringLiteral("txtPath"), this);
    // Read-only, so typing can never change the path; only cmdChange_Click fills it.
    txtPath->setReadOnly(true);
    txtPath->setMinimumWidth(360);
    cmdChange = ui::namedButton(QStringLiteral("cmdChange"), QStringLiteral("&Change"), this);
    cmdSave = ui::namedButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"), this);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label11"), QStringLiteral("Current Database Path"), this), 0, 0, 1, 2);
    grid->addWidget(txtPath, 1, 0);
    grid->addWidget(cmdChange, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 2, 0, 1, 2);

    auto* keys = new ui::KeyHelper(this);
    // Close also serves as the screen's cancel button.
    keys->setCancelButton(cmdClose);
    connect(cmdChange, &QPushButton::clicked, this, &frmChangeDatabasePath::cmdChange_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmChangeDatabasePath::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmChangeDatabasePath::cmdClose_Click);
    // Runs last because it writes into txtPath, which must exist by then.
    Form_Load();
}

void frmChangeDatabasePath::Form_Load() {
    ui::errorTrap([this] {
        // Opened first because storedDataPath reads from the school list database.
        core::OpenCompanyList();
        const QVariant stored = storedDataPath(core::companyListDb());
        // A null stored value is raised as error 94 instead of being turned into text, so the box
        // stays as built, empty.
        if (stored.isNull())
            throw AppError(94, QStringLiteral("Invalid use of Null"));
        txtPath->setText(stored.toString());
    });
}

void frmChangeDatabasePath::cmdChange_Click() {
    // The box takes BrowseForFolder's result as it is; nothing is stored until Save.
    ui::errorTrap([this] { txtPath->setText(BrowseForFolder(this, QStringLiteral("Please Select a Folder"), 0, ui::FileUse::SchoolFolder)); });
}

void frmChangeDatabasePath::cmdSave_Click() {
    ui::errorTrap([this] {
        // Stores the box's text as shown, with no check here.
        storeDataPath(core::companyListDb(), txtPath->text());
        ui::msgBox(QStringLiteral("Database Path Successfully Changed"), ui::OKOnly);
        // Reached only after storing and the message, so the screen stays open if storing throws.
        core::unloadScreen(this);
    });
}

void frmChangeDatabasePath::cmdClose_Click() { core::unloadScreen(this); }

}
