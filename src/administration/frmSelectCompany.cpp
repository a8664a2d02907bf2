/*
 * Lists the schools of the company list and hands the picked one to the screen that asked for it.
 * The asking screen first sets core::schoolTask; pickTargetScreen turns that task into a registry
 * name, and handedOver trims what the target receives. A double click or Enter sets
 * core::CompanyPath, loads the target, passes the school if the target is a SchoolReceiver, and
 * then unloads the picker.
 */
#include "administration/frmSelectCompany.h"

#include "administration/CompanyRecord.h"
#include "core/Databases.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/SchoolTasks.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace administration {
namespace {

// What the screen that asked for the pick takes of the school.
PickedSchool handedOver(core::SchoolTask task, qint64 number, const QString& name, const QString& folder) {
    // A new school receives only the folder, a deletion receives the number and folder, and every
    // other task receives number, name and folder.
    switch (task) {
    case core::SchoolTask::NewSchool: return {std::nullopt, std::nullopt, folder};
    case core::SchoolTask::DeleteSchool: return {number, std::nullopt, folder};
    default: return {number, name, folder};   // backup and restore
    }
}

}

QString pickTargetScreen(core::SchoolTask task) {
    switch (task) {
    case core::SchoolTask::Backup: return QStringLiteral("frmBackup");
    case core::SchoolTask::NewSchool: return QStringLiteral("frmCreateCompany");
    case core::SchoolTask::DeleteSchool: return QStringLiteral("frmDeleteCompany");
    case core::SchoolTask::Restore: return QStringLiteral("frmRestore");
    // Any other task gives an empty name, and LV1_DblClick then loads no screen.
    default: return {};
    }
}

frmSelectCompany::frmSelectCompany(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 0, 0);
    setObjectName(QStringLiteral("frmSelectCompany"));
    setWindowTitle(QStringLiteral("Select School"));
    Label17 = ui::namedLabel(QStringLiteral("Label17"), QStringLiteral("SELECT SCHOOL"), this);
    QFont heading = Label17->font();
    heading.setPointSize(14);
    heading.setBold(true);
    Label17->setFont(heading);
    Label17->setAlignment(Qt::AlignCenter);

    LV1 = new QTreeWidget(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setAllColumnsShowFocus(true);
    LV1->setHeaderLabels({QStringLiteral("School"), QStringLiteral("Company ID"), QStringLiteral("Path"),
                          QStringLiteral("F.Y.  From")});
    LV1->setToolTip(QStringLiteral("Double Click to edit.  Press <Delete> to Delete."));
    LV1->setColumnWidth(0, 220);
    LV1->setColumnWidth(1, 80);
    LV1->setColumnWidth(2, 240);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label17);
    layout->addWidget(LV1);
    setMinimumSize(680, 300);

    keys_ = new ui::KeyHelper(this);
    keys_->onKeyDown(LV1, [this](int& keyCode, int shift) { LV1_KeyDown(keyCode, shift); });
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, [this] { LV1_DblClick(); });
    Form_Load();
}

void frmSelectCompany::Form_Load() {
    ui::errorTrap([this] {
        // If the list did not open, the grid stays empty and nothing can be picked.
        core::OpenCompanyList();
        if (!core::isOpen(core::Handle::CompanyList))
            return;
        for (const ListedSchool& school : listedSchools(core::companyListDb())) {
            auto* row = new QTreeWidgetItem(LV1);
            row->setText(0, school.name);
            row->setText(1, school.id);
            row->setText(2, school.path);
            row->setText(3, core::displayDate(school.startDate));
        }
    });
}

void frmSelectCompany::LV1_DblClick() {
    ui::errorTrap([this] {
        // Nothing picked, nothing handed over: a target must never get a school 0.
        QTreeWidgetItem* row = LV1->currentItem();
        // A row counts as picked only when it is both current and selected.
        if (LV1->topLevelItemCount() == 0 || !row || !row->isSelected())
            return;
        bool ok = false;
        // Surrounding spaces are ignored, so " 12 " gives 12; text like "A1" fails and the thrown
        // error goes to errorTrap before anything is handed over.
        const qint64 number = row->text(1).trimmed().toLongLong(&ok);
        if (!ok)
            throw AppError(err::TypeMismatch, QStringLiteral("Type mismatch"));
        const QString name = row->text(0);
        // The global path is set before the target loads, and handedOver is given this same value
        // as the folder.
        core::CompanyPath = row->text(2);

        const QString target = pickTargetScreen(core::schoolTask());
        QWidget* screen = target.isEmpty() ? nullptr : ui::loadScreen(target);
        // A loaded screen that is not a SchoolReceiver stays open but receives nothing.
        if (auto* receiver = dynamic_cast<SchoolReceiver*>(screen))
            receiver->receiveSchool(handedOver(core::schoolTask(), number, name, core::CompanyPath));
        // The picker closes even when no target screen was found.
        core::unloadScreen(this);
    });
}

void frmSelectCompany::LV1_KeyDown(int& keyCode, int) {
    // Enter does what a double click does; Escape closes the picker without handing anything over.
    if (keyCode == ui::vbKeyReturn)
        LV1_DblClick();
    else if (keyCode == ui::vbKeyEscape)
        core::unloadScreen(this);
}

}
