#pragma once

#include "grid/RecordGridEvents.h"
#include "platform/system/InputThrough.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPalette;
class QProgressDialog;
class QPushButton;
class QTextEdit;
class QWidget;

namespace grid {
class RecordGrid;
}

namespace sms {

struct Gateway;

// The four list screens that carry a send panel.
enum class PanelHost { LibraryCard, IssueRegister, ReceiptRegister, PendingBooks };

// One ticked row of the host's list: its key (CardID, VoucherID or BookID)
// and, on the card screen, the numbers the list showed.
struct Recipient {
    qint64 key = 0;
    QString contact1, contact2;
};

// The host screen's controls the panel works with.
struct PanelControls {
    QGroupBox* frame = nullptr;      // "fraSMS", which the panel builds into
    QPushButton* button = nullptr;   // "cmdSMS", which shows the panel
    QWidget* list = nullptr;         // the list whose ticked rows receive the messages
};

// The send panel laid over a list screen: a message typed or picked from the
// templates of the screen's type, sent once per ticked row, personalised when
// the text holds both braces. It lives as a child of its screen and builds its
// controls into the screen's "fraSMS" frame.
class SmsPanel : public QObject, public grid::RecordGridEvents {
    Q_OBJECT
public:
    // The panel of `screen`, built on first use.
    static SmsPanel* attach(QWidget& screen, PanelHost host, const PanelControls& controls);
    static SmsPanel* of(const QWidget& screen);

    void cmdSMS_Click();
    void lblClose1_Click();
    void lblSelect_Click();
    void lblDefine_Click();
    void GridSMS_DblClick();
    void txtMessage_Change();
    void cmdSendSMS_Click();

    void LoadSmsTemplates();
    void SendPlainSms();
    void SendTemplateSms();

    void DblClick() override { GridSMS_DblClick(); }

    // The ticked rows of the host's list, in list order (read once per run).
    QList<Recipient> checkedRecipients() const;

private:
    struct SendRun;

    SmsPanel(QWidget& screen, PanelHost host, const PanelControls& controls);
    void build();
    void buildFrame();
    void buildTitle();
    void buildMessage();
    void buildLinks();
    void buildProgress();
    void buildTemplateList();
    void connectHandlers();
    QPalette greyText() const;
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setFullHeight();
    void send(bool personalised);
    QList<QWidget*> holdScreen();
    void showProgress(int total);
    bool sendTo(SendRun& run, int index, const Recipient& r, const QString& text, const Gateway* personal);
    void finishRun(const SendRun& run, const QList<QWidget*>& held);
    std::pair<QString, QString> numbersOf(const Recipient& r) const;
    QString fill(const QString& text, qint64 key) const;
    QString messageType() const;
    QWidget* list() const;

    QWidget& screen_;
    PanelHost host_;
    PanelControls controls_;
    QGroupBox* fraSMS = nullptr;
    QLabel *Label17 = nullptr, *lblClose1 = nullptr, *Label16 = nullptr, *lblLength = nullptr, *lblSMS = nullptr;
    QLabel *lblDefine = nullptr, *lblSelect = nullptr, *lblStatus = nullptr;
    QTextEdit* txtMessage = nullptr;
    QPushButton* cmdSendSMS = nullptr;
    QProgressDialog* prgSend = nullptr;
    std::atomic<bool> cancel_{false};
    // The run's progress is the wait's own window: its Cancel works while the gateway answers.
    std::unique_ptr<sys::InputThrough> sendThrough_;
    grid::RecordGrid* GridSMS = nullptr;
    int heightTwips_ = 3015;
};

// Plugs the panel into the card screen, the two registers and the pending list.
void installSendPanels();

}
