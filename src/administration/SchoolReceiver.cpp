/*
 * Puts a school handed over by the picker into the asking screen's boxes.
 */
#include "administration/SchoolReceiver.h"

#include <QLineEdit>

namespace administration {

// Sets only the boxes given; number and name only when handed over.
void showPickedSchool(const PickedSchool& school, QLineEdit* number, QLineEdit* name, QLineEdit* folder) {
    if (number && school.number)
        number->setText(QString::number(*school.number));
    if (name && school.name)
        name->setText(*school.name);
    if (folder)
        folder->setText(school.folder);
}

}
