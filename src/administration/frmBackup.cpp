/*
 * Lets the user pick a school and a folder, then writes a coded backup of the school's database
 * there. The picked school comes back through receiveSchool once frmSelectCompany has been shown
 * with the Backup task set. cmdCreateBackup_Click snapshots the database, mends the copy's word
 * indexes, runs a quick check on it and hands it to clsHuffman::EncodeFile, whose Progress drives
 * the status label and bar. While the coder runs, running_ disables every button and blocks
 * closing.
 */
#include "administration/frmBackup.h"

#include "administration/SchoolFiles.h"
#include "administration/clsHuffman.h"
#include "administration/modBrowseForFolder.h"
#include "core/Globals.h"
#include "core/SchoolTasks.h"
#include "core/ScreenFrame.h"
#include "platform/system/AppError.h"
#include "platform/system/Stillness.h"
#include "platform/system/WorkingFiles.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace administration {

frmBackup::frmBackup(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 0, 0);
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));

    auto* school = new QGroupBox(this);
    txtCompanyID = ui::namedBox(QStringLiteral("txtCompanyID"), school);
    txtCompanyName = ui::namedBox(QStringLiteral("txtCompanyName"), school);
    txtCompany = ui::namedBox(QStringLiteral("txtCompany"), school);
    txtPath = ui::namedBox(QStringLiteral("txtPath"), this);
    // The boxes are filled only by the school picker and the folder browser; the user cannot type
    // into them.
    for (QLineEdit* box : {txtCompanyID, txtCompanyName, txtCompany, txtPath})
        box->setReadOnly(true);
    txtCompanyID->setMaximumWidth(80);
    cmdSelectCompany = ui::namedButton(QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), school);
    cmdBrowse = ui::namedButton(QStringLiteral("cmdBrowse"), QStringLiteral("..."), this);
    cmdBrowse->setFixedWidth(36);
    cmdCreateBackup = ui::namedButton(QStringLiteral("cmdCreateBackup"), QStringLiteral("Create Backup"), this);
    Command1 = ui::namedButton(QStringLiteral("Command1"), QStringLiteral("E&xit"), this);
    Label3 = ui::namedLabel(QStringLiteral("Label3"), QString(), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* grid = new QGridLayout(school);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1_0"), QStringLiteral("Select Company To Backup"), school), 0, 0, 1, 2);
    grid->addWidget(txtCompanyID, 0, 2);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1_2"), QStringLiteral("Company Name"), school), 1, 0);
    grid->addWidget(txtCompanyName, 1, 1, 1, 2);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1_3"), QStringLiteral("Current Path"), school), 2, 0);
    grid->addWidget(txtCompany, 2, 1, 1, 2);
    grid->addWidget(cmdSelectCompany, 3, 2);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(school);
    layout->addWidget(ui::namedLabel(QStringLiteral("Label1_1"), QStringLiteral("Select Path Where to Store Backup"), this));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtPath, 1);
    pathRow->addWidget(cmdBrowse);
    layout->addLayout(pathRow);
    layout->addWidget(ui::namedLabel(QStringLiteral("Label2"), QStringLiteral("Select Path and Click on Create Backup."), this));
    layout->addWidget(Label3);
    layout->addWidget(ProgressBar1);
    // The status line and the bar have their room from the start: appearing
    // later, they would squeeze the boxes above them.
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(ProgressBar1)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreateBackup);
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    auto* keys = new ui::KeyHelper(this);
    keys->setCancelButton(Command1);
    connect(cmdSelectCompany, &QPushButton::clicked, this, &frmBackup::cmdSelectCompany_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmBackup::cmdBrowse_Click);
    connect(cmdCreateBackup, &QPushButton::clicked, this, &frmBackup::cmdCreateBackup_Click);
    connect(Command1, &QPushButton::clicked, this, &frmBackup::Command1_Click);
    Form_Load();
}

void frmBackup::closeEvent(QCloseEvent* event) {
    // The coder lets the event loop run; the screen stays until it is done.
    if (running_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void frmBackup::Form_Load() {
    // Created once per screen and owned by it. Its Progress signal is the only thing that moves
    // the bar.
    Huffman = new clsHuffman(this);
    connect(Huffman, &clsHuffman::Progress, this, &frmBackup::Huffman_Progress);
    Label3->setVisible(false);
    ProgressBar1->setVisible(false);
}

void frmBackup::setRunning(bool running) {
    running_ = running;
    for (QPushButton* b : {cmdSelectCompany, cmdBrowse, cmdCreateBackup, Command1})
        b->setEnabled(!running);
}

void frmBackup::cmdSelectCompany_Click() {
    // The task is recorded before the picker opens, and the pick comes back through receiveSchool.
    core::setSchoolTask(core::SchoolTask::Backup);
    ui::errorTrap([] { ui::showScreen(QStringLiteral("frmSelectCompany")); });
}

void frmBackup::cmdBrowse_Click() {
    ui::errorTrap([this] { txtPath->setText(BrowseForFolder(this, QStringLiteral("Please select a folder"), 0, ui::FileUse::BackupFolder)); });
}

void frmBackup::cmdCreateBackup_Click() {
    if (running_)
        return;
    // Tells a refusal for missing input apart from a real attempt: the screen unloads only when
    // the attempt started and errorTrap saw no exception.
    bool started = false;
    const bool ok = ui::errorTrap([this, &started] {
        if (txtPath->text().isEmpty()) {
            ui::msgBox(QStringLiteral("Select Backup File Path and then Click Create Backup Button..."),
                       ui::OKOnly | ui::Information, QStringLiteral("Select Backup Path ..."));
            return;
        }
        // The school is this screen's own pick, whatever another screen picked since.
        if (txtCompany->text().isEmpty()) {
            ui::msgBox(QStringLiteral("Select Company to backup"), ui::OKOnly);
            return;
        }
        Label3->setVisible(true);
        const QString destination = backupFileName(txtPath->text(), txtCompanyID->text(), txtCompanyName->text());
        ProgressBar1->setVisible(true);
        started = true;

        const QString database = txtCompany->text() + QLatin1Char('/') + SchoolDatabaseName;
        setRunning(true);
        // The destructor turns the buttons back on however the lambda ends, whether by the early
        // return for a damaged database, by an exception or normally.
        struct Done {
            frmBackup* screen;
            ~Done() { screen->setRunning(false); }
        } done{this};
        if (QFileInfo(database).isFile()) {
            // The checks and the coding run on a snapshot copy; it is the copy's indexes that get
            // mended, not the live database's.
            const sys::WorkingFile snapshot(QStringLiteral("backup"));
            snapshotDatabase(database, snapshot.path());
            mendWordIndexesOfCopy(snapshot.path());
            // A damaged database would restore damaged: better no backup than one that looks good.
            if (!passesQuickCheck(snapshot.path())) {
                ui::msgBox(QStringLiteral("The school's database is damaged (SQLite's check finds faults in it), so no "
                                          "backup was written: it could not be restored. The earlier backups are kept "
                                          "as they were."),
                           ui::OKOnly | ui::Critical, QStringLiteral("Database damaged"));
                // Without this reset, the screen would unload after the damaged-database message.
                started = false;   // the screen stays, as after any other failure
                return;
            }
            Huffman->EncodeFile(snapshot.path(), destination);
        } else {
            // With no database file, EncodeFile's own existence check shows the error. `started`
            // stays true, so the screen still unloads afterwards.
            Huffman->EncodeFile(database, destination);   // reports the missing source itself
        }
    });
    if (!ok || !started)
        return;
    // The bar is reset to 0 before the screen unloads.
    ProgressBar1->setValue(0);
    core::unloadScreen(this);
}

// Each report sets the label back to "Compressing Database". At a bar value of 100 it changes to
// the saving text, since the coding is done and only the file write remains.
void frmBackup::Huffman_Progress(qint16& Procent) {
    Label3->setText(QStringLiteral("Compressing Database"));
    ProgressBar1->setValue(Procent);
    if (ProgressBar1->value() == 100)
        Label3->setText(QStringLiteral("Saving Compressed File ..."));
    sys::stillTurn();
}

void frmBackup::Command1_Click() { core::unloadScreen(this); }

// Fills the three school boxes from the pick; cmdCreateBackup_Click later reads the folder back
// from txtCompany.
void frmBackup::receiveSchool(const PickedSchool& school) { showPickedSchool(school, txtCompanyID, txtCompanyName, txtCompany); }

}
