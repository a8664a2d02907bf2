#pragma once

#include <QImage>
#include <QMenu>

#include <functional>

namespace shell {

// The caption an item stores, markup included, which the engine reads; the
// item's own text shows it without markup for any other drawing.
QString storedCaption(const QAction* item);
void setStoredCaption(QAction* item, const QString& caption);

// A popup menu that the menu engine draws once its window is installed: the
// engine paints the items and the side bar onto the popup's own surface, which
// keeps what was drawn (as a screen does) until the popup opens again.
class OwnerDrawnMenu : public QMenu {
    Q_OBJECT
public:
    explicit OwnerDrawnMenu(const QString& title, QWidget* parent = nullptr);

    // Runs as the popup opens, before the engine reads its items, so that the
    // items it adds are drawn like the others.
    void setFiller(std::function<void()> filler) { filler_ = std::move(filler); }

    // The handle of the installed window the menu belongs to, or 0.
    qint64 installedWindow() const;
    QImage& surface() { return surface_; }
    // Where the item area begins inside the popup.
    QPoint surfaceOrigin() const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void opening();
    void closing();
    bool runAccessKey(const QKeyEvent* event);

    QImage surface_;
    bool loopOwner_ = false;
    std::function<void()> filler_;
};

}
