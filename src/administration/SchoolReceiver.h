#pragma once

#include <QString>

#include <optional>

class QLineEdit;

namespace administration {

// The school the picker hands over: only what the asking screen takes.
struct PickedSchool {
    std::optional<qint64> number;
    std::optional<QString> name;
    QString folder;
};

// A screen that the school picker can hand a school to; it shows what it is
// given in its boxes.
class SchoolReceiver {
public:
    virtual ~SchoolReceiver() = default;
    virtual void receiveSchool(const PickedSchool& school) = 0;
};

// Shows what was handed over in the boxes given for it (nullptr: none).
void showPickedSchool(const PickedSchool& school, QLineEdit* number, QLineEdit* name, QLineEdit* folder);

}
