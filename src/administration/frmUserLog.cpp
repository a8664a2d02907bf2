/*
 * Shows one row per login from the main database, taken from the Login table joined with users on
 * the user id. Form_Load clears the tree, runs the query inside errorTrap and adds all rows in one
 * call, so a failed query leaves the list empty.
 */
#include "administration/frmUserLog.h"

#include "core/Databases.h"
#include "core/ScreenFrame.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/NamedWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace administration {

frmUserLog::frmUserLog(QWidget* parent) : QWidget(parent) {
    // Unlike the other screens, this one is given 200, 200 for the last two values.
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 200, 200);
    setObjectName(QStringLiteral("frmUserLog"));
    setWindowTitle(QStringLiteral("User Log in Table"));
    // Tahoma where the machine has it; otherwise the sans face the program puts in its place.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(font().pointSize());
    setFont(tahoma);

    LV1 = new QTreeWidget(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setHeaderLabels({QStringLiteral("Log In No."), QStringLiteral("User ID"), QStringLiteral("User Name"),
                          QStringLiteral("Log in Time"), QStringLiteral("Log Out Time"), QStringLiteral("Access Level"),
                          QStringLiteral("Log In Date")});
    LV1->header()->setDefaultSectionSize(96);
    cmdClose = ui::namedButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LV1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    setMinimumSize(700, 360);

    auto* keys = new ui::KeyHelper(this);
    keys->setCancelButton(cmdClose);
    connect(cmdClose, &QPushButton::clicked, this, &frmUserLog::cmdClose_Click);
    Form_Load();
}

// One item a login; an empty cell stays empty and never stops the list.
void frmUserLog::Form_Load() {
    // Cleared before loading, so a second load does not duplicate rows.
    LV1->clear();
    ui::errorTrap([this] {
        core::OpenMainDatabase();
        // The join lists only logins whose userid has a matching users row.
        QSqlQuery rows = core::mainDb().query(
            QStringLiteral("SELECT loginno,login.userid,users.username,logintime,logout,date FROM Login,users "
                           "where login.userid=users.userid"));
        QList<QTreeWidgetItem*> items;
        while (rows.next()) {
            auto* item = new QTreeWidgetItem;
            // The six selected fields go to columns 0–4 and 6; column 5 ("Access Level") receives
            // nothing from this query, and the date lands under "Log In Date".
            const int columns[] = {0, 1, 2, 3, 4, 6};
            for (int i = 0; i < 6; ++i)
                item->setText(columns[i], rows.isNull(i) ? QString() : rows.value(i).toString());
            items << item;
        }
        // All rows are added together after the loop, once the query is exhausted.
        LV1->addTopLevelItems(items);
    });
}

void frmUserLog::cmdClose_Click() { core::unloadScreen(this); }

}
