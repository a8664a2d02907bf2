// The pictures of the menus' image list. The menu uses numbers 8 (calculator),
// 17 (library information), 19 (users), 29 (conversion), 44 (exit),
// 51 (calendar) and 61 (settings); the others are plain book marks.
#include "shell/ShellPictures.h"
#include "shell/clsMyMenu.h"

#include <QPainter>

namespace shell {
namespace {

// Every picture starts filled with this colour, which the header names as the list's mask colour.
// settings paints its hub hole in it so that the hole counts as background.
const QColor kSilver(192, 192, 192);
const QColor kInk(24, 40, 72);

void calculator(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(QColor(70, 80, 96));
    p.drawRect(3, 1, 10, 14);
    p.setBrush(QColor(190, 230, 190));
    p.drawRect(5, 3, 6, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(5 + col * 2, 8 + row * 2, 1, 1);
}

void information(QPainter& p) {
    p.setPen(QColor(20, 60, 150));
    p.setBrush(QColor(60, 120, 220));
    p.drawEllipse(1, 1, 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(7, 3, 2, 2);
    p.drawRect(7, 6, 2, 6);
}

void user(QPainter& p) {
    p.setPen(QColor(90, 60, 30));
    p.setBrush(QColor(240, 200, 150));
    p.drawEllipse(5, 1, 6, 6);
    p.setBrush(QColor(40, 90, 160));
    p.setPen(kInk);
    p.drawRoundedRect(2, 8, 12, 7, 3, 3);
}

void conversion(QPainter& p) {
    p.setPen(QPen(QColor(20, 110, 40), 2));
    p.drawLine(2, 5, 12, 5);
    p.drawLine(9, 2, 12, 5);
    p.setPen(QPen(QColor(170, 40, 30), 2));
    p.drawLine(3, 11, 13, 11);
    p.drawLine(3, 11, 6, 14);
}

void exitDoor(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(QColor(150, 90, 40));
    p.drawRect(2, 1, 8, 14);
    p.setBrush(QColor(240, 210, 80));
    p.drawRect(7, 8, 1, 1);
    p.setPen(QPen(QColor(190, 30, 30), 2));
    p.drawLine(10, 8, 15, 8);
    p.drawLine(13, 6, 15, 8);
    p.drawLine(13, 10, 15, 8);
}

void calendar(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(2, 3, 12, 3);
    p.setBrush(kInk);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(3 + col * 3, 7 + row * 2, 1, 1);
}

void settings(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(QColor(110, 110, 120));
    for (int i = 0; i < 4; ++i) {
        // The transform is saved and restored around each spoke so that every bar is rotated about
        // the centre (8,8) by 0, 45, 90 and 135 degrees. Four bars through the centre give eight
        // teeth.
        p.save();
        p.translate(8, 8);
        p.rotate(45.0 * i);
        p.drawRect(-1, -7, 2, 14);
        p.restore();
    }
    // The disc covers the spokes' inner parts and leaves only their ends showing as teeth. The
    // silver hole is drawn last.
    p.drawEllipse(3, 3, 10, 10);
    p.setBrush(kSilver);
    p.drawEllipse(6, 6, 4, 4);
}

// Each number without its own picture gets a book mark whose colour cycles by number % 5. For
// example, 1 gives the blue entry and 5 wraps back to the red one.
void bookMark(QPainter& p, int number) {
    static const QColor colours[] = {QColor(122, 34, 34), QColor(32, 64, 112), QColor(46, 94, 58),
                                     QColor(150, 110, 40), QColor(88, 44, 90)};
    p.setPen(kInk);
    p.setBrush(colours[number % 5]);
    p.drawRect(3, 2, 10, 12);
    p.setPen(QColor(240, 230, 200));
    p.drawLine(5, 4, 5, 12);
}

// Format_RGB32 has no alpha channel, so an image can look transparent only through its silver mask
// colour.
QImage picture(int number) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kSilver);
    QPainter p(&image);
    switch (number) {
    case 8: calculator(p); break;
    case 17: information(p); break;
    case 19: user(p); break;
    case 29: conversion(p); break;
    case 44: exitDoor(p); break;
    case 51: calendar(p); break;
    case 61: settings(p); break;
    default: bookMark(p, number); break;
    }
    return image;
}

}

// Built once, on the first call, as a function-local static, then returned by reference. Pictures
// are made for n = 1 to 65, so picture(n) sits at images[n-1], matching icon numbers counted from
// 1. icons stays false, meaning bitmaps on a mask colour.
const ImageList& SmallImages() {
    static const ImageList list = [] {
        ImageList l;
        for (int n = 1; n <= 65; ++n)
            l.images << picture(n);
        return l;
    }();
    return list;
}

}
