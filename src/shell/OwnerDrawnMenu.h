#pragma once

#include <QMenu>

#include <functional>

namespace shell {

// The caption an item stores, markup included, which the engine reads; the
// item's own text shows it without markup for any other drawing.
QString storedCaption(const QAction* item);
void setStoredCaption(QAction* item, const QString& caption);

// A popup menu that the menu engine draws once its window is installed: the
// engine measures and paints its items, and paints the side bar beside them.
class OwnerDrawnMenu : public QMenu {
    Q_OBJECT
public:
    explicit OwnerDrawnMenu(const QString& title, QWidget* parent = nullptr);

    // Runs as the popup opens, before the engine reads its items, so that the
    // items it adds are drawn like the others.
    void setFiller(std::function<void()> filler) { filler_ = std::move(filler); }

    // The installed window the menu belongs to, or nullptr.
    QWidget* installedWindow() const;
    // Where the item area begins inside the popup.
    QPoint itemAreaOrigin() const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void opening();
    void closing();
    bool runAccessKey(const QKeyEvent* event);

    bool loopOwner_ = false;
    std::function<void()> filler_;
};

}
