#include "printing/frmPendingBooks.h"

#include "core/Databases.h"
#include "core/RecordHandOff.h"
#include "core/ScreenFrame.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "printing/PendingBooks.h"
#include "printing/PrintTableWriter.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}

frmPendingBooks::frmPendingBooks() {
    setObjectName(QStringLiteral("frmPendingBooks"));
    buildControls();
    ui::errorTrap([&] { Form_Load(); });
}

void frmPendingBooks::buildControls() {
    auto* layout = new QVBoxLayout(this);
    Label11 = new QLabel(QStringLiteral("PENDING / ISSUED BOOKS LIST"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    QFont heading = Label11->font();
    heading.setPointSize(14);
    heading.setBold(true);
    Label11->setFont(heading);
    Label11->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label11);

    auto* search = new QGroupBox(QStringLiteral("Search"), this);
    auto* row = new QHBoxLayout(search);
    auto filterPair = [&](QComboBox*& combo, QLineEdit*& text, const char* comboName, const char* textName) {
        combo = new QComboBox(search);
        combo->setObjectName(QLatin1String(comboName));
        combo->addItems(printing::pendingFilterColumns());
        text = new QLineEdit(search);
        text->setObjectName(QLatin1String(textName));
        row->addWidget(combo);
        row->addWidget(text, 1);
    };
    filterPair(cboSearch, txtSearch, "cboSearch", "txtSearch");
    row->addSpacing(20);
    filterPair(cboSearch1, txtSearch1, "cboSearch1", "txtSearch1");
    layout->addWidget(search);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdSMS = button(this, "cmdSMS", QStringLiteral("&SMS"));
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));
    for (QPushButton* b : {cmdOK, cmdPrint, cmdSMS, cmdClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    LV1 = new QTreeWidget(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setAllColumnsShowFocus(true);
    LV1->setSortingEnabled(false);
    LV1->setHeaderLabels({QStringLiteral("BookID"), QStringLiteral("Acc. No."), QStringLiteral("Title"),
                          QStringLiteral("Author"), QStringLiteral("Subject"), QStringLiteral("Name"),
                          QStringLiteral("Card No."), QStringLiteral("Issued on")});
    const int widths[] = {260, 1300, 3000, 2000, 1500, 2000, 1000, 1440};
    for (int i = 0; i < 8; ++i)
        LV1->setColumnWidth(i, ui::twipsToPixels(widths[i]));
    // The BookID column is narrow on purpose, but the check box must still show.
    LV1->setColumnWidth(0, std::max(LV1->columnWidth(0), 60));
    LV1->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    layout->addWidget(LV1, 1);

    fraSMS = new QGroupBox(QStringLiteral("SEND SMS"), this);
    fraSMS->setObjectName(QStringLiteral("fraSMS"));
    new QVBoxLayout(fraSMS);
    fraSMS->hide();
    layout->addWidget(fraSMS);

    connect(cmdOK, &QPushButton::clicked, this, &frmPendingBooks::cmdOK_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPendingBooks::cmdPrint_Click);
    connect(cmdSMS, &QPushButton::clicked, this, &frmPendingBooks::cmdSMS_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPendingBooks::cmdClose_Click);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmPendingBooks::FillPendingGrid);
    connect(txtSearch1, &QLineEdit::textChanged, this, &frmPendingBooks::FillPendingGrid);
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, &frmPendingBooks::LV1_DblClick);

    keys_ = new ui::KeyHelper(this);
    keys_->setEnterAsTab(true);
    keys_->setCancelButton(cmdClose);
    keys_->setMaxLength(txtSearch, 50);
    keys_->setMaxLength(txtSearch1, 50);
    keys_->onKeyDown(LV1, [this](int& keyCode, int) {
        if (keyCode == ui::vbKeyReturn || keyCode == ui::vbKeySpace)
            LV1_DblClick();
    });
    resize(ui::twipsToPixels(15210), ui::twipsToPixels(9615));
}

void frmPendingBooks::Form_Load() {
    core::OpenMainDatabase();
    cboSearch1->setCurrentIndex(0);
    cboSearch->setCurrentIndex(1);
}

bool frmPendingBooks::event(QEvent* e) {
    // A screen shown as a window of its own (no main window) is activated as one.
    if (e->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        Form_Activate();
    return QWidget::event(e);
}

void frmPendingBooks::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (core::frameOnFirstShow(this, framed_, core::FrameStyle::CloseBoxOnly, 12, 0))
        watchActivation();
}

void frmPendingBooks::watchActivation() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    // Only a change of the active child window counts: the program regaining the
    // focus reports the same window again, which must not rebuild the list.
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
        if (!active)
            return;
        if (active != sub) {
            active_ = false;
            return;
        }
        if (!active_) {
            active_ = true;
            Form_Activate();
        }
    });
    if (sub->mdiArea()->activeSubWindow() == sub && !active_) {
        active_ = true;
        Form_Activate();
    }
}

void frmPendingBooks::Form_Activate() { cmdOK_Click(); }

void frmPendingBooks::cmdOK_Click() { FillPendingGrid(); }

void frmPendingBooks::FillPendingGrid() {
    ui::errorTrap(
        [&] {
            const QList<printing::PendingCopy> copies =
                printing::pendingCopies(core::mainDb(), {cboSearch->currentText(), txtSearch->text()},
                                        {cboSearch1->currentText(), txtSearch1->text()});
            LV1->clear();
            QList<QTreeWidgetItem*> items;
            items.reserve(copies.size());
            for (const printing::PendingCopy& c : copies) {
                auto* item = new QTreeWidgetItem(QStringList{QString::number(c.bookId), c.accessionNo, c.title, c.author,
                                                             c.subject, c.name, c.cardNo, c.issueDate});
                item->setCheckState(0, Qt::Unchecked);
                item->setTextAlignment(1, Qt::AlignCenter);
                items << item;
            }
            LV1->addTopLevelItems(items);
        },
        ui::ErrorBox::Information);
}

void frmPendingBooks::cmdPrint_Click() {
    if (LV1->topLevelItemCount() == 0)
        return;
    ui::errorTrap(
        [&] {
            printing::writePendingBooks(LV1);
            printing::RunReportFile(QStringLiteral("Pending Books.rpt"));
        },
        ui::ErrorBox::TrailingBlank);
}

void frmPendingBooks::LV1_DblClick() {
    if (LV1->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = LV1->currentItem();
    if (!item)
        return;
    ui::errorTrap([&] {
        // The copy as it stands now: one received since the list was filled opens nothing.
        const qint64 issueId = core::mainDb()
                                   .scalar(QStringLiteral("SELECT IssueID FROM Book WHERE BookID = ?"),
                                           {item->text(0).toLongLong()})
                                   .toLongLong();
        if (issueId != 0)
            core::ModifyVoucher(issueId);
    });
}

void frmPendingBooks::cmdSMS_Click() {
    if (fraSMS->isHidden() && printing::pendingSmsPanel())
        printing::pendingSmsPanel()(fraSMS, LV1);
    fraSMS->show();
}

void frmPendingBooks::cmdClose_Click() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
