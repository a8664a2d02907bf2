/*
 * Declares the backup screen as a widget that is also a SchoolReceiver, so a school picked
 * elsewhere reaches it through receiveSchool. The public click handlers are its actions, and two
 * fields outlive a single call: the clsHuffman pointer and the running_ flag.
 */
#pragma once

#include "administration/SchoolReceiver.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace administration {

class clsHuffman;

// Backs the picked school's database up into a container file in a chosen folder.
class frmBackup : public QWidget, public SchoolReceiver {
    Q_OBJECT
public:
    explicit frmBackup(QWidget* parent = nullptr);

    void receiveSchool(const PickedSchool& school) override;

    void cmdSelectCompany_Click();
    void cmdBrowse_Click();
    void cmdCreateBackup_Click();
    void Command1_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    // Takes the percentage by non-const reference, so the handler can change the value it is
    // handed.
    void Huffman_Progress(qint16& Procent);
    void setRunning(bool running);

    QLineEdit* txtCompanyID;
    QLineEdit* txtCompanyName;
    QLineEdit* txtCompany;
    QLineEdit* txtPath;
    QPushButton* cmdSelectCompany;
    QPushButton* cmdBrowse;
    QPushButton* cmdCreateBackup;
    QPushButton* Command1;
    QLabel* Label3;
    QProgressBar* ProgressBar1;
    clsHuffman* Huffman = nullptr;
    bool running_ = false;
};

}
