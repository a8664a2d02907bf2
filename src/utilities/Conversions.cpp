/*
 * Holds the 36-unit table and, for each source unit, the formulas that turn its value into every
 * other unit of the same family, and applies them to the store that lasts for the whole run. A
 * conversion parses the typed text into a Fixed4 and evaluates each of the source's target
 * formulas from that same value. It then commits all results at once, and familyText later reads
 * the stored values back as clipboard lines. A formula is a short string: an optional bracketed
 * integer prefix kept exact in Fixed4, then double steps taken strictly left to right and rounded
 * back to four places.
 */
#include "utilities/Conversions.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace utilities {
namespace {

using enum Family;

// Entries are grouped by family in enum order, so familyText lists a family's units in this order.
// Column and row place each unit's box, with column 0 holding the metric side. The box names are
// the keys that the formula table below refers to.
const std::array<Unit, UnitCount> kUnits{{
    {Distance, "Milli", "Millimetres (mm)", "millimetres", " mm", 0, 0},
    {Distance, "Centi", "Centimetres (cm)", "centimetres", " cm", 0, 1},
    {Distance, "Metre", "Metres (m)", "metres", " m", 0, 2},
    {Distance, "Kilo", "Kilometres (km)", "kilometres", " km", 0, 3},
    {Distance, "Inch", "Inches (in)", "inches", " in", 1, 0},
    {Distance, "Feet", "Feet (ft)", "feet", " ft", 1, 1},
    {Distance, "Yard", "Yards (yd)", "yards", " yd", 1, 2},
    {Distance, "Mile", "Miles (mi)", "miles", " mi", 1, 3},
    {Temperature, "Centig", "Centigrade (\u00B0c)", "centigrade", " \u00B0c", 0, 0},
    {Temperature, "Faren", "Fahrenheit (\u00B0f)", "fahrenheit", " \u00B0f", 1, 0},
    {Time, "Secs", "Seconds (s)", "seconds", " seconds", 0, 0},
    {Time, "Mins", "Minutes (m)", "minutes", " minutes", 0, 1},
    {Time, "Hours", "Hours (h)", "hours", " hours", 0, 2},
    {Time, "Days", "Days", "days", " days", 1, 0},
    {Time, "Months", "Months", "months", " months", 1, 1},
    {Time, "Years", "Years", "years", " years", 1, 2},
    {Mass, "Gram", "Grams (g)", "grams", " g", 0, 0},
    {Mass, "Kilos", "Kilograms (kg)", "kilograms", " kg", 0, 1},
    {Mass, "Tonne", "Tonnes (t)", "tonnes", " t", 0, 2},
    {Mass, "Ounce", "Ounces (oz)", "ounces", " oz", 1, 0},
    {Mass, "Pound", "Pounds (lb)", "pounds", " lb", 1, 1},
    {Mass, "Stone", "Stones (st)", "stones", " st", 1, 2},
    {Mass, "Ton", "Tons (2,240 lb)", "tons", " long tons", 1, 3},
    {Volume, "Millil", "Milliletres (ml)", "milliletres", " ml", 0, 0},
    {Volume, "Letre", "Letres (l)", "letres", " l", 0, 1},
    {Volume, "Pint", "Pints (pt)", "pints", " pt", 1, 0},
    {Volume, "Quart", "Quarts (qt)", "quarts", " qt", 1, 1},
    {Volume, "Gallon", "Gallons (gal)", "gallons", " gal", 1, 2},
    {Area, "Scenti", "Sq Centimetres (sq cm)", "sq centimetres", " sq cm", 0, 0},
    {Area, "SMetre", "Sq Metres (sq m)", "sq metres", " sq m", 0, 1},
    {Area, "SHectare", "Hectares (ha)", "hectares", " ha", 0, 2},
    {Area, "SKilo", "Sq Kilometres (sq km)", "sq kilometres", " sqkm", 0, 3},
    {Area, "SInch", "Sq Inches (sq in)", "sq inches", " sq in", 1, 0},
    {Area, "Sfeet", "Sq Feet (sq ft)", "sq feet", " sq ft", 1, 1},
    {Area, "Sacre", "Acres", "acres", " acres", 1, 2},
    {Area, "Smile", "Sq Miles (sq mi)", "sq miles", " sq mi", 1, 3},
}};

// Per source box, its targets in the order they are computed, each with its
// formula: a part in brackets is exact in Fixed4 ("[*1760*3]", "[-32]"); the
// rest is double arithmetic left to right ("/1000/1.609", "*(9/5)+32").
struct Target {
    const char* box;
    const char* formula;
};
// Each of the 36 box names appears once as a source, and every target named under a source belongs
// to that source's own family.
struct Source {
    const char* box;
    std::vector<Target> targets;
};

// Built on first call and kept for the run. Each target is computed from the source value itself,
// never from an earlier target, so the listed order only decides which failure stops a conversion
// first. Example: Months to Days is "[*365]/12", so 6 months becomes exactly 2190, then 182.5.
const std::vector<Source>& sources() {
    static const std::vector<Source> s{
        {"Milli", {{"Inch", "/25.4"}, {"Feet", "/10/30.48"}, {"Yard", "/1000/0.9144"}, {"Mile", "/1000000/1.609"},
                   {"Centi", "/10"}, {"Metre", "/1000"}, {"Kilo", "/1000000"}}},
        {"Centi", {{"Inch", "[*10]/25.4"}, {"Feet", "/30.48"}, {"Yard", "/100/0.9144"}, {"Mile", "/100000/1.609"},
                   {"Milli", "[*10]"}, {"Metre", "/100"}, {"Kilo", "/100000"}}},
        {"Metre", {{"Inch", "[*1000]/25.4"}, {"Feet", "[*100]/30.48"}, {"Yard", "/0.9144"}, {"Mile", "/1000/1.609"},
                   {"Milli", "[*1000]"}, {"Centi", "[*100]"}, {"Kilo", "/1000"}}},
        {"Kilo", {{"Inch", "[*1000000]/25.4"}, {"Feet", "[*100000]/30.48"}, {"Yard", "[*1000]/0.9144"},
                  {"Mile", "/1.609"}, {"Milli", "[*1000000]"}, {"Centi", "[*100000]"}, {"Metre", "[*1000]"}}},
        {"Inch", {{"Feet", "/12"}, {"Yard", "/12/3"}, {"Mile", "/12/3/1760"}, {"Milli", "*25.4"},
                  {"Centi", "*25.4/10"}, {"Metre", "*25.4/1000"}, {"Kilo", "*25.4/1000000"}}},
        {"Feet", {{"Inch", "[*12]"}, {"Yard", "/3"}, {"Mile", "/3/1760"}, {"Milli", "*30.48*10"},
                  {"Centi", "*30.48"}, {"Metre", "*30.48/100"}, {"Kilo", "*30.48/100000"}}},
        {"Yard", {{"Inch", "[*12*3]"}, {"Feet", "[*3]"}, {"Mile", "/1760"}, {"Milli", "*0.9144*1000"},
                  {"Centi", "*0.9144*100"}, {"Metre", "*0.9144"}, {"Kilo", "*0.9144/1000"}}},
        {"Mile", {{"Inch", "[*1760*12*3]"}, {"Feet", "[*1760*3]"}, {"Yard", "[*1760]"}, {"Milli", "*1.609*1000000"},
                  {"Centi", "*1.609*100000"}, {"Metre", "*1.609*1000"}, {"Kilo", "*1.609"}}},
        {"Centig", {{"Faren", "*(9/5)+32"}}},
        {"Faren", {{"Centig", "[-32]*(5/9)"}}},
        {"Secs", {{"Mins", "/60"}, {"Hours", "/60/60"}, {"Days", "/60/60/24"}, {"Months", "/60/60/24/365*12"},
                  {"Years", "/60/60/24/365"}}},
        {"Mins", {{"Secs", "[*60]"}, {"Hours", "/60"}, {"Days", "/60/24"}, {"Months", "/60/24/365*12"},
                  {"Years", "/60/24/365"}}},
        {"Hours", {{"Secs", "[*60*60]"}, {"Mins", "[*60]"}, {"Days", "/24"}, {"Months", "/24/365*12"},
                   {"Years", "/24/365"}}},
        {"Days", {{"Secs", "[*24*60*60]"}, {"Mins", "[*24*60]"}, {"Hours", "[*24]"}, {"Months", "/365*12"},
                  {"Years", "/365"}}},
        {"Months", {{"Secs", "[*365]/12*24*60*60"}, {"Mins", "[*365]/12*24*60"}, {"Hours", "[*365]/12*24"},
                    {"Days", "[*365]/12"}, {"Years", "/12"}}},
        {"Years", {{"Secs", "[*365*24*60*60]"}, {"Mins", "[*365*24*60]"}, {"Hours", "[*365*24]"},
                   {"Days", "[*365]"}, {"Months", "[*12]"}}},
        {"Gram", {{"Kilos", "/1000"}, {"Tonne", "/1000/1000"}, {"Ounce", "*0.035"}, {"Pound", "*0.035/16"},
                  {"Stone", "*0.035/16/14"}, {"Ton", "*0.035/16/14/160"}}},
        {"Kilos", {{"Gram", "[*1000]"}, {"Tonne", "/1000"}, {"Ounce", "[*1000]*0.035"}, {"Pound", "*2.205"},
                   {"Stone", "*2.205/14"}, {"Ton", "/1000*0.984"}}},
        {"Tonne", {{"Ounce", "[*1000*1000]*0.035"}, {"Pound", "[*1000]*2.205"}, {"Stone", "[*1000]*2.205/14"},
                   {"Ton", "*0.984"}, {"Gram", "[*1000*1000]"}, {"Kilos", "[*1000]"}}},
        {"Ounce", {{"Pound", "/16"}, {"Stone", "/16/14"}, {"Ton", "/16/14/160"}, {"Gram", "*28.349"},
                   {"Kilos", "*28.349/1000"}, {"Tonne", "*28.349/1000/1000"}}},
        {"Pound", {{"Ounce", "[*16]"}, {"Stone", "/14"}, {"Ton", "/14/160"}, {"Gram", "*0.454*1000"},
                   {"Kilos", "*0.454"}, {"Tonne", "*0.454/1000"}}},
        {"Stone", {{"Ounce", "[*14*16]"}, {"Pound", "[*14]"}, {"Ton", "/160"}, {"Gram", "[*14*16]*28.349"},
                   {"Kilos", "[*14]*0.454"}, {"Tonne", "/160*1.016"}}},
        {"Ton", {{"Ounce", "[*160*14*16]"}, {"Pound", "[*160*14]"}, {"Stone", "[*160]"},
                 {"Gram", "*1.016*1000*1000"}, {"Kilos", "*1.016*1000"}, {"Tonne", "*1.016"}}},
        {"Millil", {{"Letre", "/1000"}, {"Pint", "/1000*1.76"}, {"Quart", "/1000*0.88"}, {"Gallon", "/1000*0.22"}}},
        {"Letre", {{"Millil", "[*1000]"}, {"Pint", "*1.76"}, {"Quart", "*0.88"}, {"Gallon", "*0.22"}}},
        {"Pint", {{"Millil", "*0.568*1000"}, {"Letre", "*0.568"}, {"Quart", "/2"}, {"Gallon", "/2/4"}}},
        {"Quart", {{"Millil", "*1.136*1000"}, {"Letre", "*1.136"}, {"Pint", "[*2]"}, {"Gallon", "/4"}}},
        {"Gallon", {{"Millil", "*4.546*1000"}, {"Letre", "*4.546"}, {"Pint", "[*4*2]"}, {"Quart", "[*4]"}}},
        {"Scenti", {{"SMetre", "/10000"}, {"SHectare", "/100000000"}, {"SKilo", "/10000000000"}, {"SInch", "*0.155"},
                    {"Sfeet", "/10000*1.196*9"}, {"Sacre", "/100000000*2.471"}, {"Smile", "/10000000000*0.386"}}},
        {"SMetre", {{"Scenti", "[*10000]"}, {"SHectare", "/10000"}, {"SKilo", "/1000000"},
                    {"SInch", "[*10000]*0.155"}, {"Sfeet", "*1.196*9"}, {"Smile", "/1000000*0.386"},
                    {"Sacre", "/10000*2.471"}}},
        {"SHectare", {{"Scenti", "[*100000000]"}, {"SMetre", "[*10000]"}, {"SKilo", "/100"},
                      {"SInch", "[*100000000]*0.155"}, {"Sfeet", "[*10000]*1.196*9"}, {"Smile", "/100*0.386"},
                      {"Sacre", "*2.471"}}},
        {"SKilo", {{"Scenti", "*10000000000"}, {"SMetre", "[*1000000]"}, {"SHectare", "[*100]"},
                   {"SInch", "*10000000000*0.155"}, {"Sfeet", "[*1000000]*1.196*9"}, {"Smile", "*0.386"},
                   {"Sacre", "[*100]*2.471"}}},
        {"SInch", {{"Scenti", "*6.452"}, {"SMetre", "*6.452/10000"}, {"SHectare", "*6.452/100000000"},
                   {"SKilo", "*6.452/10000000000"}, {"Sfeet", "/144"}, {"Sacre", "/6272640"},
                   {"Smile", "/6272640/640"}}},
        {"Sfeet", {{"Scenti", "[*144]*6.452"}, {"SMetre", "[*144]*6.452/10000"},
                   {"SHectare", "[*144]*6.452/100000000"}, {"SKilo", "[*144]*6.452/10000000000"},
                   {"SInch", "[*144]"}, {"Sacre", "/43560"}, {"Smile", "/43560/640"}}},
        {"Sacre", {{"Scenti", "[*6272640]*6.452"}, {"SMetre", "[*6272640]*6.452/10000"}, {"SHectare", "*0.405"},
                   {"SKilo", "*0.405/100"}, {"SInch", "[*6272640]"}, {"Sfeet", "[*6272640]/144"},
                   {"Smile", "/640"}}},
        {"Smile", {{"Scenti", "*2.59*10000000000"}, {"SMetre", "*2.59*1000000"}, {"SHectare", "*2.59*100"},
                   {"SKilo", "*2.59"}, {"SInch", "[*6272640*640]"}, {"Sfeet", "[*6272640*640]/144"},
                   {"Sacre", "[*640]"}}},
    };
    return s;
}

// "(9/5)" is a quotient taken in double before it is used; other operands are plain numbers.
double operand(const QString& text) {
    // A bracketed operand such as "(5/9)" is split at its slash and divided in double, giving
    // 0.5555…. The step pattern only admits that shape or a plain number, so both parts are
    // present.
    if (text.startsWith(QLatin1Char('('))) {
        const QStringList parts = text.mid(1, text.size() - 2).split(QLatin1Char('/'));
        return parts[0].toDouble() / parts[1].toDouble();
    }
    return text.toDouble();
}

std::optional<Fixed4> evaluate(Fixed4 x, const QString& formula) {
    // Each match is one step: an operator, then a plain number or a bracketed quotient.
    // "*0.035/16" gives the steps (*, 0.035) and (/, 16), and characters that fit no step are
    // skipped by the global match.
    static const QRegularExpression step(QStringLiteral("([*/+-])(\\([0-9.]+/[0-9.]+\\)|[0-9.]+)"));
    QString rest = formula;
    std::optional<Fixed4> exact = x;
    bool bracket = false;
    // The bracketed prefix runs as exact integer steps on the Fixed4: a "*" multiplies, and any
    // other operator subtracts whole units. An overflow leaves exact empty, which ends the loop
    // and makes the whole evaluation fail.
    if (rest.startsWith(QLatin1Char('['))) {
        bracket = true;
        const int end = rest.indexOf(QLatin1Char(']'));
        auto it = step.globalMatch(rest.mid(1, end - 1));
        while (it.hasNext() && exact) {
            const auto m = it.next();
            const qint64 n = m.captured(2).toLongLong();
            exact = m.captured(1) == QLatin1String("*") ? exact->times(n) : exact->minus(n);
        }
        rest = rest.mid(end + 1);
    }
    if (!exact)
        return std::nullopt;
    // A formula that is only a bracket returns the exact result with no trip through double. Mile
    // to Feet, "[*1760*3]", turns 1 into exactly 5280.
    if (bracket && rest.isEmpty())
        return exact;
    // The remaining steps run in double strictly left to right, with no precedence. "*(9/5)+32" on
    // 100 gives 180, then 212; "[-32]*(5/9)" on 212 gives an exact 180, then 100.
    double value = exact->toDouble();
    auto it = step.globalMatch(rest);
    while (it.hasNext()) {
        const auto m = it.next();
        const double k = operand(m.captured(2));
        switch (m.captured(1)[0].toLatin1()) {
        case '*': value *= k; break;
        case '/': value /= k; break;
        case '+': value += k; break;
        default: value -= k; break;
        }
    }
    // The result is rounded back to four places. An infinite result or one outside the Fixed4
    // range fails the evaluation, and with it the whole conversion.
    return Fixed4::fromDouble(value);
}

// Both heading arrays are indexed by int(Family), so their six entries must follow the enum's
// order.
const char* const kFirstLines[] = {"Conversion for distance...", "Conversion for temperature...",
                                   "Conversion for time...",     "Conversion for mass...",
                                   "Conversion for volume...",   "Conversion for area..."};
const char* const kSecondLines[] = {"The following distances, all have the same value:",
                                    "The following temperatures, have the same value:",
                                    "The following lengths of time, all have the same value:",
                                    "The following masses, all have the same value:",
                                    "The following volumes, all have the same value:",
                                    "The following areas, all have the same value:"};

}

const std::array<Unit, UnitCount>& units() { return kUnits; }

// A linear, case-sensitive search over the 36 box names; the first exact match wins.
int unitIndex(const QString& box) {
    for (int i = 0; i < UnitCount; ++i)
        if (box == QLatin1String(kUnits[i].box))
            return i;
    return -1;
}

QString familyTabCaption(Family family) {
    // Indexed by the enum value. The ampersand marks a Qt mnemonic letter, and Mass has none.
    static const char* const captions[] = {"&Distance", "T&emperature", "&Time", "Mass", "&Volume", "&Area"};
    return QString::fromLatin1(captions[int(family)]);
}

QString captionTip(const Unit& unit) {
    const QString caption = QString::fromUtf8(unit.caption);
    // Cuts at the first " (", so "Tons (2,240 lb)" gives "Tons"; a caption without one, such as
    // "Days", is returned whole.
    const int bracket = caption.indexOf(QLatin1String(" ("));
    return bracket < 0 ? caption : caption.left(bracket);
}

ConversionStore& ConversionStore::instance() {
    // A function-local static, made on first use and shared by every caller until the program
    // ends, so the values outlive any one user of them.
    static ConversionStore store;
    return store;
}

// unit must be a valid index into kUnits; it is not checked here. Text that does not parse returns
// false before anything is touched.
bool ConversionStore::convert(int unit, const QString& text, const QLocale& locale) {
    const std::optional<Fixed4> x = Fixed4::fromText(text, locale);
    if (!x)
        return false;
    const QString box = QString::fromLatin1(kUnits[unit].box);
    // Works on a copy so that a failing target leaves values_ as it was. Units of other families
    // keep their old values in the copy and so survive the commit.
    std::array<Fixed4, UnitCount> next = values_;
    next[unit] = *x;
    // The scan goes on after the match, but only one entry carries each box, so the targets are
    // applied once.
    for (const Source& s : sources()) {
        if (box != QLatin1String(s.box))
            continue;
        for (const Target& t : s.targets) {
            const std::optional<Fixed4> v = evaluate(*x, QString::fromLatin1(t.formula));
            if (!v)
                return false;
            next[unitIndex(QString::fromLatin1(t.box))] = *v;
        }
    }
    // Reached only when every target succeeded, which makes the update all or nothing.
    values_ = next;
    return true;
}

QString ConversionStore::familyText(Family family, const QLocale& locale) const {
    // With 100 converted from centigrade, the Temperature text is the two headings, each followed
    // by a blank line, then "100 °c" and "212 °f". The lines are joined by CRLF with no trailing
    // break.
    QStringList lines{QString::fromLatin1(kFirstLines[int(family)]), QString(),
                      QString::fromLatin1(kSecondLines[int(family)]), QString()};
    for (int i = 0; i < UnitCount; ++i)
        if (kUnits[i].family == family)
            lines << values_[i].toText(locale) + QString::fromUtf8(kUnits[i].suffix);
    return lines.join(QStringLiteral("\r\n"));
}

}
