#pragma once

#include "utilities/Fixed4.h"

#include <QString>
#include <QStringList>
#include <array>

class QLocale;

// The unit converter without its window: the 36 units, their conversions and
// the values they hold for the whole run.
namespace utilities {

enum class Family { Distance, Temperature, Time, Mass, Volume, Area };
inline constexpr int UnitCount = 36;

struct Unit {
    Family family;
    const char* box;        // the text box's name: "Centi"
    const char* caption;    // "Centimetres (cm)"
    const char* statusWord; // "centimetres"
    const char* suffix;     // " cm"
    int column;             // 0 left (metric), 1 right
    int row;                // from 0
};

// The units in the family order, families in tab order.
const std::array<Unit, UnitCount>& units();
int unitIndex(const QString& box);   // -1 when none
QString familyTabCaption(Family family);
// The caption without its bracketed abbreviation: "Kilometres".
QString captionTip(const Unit& unit);

// One stored value per unit, starting at 0; they outlive the screen.
class ConversionStore {
public:
    static ConversionStore& instance();
    Fixed4 value(int unit) const { return values_[unit]; }
    // Reads the text into the source unit and computes every other unit of its
    // family. All of it is stored, or (on any failure) nothing is.
    bool convert(int unit, const QString& text, const QLocale& locale);
    // The clipboard text of a family: two heading lines, then one line per unit.
    QString familyText(Family family, const QLocale& locale) const;
    void resetForTesting() { values_ = {}; }

private:
    std::array<Fixed4, UnitCount> values_{};
};

}
