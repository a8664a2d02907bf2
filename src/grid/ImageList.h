#pragma once

#include <QPixmap>
#include <QString>

#include <vector>

class QPainter;

namespace grid {

// Pictures a host hands to its grid, found by number (from 1) or by key: the
// images of rows and cells.
class ImageList {
public:
    struct ListImage {
        qint32 Index = 0;
        QString Key;
        QPixmap Picture;
        // Draws the image at (x, y); selected draws it tinted with the highlight.
        void Draw(QPainter& painter, int x, int y, bool selected = false) const;
    };

    // Adds an image; its Index.
    qint32 add(const QPixmap& picture, const QString& key = QString());
    qint32 Count() const { return qint32(images_.size()); }
    // The image of a number or a key; null when there is none.
    const ListImage* ListImages(qint32 index) const;
    const ListImage* ListImages(const QString& key) const;

    qint32 ImageHeight = 16;
    qint32 ImageWidth = 16;

private:
    std::vector<ListImage> images_;
};

}
