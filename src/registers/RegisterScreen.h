#pragma once

#include "registers/RegisterQuery.h"
#include "registers/ListView.h"

#include <optional>

#include <QDate>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace ui {
class KeyHelper;
class ScreenActivation;
}

namespace registers {

// The list screen both registers are built on: heading, date range, two prefix
// filters, OK / Print / Close, the SMS button and a checkable list. The list is
// rebuilt on every activation of the window, on OK and on each filter keystroke.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    ~RegisterScreen() override;

    Q_INVOKABLE void cmdOK_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void LV1_DblClick();
    void Form_Activate();
    // Shows the SMS frame, which the SMS panel fills and places; the load
    // lists its templates.
    void cmdSMS_Click();
    void LoadSmsTemplates();

    ui::QueryListModel* rows() const { return model_; }
    QGroupBox* smsPanel() const { return fraSMS; }
    QPushButton* smsButton() const { return cmdSMS; }
    QTreeView* listView() const { return LV1; }

protected:
    RegisterScreen(const QString& name, const QString& heading, VoucherKind kind, QWidget* parent);
    // The columns both registers list, then the register's own.
    static QList<ui::ListColumn> voucherColumns(std::initializer_list<ui::ListColumn> own);
    // Call at the end of the subclass's constructor.
    void build(const QList<ui::ListColumn>& columns);

    // Subclass parts: the request's extra choices, the printed heading's words,
    // the report number, and whether Space opens a voucher.
    virtual void addOptions(QHBoxLayout* row) { (void)row; }
    virtual void completeRequest(RegisterRequest& request) const { (void)request; }
    virtual QString printTitle() const = 0;
    virtual int reportNumber() const = 0;
    virtual bool spaceOpens() const = 0;

    void OpenRegisterQuery();
    void FillRegisterGrid();
    void LV1_KeyDown(int keyCode);

    QSize sizeHint() const override;

    QLabel* Label11 = nullptr;
    QDateEdit* dtpFromDate = nullptr;
    QDateEdit* dtpToDate = nullptr;
    QComboBox* cboSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QComboBox* cboSearch1 = nullptr;
    QLineEdit* txtSearch1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdSMS = nullptr;
    QGroupBox* fraSMS = nullptr;
    QTreeView* LV1 = nullptr;

private:
    void Form_Load();

    VoucherKind kind_;
    ui::QueryListModel* model_ = nullptr;
    ui::KeyHelper* keys_ = nullptr;
    ui::ScreenActivation* activation_ = nullptr;
    // The statement the next fill lists, and the range the listed rows were
    // asked for: the print heads its report with that range, whatever the
    // pickers show by then.
    std::optional<ui::ListStatement> statement_;
    // The vouchers a word anywhere in a box is looked for in, while the file stays as it was.
    QDate queriedFrom_, queriedTo_, listedFrom_, listedTo_;
    bool currentRowPending_ = false;
};

}
