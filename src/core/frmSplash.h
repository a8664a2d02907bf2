#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace core {

// The picture shown while the program starts; one second later it opens the main window.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    void LoadSplashPicture();
    void Timer1_Timer();
    // Makes the main window ahead of the tick, hidden, for the tick only to show it.
    void prepareMainWindow();

    const QPixmap& picture() const { return picture_; }
    QTimer* timer() const { return Timer1; }
    // The picture the window carries when nothing else supplies one.
    static QPixmap builtInPicture();

private:
    void Form_Load();
    void setPicture(const QPixmap& picture);

    QLabel* face_;
    QTimer* Timer1;
    QPixmap picture_;
    QPointer<QWidget> prepared_;
};

}
