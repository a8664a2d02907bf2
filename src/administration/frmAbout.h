#pragma once

#include <QWidget>

class QPushButton;

namespace administration {

// The about box: a picture and a close button; a double-click closes it too.
class frmAbout : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    void cmdClose_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Form_Load();

    QPushButton* cmdClose;
    QPixmap background_;
};

}
