/*
 * Stores pictures in the order they are added, numbering them from 1, and finds them by number or
 * by key.
 */
#include "grid/ImageList.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace grid {

void ImageList::ListImage::Draw(QPainter& painter, int x, int y, bool selected) const {
    painter.drawPixmap(x, y, Picture);
    if (selected) {
        QColor tint = QApplication::palette().color(QPalette::Highlight);
        tint.setAlpha(128);
        // The tint goes on a copy, so Picture stays untouched; SourceAtop keeps the picture's
        // alpha, so transparent pixels stay untinted.
        QPixmap mask = Picture;
        QPainter over(&mask);
        over.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        over.fillRect(mask.rect(), tint);
        over.end();
        painter.drawPixmap(x, y, mask);
    }
}

qint32 ImageList::add(const QPixmap& picture, const QString& key) {
    ListImage image;
    // The number is the position plus one: the third add returns 3, and ListImages(3) reads
    // images_[2].
    image.Index = qint32(images_.size()) + 1;
    image.Key = key;
    image.Picture = picture;
    images_.push_back(image);
    return image.Index;
}

const ImageList::ListImage* ImageList::ListImages(qint32 index) const {
    if (index < 1 || index > Count())
        return nullptr;
    return &images_[size_t(index) - 1];
}

const ImageList::ListImage* ImageList::ListImages(const QString& key) const {
    // An empty key matches nothing; with duplicate keys the earliest image wins.
    for (const ListImage& image : images_)
        if (!key.isEmpty() && image.Key == key)
            return &image;
    return nullptr;
}

}
