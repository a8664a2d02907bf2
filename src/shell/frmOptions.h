#pragma once

#include "shell/LibraryRecords.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {
class KeyHelper;
}

namespace shell {

// The library's settings: barcode prefix, second input language and its font,
// the ISBN caption and whether the issue slip is offered.
class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);
    ~frmOptions() override;

    void cmdUpdate_Click();
    void cmdClose_Click();

private:
    QWidget* buildTitleBand();
    QWidget* buildSettings();
    void Form_Load();
    void ShowOptions();
    void SaveOptions();

    QComboBox* cboAlternateLanguage;
    QLineEdit* txtFontName;
    QLineEdit* txtBarcodePrefix;
    QLineEdit* txtISBNLabel;
    QCheckBox* chkPrintSlip;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;
    ui::KeyHelper* keys_;
    StoredOptions options_;   // as read, then as the boxes stand at a save
};

}
