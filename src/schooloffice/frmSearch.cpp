/*
 * Student search window. Any edit to one of the four text boxes reruns the search at once and
 * refills the list with matching students. Picking a row by double-click, Return or Space hands
 * that student to the receiver for the current school task, then closes the window. Picks are
 * ignored for other tasks. Cancel closes the window without handing anything on.
 */
#include "schooloffice/frmSearch.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/ScreenFrame.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "schooloffice/StudentReceiver.h"
#include "schooloffice/StudentRecords.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace schooloffice {

frmSearch::frmSearch(QWidget* parent) : QWidget(parent) {
    // On first show, each dimension is raised to at least 820 by 480. For example, a size hint of
    // 700×600 becomes 820×600.
    core::frameWhenFirstShown(this, core::FrameStyle::NoTitleBar, 12, 0,
                              [this] { resize(sizeHint().expandedTo(QSize(820, 480))); });
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Student Search"));

    auto* frame = new QGroupBox(QStringLiteral("Search"), this);
    auto* row = new QHBoxLayout(frame);
    // Each box gets a label in front of it and stretch 1, so the four boxes share the spare width
    // equally.
    const auto addBox = [&](const QString& name, const QString& label) {
        row->addWidget(new QLabel(label, frame));
        QLineEdit* box = ui::namedBox(name, frame);
        row->addWidget(box, 1);
        return box;
    };
    txtSearch = addBox(QStringLiteral("txtSearch"), QStringLiteral("FirstName"));
    txtSearch1 = addBox(QStringLiteral("txtSearch1"), QStringLiteral("LastName"));
    txtSearch2 = addBox(QStringLiteral("txtSearch2"), QStringLiteral("Class"));
    txtSearch3 = addBox(QStringLiteral("txtSearch3"), QStringLiteral("Father"));
    cmdOK = ui::namedButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), frame);
    Cancel = ui::namedButton(QStringLiteral("Cancel"), QStringLiteral("&Cancel"), frame);
    row->addWidget(cmdOK);
    row->addWidget(Cancel);

    auto* heading = ui::namedLabel(QStringLiteral("lblHeading"), QStringLiteral("SEARCH"), this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);

    LV1 = new QTreeWidget(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setAllColumnsShowFocus(true);
    LV1->setHeaderLabels({QStringLiteral("StudentID"), QStringLiteral("Name"), QStringLiteral("Class"),
                          QStringLiteral("Regn No."), QStringLiteral("Father"), QStringLiteral("City")});
    LV1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(heading);
    layout->addWidget(LV1, 1);

    QWidget* order[] = {txtSearch, txtSearch1, txtSearch2, txtSearch3, cmdOK, LV1, Cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    keys_ = new ui::KeyHelper(this);
    // Enter moves focus on like Tab. Each search box is limited to 50 characters, and Down jumps
    // to the list.
    keys_->setEnterAsTab(true);
    for (QLineEdit* box : {txtSearch, txtSearch1, txtSearch2, txtSearch3}) {
        keys_->setMaxLength(box, 50);
        keys_->onKeyDown(box, [this](int& k, int) {
            if (k == ui::vbKeyDown)
                LV1->setFocus();
        });
        // Every keystroke reruns the search. cmdOK only repeats the same search.
        connect(box, &QLineEdit::textChanged, this, &frmSearch::search);
    }
    keys_->onKeyDown(LV1, [this](int& k, int) {
        if (k == ui::vbKeyReturn || k == ui::vbKeySpace)
            LV1_DblClick();
    });
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, [this] { LV1_DblClick(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSearch::cmdOK_Click);
    connect(Cancel, &QPushButton::clicked, this, &frmSearch::Cancel_Click);
    // The main database is opened at the end of construction, before any search can run.
    ui::errorTrap([] { core::OpenMainDatabase(); }, ui::ErrorBox::TrailingBlank);
}

void frmSearch::search() {
    ui::errorTrap(
        [&] {
            // Read first: a failed search leaves the list as it was.
            const QVector<FoundStudent> found = searchStudents(core::mainDb(), txtSearch->text(), txtSearch1->text(),
                                                               txtSearch2->text(), txtSearch3->text());
            QList<QTreeWidgetItem*> rows;
            for (const FoundStudent& s : found)
                rows << new QTreeWidgetItem({s.studentId, s.name, s.className, s.regnNo, s.fatherName, s.city});
            LV1->clear();
            LV1->addTopLevelItems(rows);
            // Making the first row current means Return picks it without an extra click.
            if (!rows.isEmpty())
                LV1->setCurrentItem(rows.first());
        },
        ui::ErrorBox::TrailingBlank);
}

void frmSearch::cmdOK_Click() { search(); }

void frmSearch::Cancel_Click() { core::unloadScreen(this); }

void frmSearch::LV1_DblClick() {
    ui::errorTrap(
        [&] {
            // An empty list does nothing.
            if (LV1->topLevelItemCount() == 0)
                return;
            const core::SchoolTask task = core::schoolTask();
            // If the current task is neither StudentFirst nor StudentSecond, the pick is dropped
            // silently.
            if (task != core::SchoolTask::StudentFirst && task != core::SchoolTask::StudentSecond)
                return;
            // With no current item, the first row is used.
            QTreeWidgetItem* row = LV1->currentItem() ? LV1->currentItem() : LV1->topLevelItem(0);
            StudentReceiver* receiver = studentReceiver(task);
            if (!receiver) {
                ui::msgBox(QStringLiteral("There is no screen to receive the picked student."), ui::Information);
                return;
            }
            // The hand-off record is built from the column-0 ID. The window is unloaded only after
            // the receiver has taken it.
            receiver->receiveStudent(studentHandOff(core::mainDb(), qint64(db::Val(row->text(0)))));
            core::unloadScreen(this);
        },
        ui::ErrorBox::TrailingBlank);
}

}
