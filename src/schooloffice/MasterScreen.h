#pragma once

#include "platform/ui/ErrorTrap.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace ui {
class KeyHelper;
}

namespace schooloffice {

// The school office's master screens: an entry area that stays disabled while
// the user browses, a search box over the list, and four buttons whose captions
// and enabled states carry the mode (browsing, adding, editing).
class MasterScreen : public QWidget {
    Q_OBJECT
public:
    void cmdClose_Click();
    void cmdRefresh_Click();

protected:
    struct Layout {
        QString heading;
        QWidget* entry;             // the frames the user fills in
        QString searchLabel;
        QStringList listColumns;
        QString idName;             // the hidden number box
        QString idLabel;
    };
    MasterScreen(const QString& objectName, ui::ErrorBox errorBox, QWidget* parent);
    void buildScreen(const Layout& layout);

    // What each screen does its own way.
    virtual void setEntryEnabled(bool on) = 0;
    virtual void clearForm() = 0;
    virtual void fillList() = 0;

    void toBrowsing();
    void toAdding();
    void toEditing();
    bool isAdding() const;
    // The row a double-click opens: none while a new record waits to be saved
    // (the user is told) or when the list is empty.
    QTreeWidgetItem* rowToEdit();

    // Handler bodies run through the screen's own error box.
    template <typename F>
    bool trap(F&& body) {
        return ui::errorTrap(std::forward<F>(body), errorBox_);
    }
    // A notice or a Yes/No question under an empty title.
    static void notice(const QString& text, const QString& title = QStringLiteral(""));
    static bool ask(const QString& question, const QString& title = QStringLiteral(""));

    QLabel* Label17 = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QTreeWidget* LV1 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;
    QLineEdit* idBox = nullptr;
    QGroupBox* hiddenFrame = nullptr;
    ui::KeyHelper* keys_ = nullptr;

private:
    ui::ErrorBox errorBox_;
};

// A stored date as the lists show it; no date shows empty.
QString dateText(const class QDate& date);

}
