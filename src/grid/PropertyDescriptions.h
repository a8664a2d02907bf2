#pragma once

#include <QString>

namespace grid {

// The text a property browser shows for a grid property; empty for one without.
QString PropertyDescription(const QString& property);

}
