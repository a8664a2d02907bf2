#pragma once

#include "administration/SchoolReceiver.h"
#include "core/SchoolTasks.h"

#include <QWidget>

class QLabel;
class QTreeWidget;

namespace ui {
class KeyHelper;
}

namespace administration {

// The registry names of the screens the picker hands a school to, by CompanyTask.
QString pickTargetScreen(core::SchoolTask task);

// Lists the schools of the company list and hands the picked one to the screen
// that asked (CompanyTask).
class frmSelectCompany : public QWidget {
    Q_OBJECT
public:
    explicit frmSelectCompany(QWidget* parent = nullptr);

    void LV1_DblClick();

private:
    void Form_Load();
    void LV1_KeyDown(int& keyCode, int shift);

    QLabel* Label17;
    QTreeWidget* LV1;
    ui::KeyHelper* keys_;
};

}
