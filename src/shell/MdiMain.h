#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QCloseEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace shell {

class MdiWorkspace;
class OwnerDrawnMenu;

// The main window: its one menu reaches every function and every screen opens
// as a child window in its client area.
class MdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiMain(QWidget* parent = nullptr);
    ~MdiMain() override;

    // The one main window of the run, or nullptr.
    static MdiMain* instance();

    QMdiArea* area() const;
    const QPixmap& picture() const;
    QAction* item(const QString& name) const;
    // The menu items, top to bottom, as their object names.
    static QStringList itemNames();

    void LoadMainPicture();
    void DisableCloseButton();

    void mnuOpen_Click();
    void mnuCompanyInfo_Click();
    void mnuUser_Click();
    void mnuShowHomeScreen_Click();
    void mnuBook_Click();
    void mnuLibraryCard_Click();
    void mnuGroup_Click();
    void mnuBookIssue_Click();
    void mnuBookReceipt_Click();
    void mnuBooksList_Click();
    void mnuBooksIssueRegister_Click();
    void mnuBooksReceiptRegister_Click();
    void mnuLedger_Click();
    void mnuSMSTemplates_Click();
    void mnuPeriodicalsEntry_Click();
    void mnuRemoveNull_Click();
    void mnuOptions_Click();
    void mnuCalculator_Click();
    void mnuCalendar_Click();
    void mnuConversion_Click();
    void mnuExit_Click();

    // Commands no menu item, button or key runs (MdiMainHidden.cpp).
    void OpenNewSchoolScreen();
    void OpenDataPathScreen();
    void OpenDeleteSchoolScreen();
    void OpenBackupScreen();
    void OpenRestoreScreen();
    void OpenNumberingScreen();
    void OpenAboutBox();
    void OpenUserLogScreen();
    void OpenSessionScreen();
    void OpenPositionScreen();
    void OpenSessionTransferScreen();
    void OpenStudentScreen();
    void OpenClassScreen();
    void OpenFeesHeadScreen();
    void OpenFeesPlanScreen();
    void OpenRouteScreen();
    void OpenRoutePlanScreen();
    void OpenFeesConcessionScreen();
    void OpenFeesTransactionScreen();
    void OpenFeesRegisterScreen();
    void OpenFeesSummaryScreen();
    void OpenFeesMonthlySummaryScreen();
    void CloseSchool();
    // Runs the command of a toolbar button by its description (exact text).
    void ToolbarButtonClick(const QString& description);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MDIForm_Load();
    void buildMenu();
    void buildStatusBar();
    void refreshStatusBar();
    void listChildWindows();

    MdiWorkspace* workspace_;
    OwnerDrawnMenu* mnuCompany_ = nullptr;
    QAction* windowSeparator_ = nullptr;
    QList<QAction*> windowList_;
    QList<QPointer<QMdiSubWindow>> windowTargets_;
    QLabel* timePanel_ = nullptr;
    QLabel* datePanel_ = nullptr;
    bool closeDisabled_ = false;
    bool exiting_ = false;
};

// The two menu states: closed before login (only Open and Exit usable) and
// open after it (everything but Open). They act on the main window and throw
// when there is none.
void SetMenusClosed();
void SetMenusOpen();

}
