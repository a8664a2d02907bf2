#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ui {
class KeyHelper;
}

namespace core {

// The gate of the program: checks a user against Users, writes the Login row,
// opens the main window's menus and shows the home screen. Nobody logging in
// within about a minute ends the program.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // The timers' ticks; tests call them instead of waiting.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void buildControls();
    QWidget* buildHeading();
    QWidget* buildEntryFrame();
    QWidget* buildStampColumn();
    QWidget* buildCountdownFrame();

    void Form_Load();
    void Form_KeyDown(int& keyCode, int shift);
    void cboCompany_Click();
    void cboCompany_Change();
    void showClock();
    void unload();

    QLineEdit* txtLogInNumber;
    QComboBox* cboCompany;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QLineEdit* txtDate;
    QLineEdit* txtTime;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QGroupBox* Frame2;
    QProgressBar* pb;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    ui::KeyHelper* keys_;

    int SecondsLeft = 59;
};

}
