#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class KeyHelper;
}

namespace sms {

// The SMS templates of the seven message types, their editor, and the pane
// with the three parts of the gateway address. A new window each time.
class frmSMSTemplate : public QWidget {
    Q_OBJECT
public:
    explicit frmSMSTemplate(QWidget* parent = nullptr);

    void LV1_DblClick();
    void LV1_ItemCheck(QTreeWidgetItem* item);
    void LV2_DblClick();
    void txtMessage_Change();
    void cmdOK_Click();
    void cmdSaveNew_Click();
    void cmdDelete_Click();
    void lblClose_Click();
    void cmdClose_Click();
    void cmdSMSAPI_Click();
    void cmdOK1_Click();
    void lblClose1_Click();
    void lblhelp_Click();
    void lblClose2_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBand();
    QWidget* buildListPane();
    void buildEditor();
    void buildGatewayPane();
    void buildHelpPane();
    void connectHandlers();
    void placePanes();

    void Form_Load();
    void FillTemplateList();
    void AddTemplateRows(const QString& type, const QString& nullText);
    void FillDynamicFields();
    void ClearTextBoxes();
    void LoadSmsApi();
    // False when a part was refused (the pane stays open to mend it).
    bool SaveSmsApi();
    // Runs a body; an error shows its description alone (information icon,
    // the window's empty caption as title). False when it failed.
    template <typename F>
    bool trapped(F&& body);
    QString boxTitle() const;

    QLabel* lblHeader;
    QPushButton *cmdSMSLog, *cmdSMSAPI, *cmdClose;
    QGroupBox* fraDefaultSetting;
    QTreeWidget* LV1;

    QGroupBox* fraMessage;
    QLabel *lblMessageType, *lblLength, *lblSMS, *lblClose;
    QTextEdit* txtMessage;
    QTreeWidget* LV2;
    QCheckBox* chkSetDefault;
    QPushButton *cmdSaveNew, *cmdOK, *cmdDelete;
    QLineEdit *txtMessageID, *txtMessageType;

    QGroupBox* fraSMSAPI;
    QTextEdit* txtPart1;
    QLineEdit *txtPart2, *txtPart3;
    QPushButton* cmdOK1;
    QLabel *lblClose1, *lblhelp;

    QGroupBox* fraHelp;
    QLabel* lblClose2;

    ui::KeyHelper* keys_ = nullptr;
};

}
