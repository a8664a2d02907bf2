/*
 * Restores a school's data from a backup file the user picks on this screen. The school comes from
 * the school picker through receiveSchool, and the backup comes from the drive combo, the folder
 * list and the file list. Form_Load wires a clsHuffman and a SchoolRestore to the progress slots.
 * A drive or folder change goes through setDirPath and Dir1_Change to fillFolders, and a file
 * click writes the full path into chosenFile_. cmdRestore_Click checks both picks and requires a
 * sole desk. It then runs SchoolRestore::restore while running_ locks the controls and refuses
 * closing.
 */
#include "administration/frmRestore.h"

#include "administration/SchoolFiles.h"
#include "administration/SchoolRestore.h"
#include "administration/clsHuffman.h"
#include "core/Globals.h"
#include "core/SchoolTasks.h"
#include "core/ScreenFrame.h"
#include "platform/system/DeskLock.h"
#include "platform/system/Stillness.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/KeyHelper.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ScreenRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace administration {
namespace {

// Adds the separator only when the folder lacks one, so the root gives "/" + "x" = "/x" and
// "/home/a" gives "/home/a/x".
QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A folder passes only if it exists, its listing can be read and it can be entered, which on a
// directory is the executable flag.
bool readable(const QString& folder) {
    const QDir dir(folder);
    return dir.exists() && dir.isReadable() && QFileInfo(folder).isExecutable();
}

}

frmRestore::frmRestore(QWidget* parent) : QWidget(parent) {
    core::frameWhenFirstShown(this, core::FrameStyle::CloseBoxOnly, 0, 0);
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restore"));

    auto* school = new QGroupBox(this);
    txtCompanyID = ui::namedBox(QStringLiteral("txtCompanyID"), school);
    txtCompanyName = ui::namedBox(QStringLiteral("txtCompanyName"), school);
    txtCompany = ui::namedBox(QStringLiteral("txtCompany"), school);
    // These boxes are filled only through receiveSchool, and cmdRestore_Click takes the school
    // folder from txtCompany.
    for (QLineEdit* box : {txtCompanyID, txtCompanyName, txtCompany})
        box->setReadOnly(true);
    txtCompanyID->setMaximumWidth(80);
    cmdSelectCompany = ui::namedButton(QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), school);
    auto* grid = new QGridLayout(school);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1_5"), QStringLiteral("Select Company To Restore"), school), 0, 0, 1, 2);
    grid->addWidget(txtCompanyID, 0, 2);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1_4"), QStringLiteral("Company Name"), school), 1, 0);
    grid->addWidget(txtCompanyName, 1, 1, 1, 2);
    grid->addWidget(ui::namedLabel(QStringLiteral("Label1_3"), QStringLiteral("Current Path"), school), 2, 0);
    grid->addWidget(txtCompany, 2, 1, 1, 2);
    grid->addWidget(cmdSelectCompany, 3, 2);
    grid->setColumnStretch(1, 1);

    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    // chosenFile_ is the only record of the picked backup: cmdRestore_Click reads its text, and an
    // empty text means no file is chosen.
    chosenFile_ = ui::namedLabel(QStringLiteral("Label1_1"), QString(), this);
    chosenFile_->setFrameShape(QFrame::StyledPanel);
    chosenFile_->setMinimumHeight(22);
    cmdRestore = ui::namedButton(QStringLiteral("cmdRestore"), QStringLiteral("Restore It"), this);
    cmdExit = ui::namedButton(QStringLiteral("cmdExit"), QStringLiteral("E&xit"), this);
    Label3 = ui::namedLabel(QStringLiteral("Label3"), QString(), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The 0–100 range fits Huffman_Progress percentages; Restore_Phase and Restore_Share switch it
    // to 0–0 or 0–1000.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* browse = new QGridLayout;
    browse->addWidget(Drive1, 0, 0);
    browse->addWidget(Dir1, 1, 0);
    browse->addWidget(File1, 0, 1, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(school);
    layout->addLayout(browse);
    layout->addWidget(ui::namedLabel(QStringLiteral("Label1_0"), QStringLiteral("Selected Back Up File Path"), this));
    layout->addWidget(chosenFile_);
    layout->addWidget(
        ui::namedLabel(QStringLiteral("Label1_2"), QStringLiteral("Select Backed Up File and Click on  Restore Button"), this));
    layout->addWidget(Label3);
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    setMinimumSize(560, 520);

    auto* keys = new ui::KeyHelper(this);
    keys->setCancelButton(cmdExit);
    connect(cmdSelectCompany, &QPushButton::clicked, this, &frmRestore::cmdSelectCompany_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmRestore::cmdRestore_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmRestore::cmdExit_Click);
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    // The item's Qt::UserRole data holds the full folder path, because the shown text carries
    // indentation and an arrow.
    connect(Dir1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setDirPath(item->data(Qt::UserRole).toString()); });
    connect(File1, &QListWidget::itemClicked, this, [this] { File1_Click(); });
    // Besides clicks, moving through the list with the arrow keys also updates the chosen path.
    connect(File1, &QListWidget::currentRowChanged, this, [this] { File1_Click(); });
    // Runs last because it hides Label3 and ProgressBar1 and fills the lists, so every widget must
    // already exist.
    Form_Load();
}

// While running_ is set the window cannot be closed, so the window and the Restore object it
// parents stay in place until setRunning(false).
void frmRestore::closeEvent(QCloseEvent* event) {
    if (running_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void frmRestore::Form_Load() {
    // The clsHuffman must exist first, because SchoolRestore takes it by reference; both are
    // children of this window.
    Huffman = new clsHuffman(this);
    connect(Huffman, &clsHuffman::Progress, this, &frmRestore::Huffman_Progress);
    Restore = new SchoolRestore(*Huffman, this);
    connect(Restore, &SchoolRestore::Phase, this, &frmRestore::Restore_Phase);
    connect(Restore, &SchoolRestore::Share, this, &frmRestore::Restore_Share);
    // The progress widgets stay hidden until cmdRestore_Click shows them for the first restore.
    Label3->setVisible(false);
    ProgressBar1->setVisible(false);
    // fillDrives selects the home entry with signals blocked, so Drive1_Change does not run;
    // setDirPath then fills the lists for the home folder.
    fillDrives();
    setDirPath(QDir::homePath());
}

// The places a backup can be kept: the root, the home folder and every mounted volume.
void frmRestore::fillDrives() {
    // Blocked so that filling the combo and selecting an entry do not run Drive1_Change.
    const QSignalBlocker quiet(Drive1);
    QStringList roots{QStringLiteral("/"), QDir::homePath()};
    // A volume whose root is already listed, such as "/" itself, is not added twice.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    Drive1->addItems(roots);
    // Index 1 is the home folder, which is always the second entry because the list starts with
    // "/" and home.
    Drive1->setCurrentIndex(1);
}

// Brings the combo back to the home entry without running Drive1_Change. It sets dirPath_ directly
// rather than through setDirPath, so no readability check or message repeats.
void frmRestore::driveBackHome() {
    {
        const QSignalBlocker quiet(Drive1);
        Drive1->setCurrentIndex(Drive1->findText(QDir::homePath()));
    }
    dirPath_ = QDir::homePath();
    fillFolders();
}

void frmRestore::Drive1_Change() {
    // A file chosen under the previous drive no longer matches the lists, so the choice is
    // dropped.
    chosenFile_->clear();
    const QString root = Drive1->currentText();
    if (!readable(root)) {
        ui::msgBox(QStringLiteral("Drive Can not be Accessed ..."), ui::OKOnly | ui::Information,
                   QStringLiteral("Drive not Accessed ..."));
        driveBackHome();
        return;
    }
    setDirPath(root);
}

void frmRestore::setDirPath(const QString& path) {
    // cleanPath removes "..", doubled and trailing separators, for example "/home/a/../b/" becomes
    // "/home/b".
    dirPath_ = QDir::cleanPath(path);
    Dir1_Change();
}

void frmRestore::Dir1_Change() {
    chosenFile_->clear();
    // On failure the lists go back to the home folder, which also moves the combo to home.
    if (!readable(dirPath_)) {
        ui::msgBox(QStringLiteral("Folder Can not be Accessed ..."), ui::OKOnly | ui::Information,
                   QStringLiteral("Drive not Accessed ..."));
        driveBackHome();
        return;
    }
    fillFolders();
}

// The folder list shows the way down to the open folder, then its sub-folders;
// the file list every file of the open folder.
void frmRestore::fillFolders() {
    // Both lists are blocked so that clearing and refilling them does not run File1_Click on stale
    // or new rows.
    const QSignalBlocker quietDirs(Dir1);
    const QSignalBlocker quietFiles(File1);
    Dir1->clear();
    File1->clear();
    QStringList chain;
    // Walks up from the open folder and prepends each level, so "/home/a" gives the chain "/",
    // "/home", "/home/a". The walk stops at the root or when cdUp fails.
    for (QDir d(dirPath_);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& folder : chain) {
        // The root has an empty dirName, so it is shown by its full path.
        const QString name = QDir(folder).isRoot() ? folder : QDir(folder).dirName();
        // Each level is indented by two spaces more than the one above it.
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("▾ ") + name, Dir1);
        item->setData(Qt::UserRole, folder);
        ++depth;
    }
    // The last chain entry is the open folder itself.
    Dir1->setCurrentRow(Dir1->count() - 1);
    const QDir open(dirPath_);
    // Sub-folders are listed one level deeper than the open folder and sorted without regard to
    // case; each one keeps its full path for the itemActivated handler.
    for (const QString& sub : open.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("▸ ") + sub, Dir1);
        item->setData(Qt::UserRole, joinPath(dirPath_, sub));
    }
    // Hidden and system files are listed too, with no filter on the name, so any file can be
    // picked as the backup.
    File1->addItems(open.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase));
}

void frmRestore::File1_Click() {
    if (QListWidgetItem* item = File1->currentItem())
        chosenFile_->setText(joinPath(dirPath_, item->text()));
}

void frmRestore::cmdSelectCompany_Click() {
    // The picker chooses which screen receives the school from this task, so it must be set before
    // the picker opens.
    core::setSchoolTask(core::SchoolTask::Restore);
    ui::errorTrap([] { ui::showScreen(QStringLiteral("frmSelectCompany")); });
}

void frmRestore::setRunning(bool running) {
    running_ = running;
    // Every control that could change a pick, start another restore or close the screen is
    // disabled together.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSelectCompany, cmdRestore, cmdExit, Drive1, Dir1, File1})
        w->setEnabled(!running);
}

void frmRestore::cmdRestore_Click() {
    // Returns at once if a restore is already under way.
    if (running_)
        return;
    if (txtCompany->text().isEmpty()) {
        ui::msgBox(QStringLiteral("Select Company to restore"), ui::OKOnly);
        return;
    }
    if (chosenFile_->text().isEmpty()) {
        ui::msgBox(QStringLiteral("Select Backup File Path and then Click Restore Button..."),
                   ui::OKOnly | ui::Information, QStringLiteral("Select Path ..."));
        return;
    }
    // The school is this screen's own pick, whatever another screen picked since.
    const QString folder = txtCompany->text();
    // The controls are locked before the desk check, so nothing can be started while it runs.
    setRunning(true);
    // Another desk with the program open would go on writing to the file it
    // opened, which the restore takes away from under it.
    const sys::SoleDesk sole;
    // If another desk is open, the controls are unlocked again and nothing else runs; the progress
    // widgets stay as they were.
    if (!sole.alone()) {
        setRunning(false);
        ui::msgBox(QStringLiteral("Another desk has the program open on these data. The other desks must close the "
                                  "program first; then restore again. Nothing was changed."),
                   ui::OKOnly | ui::Exclamation, QStringLiteral("Restore"));
        return;
    }
    ProgressBar1->setVisible(true);
    Label3->setVisible(true);
    const QString backup = chosenFile_->text();
    bool installed = false;
    // restored is true when the block finished without a trapped error, and installed is what
    // restore reported. Only both together close the screen.
    const bool restored = ui::errorTrap([&] {
        // The release object lives only for the restore call, and its scope ends before the
        // controls are unlocked.
        const SchoolDatabaseRelease release(folder);
        installed = Restore->restore(backup, folder, [&backup] { return askForeignBackup(backup); });
    });
    // The controls are unlocked on every path after the restore, whether it succeeded, failed or
    // was declined.
    setRunning(false);
    // A phase may have left the bar busy (0–0) or on the 0–1000 scale, so it is reset for the next
    // run.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // Otherwise the screen stays open with both picks intact, so the restore can be tried again.
    if (restored && installed)
        core::unloadScreen(this);
}

// Each installation of the program keeps its own database password, so a
// school that reinstalled the program restores its backups through this question.
bool frmRestore::askForeignBackup(const QString& backup) {
    // DefaultButton2 makes No the default answer, and only Yes returns true.
    return ui::msgBox(QStringLiteral("The backup %1 was made by another installation of the program (on another "
                                     "computer, or on this one before the program was installed again). It holds a "
                                     "sound school database of this program.\r\n\r\nRestore it? The school's "
                                     "present data will be replaced by the backup's.")
                          .arg(QDir::toNativeSeparators(backup)),
                      ui::YesNo | ui::Question | ui::DefaultButton2, QStringLiteral("Restore")) == ui::Yes;
}

// While a restore runs the window repaints and its bar moves, but takes no
// keys or clicks: nothing may start on the school's data meanwhile.
void frmRestore::Huffman_Progress(qint16& Procent) {
    Label3->setText(QStringLiteral("Compressing Database"));
    // Procent runs from 0 to 100; the label changes once the bar reaches 100.
    ProgressBar1->setValue(Procent);
    if (ProgressBar1->value() == 100)
        Label3->setText(QStringLiteral("Saving Compressed File ..."));
    // Multiplying by 10 puts the percent on the same per-mille scale as Restore_Share, for example
    // 45 becomes 450.
    sys::noteSoleWork(QStringLiteral("Decoding the backup"), int(Procent) * 10);
    sys::stillTurn();
}

// A phase whose share of the work is unknown: its name and a busy bar. A
// desk that starts meanwhile reads the same, and waits while it moves.
void frmRestore::Restore_Phase(const QString& name) {
    Label3->setText(name);
    // A 0–0 range makes QProgressBar show a busy indicator instead of a value.
    ProgressBar1->setRange(0, 0);
    sys::noteSoleWork(name);
    sys::stillTurn();
}

// A phase whose share is counted: its name with the rows done, and the bar.
void frmRestore::Restore_Share(const QString& name, qint64 done, qint64 total) {
    // The English locale groups digits, so 12345 shows as "12,345".
    const QLocale numbers(QLocale::English);
    Label3->setText(QStringLiteral("%1: %2 of %3").arg(name, numbers.toString(done), numbers.toString(total)));
    // For example, done 250 of total 1000 gives 250. A done value above total is capped at 1000,
    // and a total of 0 counts as finished (1000) without dividing.
    const int permille = total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 1000;
    // The range is set on every call, because a phase before this one may have left it at 0–0.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(permille);
    sys::noteSoleWork(name, permille);
    sys::stillTurn();
}

void frmRestore::cmdExit_Click() { core::unloadScreen(this); }

// Called by the picker; txtCompany receives the folder that cmdRestore_Click restores into.
void frmRestore::receiveSchool(const PickedSchool& school) { showPickedSchool(school, txtCompanyID, txtCompanyName, txtCompany); }

}
