/*
 * Declares the restore screen, a QWidget that also accepts a school from the picker through
 * SchoolReceiver. It holds the widgets, the dirPath_ that the folder and file lists follow, and
 * the running_ flag that locks the screen during a restore.
 */
#pragma once

#include "administration/SchoolReceiver.h"

#include <QWidget>

// Forward declarations are enough, because the class holds only pointers to these types.
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace administration {

class clsHuffman;
class SchoolRestore;

// Installs a container file the user picks as the picked school's database.
class frmRestore : public QWidget, public SchoolReceiver {
    Q_OBJECT
public:
    explicit frmRestore(QWidget* parent = nullptr);

    void receiveSchool(const PickedSchool& school) override;

    void cmdSelectCompany_Click();
    void cmdRestore_Click();
    void cmdExit_Click();
    // The folder list's path; the file list follows it.
    void setDirPath(const QString& path);
    // Returns the folder the lists currently show, after cleanPath.
    QString dirPath() const { return dirPath_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void Huffman_Progress(qint16& Procent);
    void Restore_Phase(const QString& name);
    void Restore_Share(const QString& name, qint64 done, qint64 total);
    static bool askForeignBackup(const QString& backup);
    void setRunning(bool running);
    void fillDrives();
    void fillFolders();
    void driveBackHome();

    QLineEdit* txtCompanyID;
    QLineEdit* txtCompanyName;
    QLineEdit* txtCompany;
    QPushButton* cmdSelectCompany;
    QComboBox* Drive1;
    QListWidget* Dir1;
    QListWidget* File1;
    QLabel* chosenFile_;   // Label1 (1)
    QPushButton* cmdRestore;
    QPushButton* cmdExit;
    QLabel* Label3;
    QProgressBar* ProgressBar1;
    // Both are created in Form_Load and stay null until then.
    clsHuffman* Huffman = nullptr;
    SchoolRestore* Restore = nullptr;
    // Normally set through setDirPath; driveBackHome sets it straight to the home folder.
    QString dirPath_;
    // Set and cleared only by setRunning; closeEvent and cmdRestore_Click consult it.
    bool running_ = false;
};

}
