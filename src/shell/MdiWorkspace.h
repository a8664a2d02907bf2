#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace shell {

// The main window's client area: the workspace colour with the background
// picture centred behind the child windows.
class MdiWorkspace : public QMdiArea {
    Q_OBJECT
public:
    explicit MdiWorkspace(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}
