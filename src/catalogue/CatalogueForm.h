#pragma once

#include "catalogue/CatalogueRecords.h"

#include <QHash>
#include <QWidget>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class QTreeView;
class QGridLayout;
class QHBoxLayout;

namespace ui {
class KeyHelper;
class QueryListModel;
struct ListColumn;
}

namespace catalogue {

class TypeAhead;

enum class KeyFilter { None, Decimal, NumberList };

// One entry box of a catalogue screen: where it sits, what it stores and how it
// takes keys. Positions are in sixths of the frame's width.
struct FieldSpec {
    const char* box;
    const char* caption;
    const char* column;
    int maxLength;
    KeyFilter filter;
    bool selectOnFocus;
    int frame;  // 0 main, 1 purchase, 2 other details, 3 remarks
    int row;
    int col;
    int span;
    bool number = false;  // stored as the box's numeric value
};

// What the book and periodicals screens share: the buttons and their three
// states (kept in the add button's caption), the entry frames on the first tab,
// the search and list on the second, the hidden loan boxes, the key model and
// the box colours. Each screen adds its own records on top.
class CatalogueForm : public QWidget {
    Q_OBJECT
public:
    ~CatalogueForm() override;

protected:
    CatalogueForm(Kind kind, const QString& heading, const std::vector<FieldSpec>& fields,
                  const QStringList& frameTitles, const QStringList& searchItems);

    // The add button's caption is the screen's state.
    QString state() const;
    void setCaptions(const QString& add, const QString& close);
    void LockEntry();
    void UnlockEntry();
    void ResetTextBoxColors();
    void UpdateCopyPasteButtons();

    QLineEdit* box(const QString& name) const;
    // Numeric value of the hidden key box.
    qint64 keyValue() const;
    // Empties every text box but keeps the two search texts.
    void clearBoxes();
    // Fills the boxes of the given columns from a row (Null shows empty).
    void showColumns(const Record& row, const QStringList& columns);
    // The boxes of the given columns as values to store.
    Record readColumns(const QStringList& columns) const;
    // Runs the list search into the list; the first line becomes the current one.
    void showList(const ListSearch& search);
    // Captions, fields and widths (twips) of the list's columns; a width of 1 hides one.
    void setListColumns(const QList<ui::ListColumn>& columns);
    ListSearch listSearch() const;
    // Selects the whole text of the box that has the focus.
    void selectFocusedText();
    void closeScreen();

    // The add button: a new record, or Save/Update of the one on the screen.
    void cmdAdd_Click();
    virtual void addNew() = 0;
    virtual void saveOrUpdate() = 0;
    void cmdCopy_Click();
    // The record of this screen's kind on the clipboard; none after saying so.
    std::optional<Record> clipboardRecord(db::Database& db);
    // Opens a new record numbered `number` with the pasted columns of `source`.
    void showPasted(const Record& source, const QString& number, const QStringList& columns);
    // The hidden loan boxes of an entry nobody holds: "0" for the numbers, empty texts.
    void clearLoanBoxes();
    // The row the list's current line names, in the current session; none when
    // the list has no current line, error 3021 when the row is gone.
    std::optional<Record> currentListRow();
    // False, with the focus on the title, while the title box is empty.
    bool titleFilled();
    // Deletes the entry on the screen after its question; `noun` is "Book" or
    // "Magazine" and names it in the messages.
    void cmdDelete_Click(const QString& noun);
    // Whether the entry of `key` must stay, after saying why.
    virtual bool deleteRefused(qint64) { return false; }

    // Load, run by each screen at the end of its constructor: the list, the
    // entry locked, then the handed-over record shown or the screen idle.
    void Form_Load();
    // Settings a screen applies at load, after the list is filled.
    virtual void applySettings() {}
    // The screen's show and clear procedures.
    virtual void showRow(const Record& row) = 0;
    virtual void clearForm() = 0;
    // Back to idle: boxes cleared, "&Add" and "&Close", entry locked, Delete enabled.
    void returnToIdle();
    // The first steps of Add: a cleared, unlocked entry of an available item in
    // the "&Save" state, with the focus on the accession box.
    void beginNewEntry();
    // After a stored Save or Update of a "Book" or "Magazine": the list, the
    // message, idle, and Copy and Paste while no hand-off is in force.
    void finishSave(bool saving, const QString& noun);

    // The screen's list search and opening of a listed row.
    virtual void fillList() = 0;
    virtual void LV1_DblClick() = 0;
    // Maps a search item to its column.
    virtual QString searchColumn(const QString& item) const { return item; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    Kind kind_;
    ui::KeyHelper* keys_ = nullptr;
    TypeAhead* typeAhead_ = nullptr;
    QLabel* lblHeading = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdPaste = nullptr;
    QTabWidget* SSTab1 = nullptr;
    std::vector<QGroupBox*> frames_;
    std::vector<QGridLayout*> frameGrids_;
    QGroupBox* Frame1 = nullptr;
    QComboBox* cboSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QComboBox* cboSearch1 = nullptr;
    QLineEdit* txtSearch1 = nullptr;
    QPushButton* cmdSearch = nullptr;
    QTreeView* LV1 = nullptr;
    ui::QueryListModel* listModel_ = nullptr;
    QTreeView* lvwTemp = nullptr;
    QWidget* buttonFrame_ = nullptr;
    QHBoxLayout* headingRow_ = nullptr;

    // The screen's caption is empty, so notices titled with it show no title.
    static QString captionTitle() { return QString(""); }

private:
    void buildButtons();
    void buildEntryTab(QWidget* page, const std::vector<FieldSpec>& fields, const QStringList& frameTitles);
    void buildListTab(QWidget* page, const QStringList& searchItems);
    void buildHiddenFrame();
    struct FieldLook;
    void addField(const FieldSpec& field, const FieldLook& look);
    void connectListKeys();
    void txtSearch_GotFocus();
    void txtAccessionNo_LostFocus();

    QHash<QString, QLineEdit*> boxes_;         // by box name
    QHash<QString, QLineEdit*> columnBoxes_;   // by column, lower case
    QHash<QString, bool> numberColumns_;
    bool closing_ = false;
};

}
