#pragma once

#include <tp_countries/country.h>

#include <QString>

class QWidget;

namespace qv {

// Where the flag drawings of the countries are kept.
class CountryUtils
{
public:
    // "assets/", the code in lower case and ".svg": the flag's name among the package's assets.
    static QString getFlagImageAssetPath(const QString &isoCode);

    // The flag of the country as a widget of exactly 30 x 20, the drawing stretched to fill it.
    // A country without a drawing gets an empty box of that size.
    static QWidget *getDefaultFlagImage(const Country &country, QWidget *parent = nullptr);

    // Whether the package holds a drawing for the code.
    static bool hasFlagImage(const QString &isoCode);
};

} // namespace qv
