/*
 * Declares the home screen widget: its launcher and look-up click handlers, the LV1 key hook
 * through eventFilter, and pointers to the child widgets that the constructor's builders create
 * and that the handlers later read.
 */
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace ui {
class KeyHelper;
class QueryListModel;
}

namespace shell {

// Declared here without its values; the values are needed only where search is called.
enum class LookupBy;

// What the librarian sees all day: launchers for the daily work, the branding
// and a quick look-up of copies with their circulation state.
class frmHome : public QWidget {
    Q_OBJECT
public:
    explicit frmHome(QWidget* parent = nullptr);

    // Public, so it can run again after construction. It overwrites only the labels for which the
    // stored row supplies text.
    void LoadBranding();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    void Command12_Click();

    void cmdOK_Click();
    void cmdOK1_Click();
    void cmdOK2_Click();
    void cmdOK3_Click();

    void LV1_Click();
    void LV1_DblClick();
    // Clears LV2 and lists the circulation status of the given book id there.
    void ShowBookStatus(qint64 bookId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* launcher(const QString& name, const QString& caption, int icon, void (frmHome::*handler)());
    QWidget* buildTopBranding();
    QWidget* buildBottomBranding();
    QWidget* buildLookup();
    QWidget* lookupTab(const QString& label, QLineEdit*& box, const QString& boxName, QPushButton*& button,
                       const QString& buttonName);
    void Form_Load();
    void search(LookupBy by, const QLineEdit* box);
    qint64 selectedBookId() const;

    QLabel* lblProductName;
    QLabel* lblComments;
    QLabel* lblCompany1;
    QLabel* lblCompany2;
    QLabel* lblSlogan;
    QLabel* Label5;
    QTabWidget* SSTab1;
    QLineEdit* txtAccessionNo;
    QLineEdit* txtTitle;
    QLineEdit* txtAuthor;
    QLineEdit* txtBarcode;
    QPushButton* cmdOK;
    QPushButton* cmdOK1;
    QPushButton* cmdOK2;
    QPushButton* cmdOK3;
    // Shows hits_; its current row names the selected copy.
    QTreeView* LV1;
    ui::QueryListModel* hits_;
    // Holds the Status and Remarks lines for the copy selected in LV1.
    QTreeWidget* LV2;
    ui::KeyHelper* keys_;
};

}
