#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace ui {
class KeyHelper;
class SuggestionList;
}

namespace schooloffice {

// Moves ticked pupils of a class up to a new class and session: each gets a new
// Student row; the old rows stay as they were.
class frmSessionTransfer : public QWidget {
    Q_OBJECT
public:
    explicit frmSessionTransfer(QWidget* parent = nullptr);

    void cmdGo_Click();
    void chkSelectAll_Click();
    void txtTransfer_Click();
    void cmdClose_Click();

private:
    // One type-ahead box (1 to 4) with its number box and the name last picked into it.
    struct ChoiceBox {
        QLineEdit* name = nullptr;
        QLineEdit* number = nullptr;
        QString picked;
        bool sessions = false;
        int focusOnEnter = 0;   // the box Enter or Right in an empty box leads to
    };

    QWidget* buildCurrentFrame();
    QWidget* buildNewFrame();
    QWidget* buildRightColumn();
    QWidget* buildClassesFrame();
    QWidget* buildCategoryFrame();
    void setUpBoxes();
    void Form_Load();
    void ClearTransferForm();
    void ResetTextBoxColors();
    void refresh(int box);
    void ShowSuggestions(int box);
    void TypeAheadKeyDown(int keyCode);
    void boxChanged(int box);
    void pick();
    void FillClassStudents();
    qint64 numberIn(int box) const;

    std::array<ChoiceBox, 5> boxes_{};   // 1 to 4
    int SuggestionSource = 0;
    int KeyBox = 0;

    QGroupBox* fraFeesInformation = nullptr;
    QGroupBox* fraNewSession = nullptr;
    QGroupBox* fraClasses = nullptr;
    QGroupBox* fraCategory = nullptr;
    QLineEdit* txtSessionName = nullptr;
    QLineEdit* txtClassName = nullptr;
    QLineEdit* txtSessionName1 = nullptr;
    QLineEdit* txtClassName1 = nullptr;
    QLineEdit* txtSessionID = nullptr;
    QLineEdit* txtClassID = nullptr;
    QLineEdit* txtSessionID1 = nullptr;
    QLineEdit* txtClassID1 = nullptr;
    QPushButton* cmdGo = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* txtTransfer = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QTreeWidget* lvClass = nullptr;
    QTreeWidget* lvCategory = nullptr;
    QTreeView* lvwTemp = nullptr;
    QLabel* lblHeading = nullptr;
    ui::KeyHelper* keys_ = nullptr;
    ui::SuggestionList* suggest_ = nullptr;
};

}
