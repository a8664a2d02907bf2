/*
 * Deletes a school chosen through the select-company screen. Select Company marks the DeleteSchool
 * task and opens frmSelectCompany, and the pick comes back through receiveSchool into the
 * read-only name and number boxes. Delete checks those boxes, asks for confirmation and calls
 * deleteSchool on the school list database. The screen reports success and unloads itself only
 * after deleteSchool returns; anything thrown goes to ui::errorTrap and the screen stays open.
 */
#include "administration/frmDeleteCompany.h"

#include "administration/SchoolFiles.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/SchoolTasks.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace administration {

frmDeleteCompany::frmDeleteCompany(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 12, 0);
    setObjectName(QStringLiteral("frmDeleteCompany"));
    setWindowTitle(QStringLiteral("Delete Company"));
    txtCompany = ui::namedBox(QStringLiteral("txtCompany"), this);
    txtCompanyID = ui::namedBox(QStringLiteral("txtCompanyID"), this);
    // Read-only, so the school can only come from receiveSchool, never from typing.
    for (QLineEdit* box : {txtCompany, txtCompanyID})
        box->setReadOnly(true);
    txtCompany->setMinimumWidth(320);
    cmdSelectCompany = ui::namedButton(QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), this);
    cmdDelete = ui::namedButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), this);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);

    // The runs of blanks break the warnings where the labels were wrapped.
    const QStringList captions{
        QStringLiteral("Select Company To Delete"), QStringLiteral("Company ID"),
        QStringLiteral("1. Be Sure to select the Company properly"),
        QStringLiteral("2. Company Once Deleted will not be recovered      back"),
        QStringLiteral("3. Your Software Vendor will not be responsible      for any kind of data or information loss "
                       "due          to Company Deletion")};
    QList<QLabel*> labels;
    // Labels are named by index, for example captions[3] becomes "Label1_3".
    for (int i = 0; i < captions.size(); ++i)
        labels << ui::namedLabel(QStringLiteral("Label1_%1").arg(i), captions[i], this);
    // Indexes 2 to 4 are the three warnings, wrapped and shown in dark red.
    for (int i = 2; i < 5; ++i) {
        labels[i]->setWordWrap(true);
        labels[i]->setStyleSheet(QStringLiteral("color: #a00000;"));
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(labels[0], 0, 0, 1, 2);
    grid->addWidget(txtCompany, 1, 0);
    grid->addWidget(cmdSelectCompany, 1, 1);
    grid->addWidget(labels[1], 2, 0, 1, 2);
    grid->addWidget(txtCompanyID, 3, 0);
    // Warning i goes to row 2 + i, so rows 4 to 6, below the number box on row 3 and above the
    // buttons on row 7.
    for (int i = 2; i < 5; ++i)
        grid->addWidget(labels[i], 2 + i, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 7, 0, 1, 2);
    // Fixed at 480 pixels so the wrapped warnings always break at the same width.
    setFixedWidth(480);

    auto* keys = new ui::KeyHelper(this);
    keys->setCancelButton(cmdClose);
    connect(cmdSelectCompany, &QPushButton::clicked, this, &frmDeleteCompany::cmdSelectCompany_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmDeleteCompany::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmDeleteCompany::cmdClose_Click);
    Form_Load();
}

void frmDeleteCompany::Form_Load() {
    // Opened on load because deleteSchool works on the school list database.
    ui::errorTrap([] { core::OpenCompanyList(); }, ui::ErrorBox::TrailingBlank);
}

void frmDeleteCompany::cmdSelectCompany_Click() {
    // Set before the screen is shown and outside the trap, so the task is in place even if showing
    // fails.
    core::setSchoolTask(core::SchoolTask::DeleteSchool);
    ui::errorTrap([] { ui::showScreen(QStringLiteral("frmSelectCompany")); });
}

void frmDeleteCompany::cmdDelete_Click() {
    ui::errorTrap(
        [this] {
            bool numeric = false;
            // Trimmed first, so " 7 " gives 7; an empty or non-numeric text, or 0, counts as no
            // school selected.
            const qint64 id = txtCompanyID->text().trimmed().toLongLong(&numeric);
            if (txtCompany->text().isEmpty() || !numeric || id == 0) {
                ui::msgBox(QStringLiteral("No company has been selected to delete"), ui::OKOnly);
                return;
            }
            // Only Yes goes on to delete.
            if (ui::msgBox(QStringLiteral("Are you sure to delete the company\r\rThis Action will be irreversible"),
                           ui::YesNo | ui::Critical, QStringLiteral("Confirm Delete")) != ui::Yes)
                return;
            // Both the number and the name shown are passed to the delete.
            deleteSchool(core::companyListDb(), id, txtCompany->text());
            ui::msgBox(QStringLiteral("Company has been deleted successfully"), ui::OKOnly | ui::Information);
            // Reached only after deleteSchool returns, so a failed delete leaves the screen open.
            core::unloadScreen(this);
        },
        ui::ErrorBox::TrailingBlank);
}

void frmDeleteCompany::cmdClose_Click() { core::unloadScreen(this); }

// Fills the number and the name; the second slot is passed as null.
void frmDeleteCompany::receiveSchool(const PickedSchool& school) { showPickedSchool(school, txtCompanyID, nullptr, txtCompany); }

}
