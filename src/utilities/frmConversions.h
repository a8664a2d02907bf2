#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace ui {
class KeyHelper;
}

namespace utilities {

// Converts a number between the units of one quantity; the values live in
// ConversionStore, so they outlast the window.
class frmConversions : public QWidget {
    Q_OBJECT
public:
    explicit frmConversions(QWidget* parent = nullptr);

    // The conversion routine of one unit box (ConvertCenti for "Centi" ...).
    void Convert(int unit);
    void ShowAllConversions();
    void Command2_Click();
    void Command1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTab(int family);
    void setStatus(const QString& text);
    void watchMouse(QWidget* widget, const QString& status);

    QLabel* Label18;
    QTabWidget* SSTab1;
    QPushButton* Command2;
    QPushButton* Command1;
    QStatusBar* StatusBar;
    QList<QLineEdit*> boxes_;   // in unit order
    QHash<QObject*, QString> statusOf_;
    ui::KeyHelper* keys_;
};

}
