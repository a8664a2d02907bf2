#pragma once

#include <QLineEdit>

#include <functional>

namespace grid {

// The grid's in-place text box. Its keys and double-clicks are handed to the
// grid first, which decides what the box itself still gets; the box may also
// turn every letter typed or pasted into lower or upper case (the text it is
// opened with stays as stored).
class GridEditBox : public QLineEdit {
public:
    enum class Case { AsTyped, Lower, Upper };

    explicit GridEditBox(QWidget* parent = nullptr);

    std::function<void(QKeyEvent*)> onKeyPress;
    std::function<void(QKeyEvent*)> onKeyRelease;
    std::function<void()> onDoubleClick;

    // The box's own handling of a key, for the keys the grid leaves to it.
    void defaultKeyPress(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }

    void setForcedCase(Case c);
    QString applyCase(const QString& text) const;
    // Shows a text as it is, whatever the forced case.
    void setTextAsIs(const QString& text);
    // The forced case applied to what an edit put into `input` since the last text.
    void applyCaseToInserted(QString& input) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Case case_ = Case::AsTyped;
    bool asIs_ = false;
    QString lastText_;
};

}
