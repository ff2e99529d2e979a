/*
 * Reduces a locale name to its lower-case language part and swaps a retired code for its current
 * one, so that old and new spellings compare equal. Codes not in the table come back as they are,
 * without a check that they exist, and an empty locale gives an empty code.
 */
#include <pkg_core/qv_language_code.h>

namespace qv {

QString canonicalLanguageCode(const QString &locale)
{
    // Language codes that were retired and replaced; systems still report some of the old ones
    // (Qt reads "iw", "in", "ji", "mo" and "tl" as the current languages as well).
    static const struct
    {
        QLatin1String retired;
        QLatin1String current;
    } replaced[] = {
        { QLatin1String("in"), QLatin1String("id") },
        { QLatin1String("iw"), QLatin1String("he") },
        { QLatin1String("ji"), QLatin1String("yi") },
        { QLatin1String("jw"), QLatin1String("jv") },
        { QLatin1String("mo"), QLatin1String("ro") },
        { QLatin1String("tl"), QLatin1String("fil") },
        { QLatin1String("aam"), QLatin1String("aas") },
        { QLatin1String("adp"), QLatin1String("dz") },
        { QLatin1String("aue"), QLatin1String("ktz") },
        { QLatin1String("ayx"), QLatin1String("nun") },
        { QLatin1String("bjd"), QLatin1String("drl") },
        { QLatin1String("ccq"), QLatin1String("rki") },
        { QLatin1String("cjr"), QLatin1String("mom") },
        { QLatin1String("cka"), QLatin1String("cmr") },
        { QLatin1String("cmk"), QLatin1String("xch") },
        { QLatin1String("drh"), QLatin1String("khk") },
        { QLatin1String("drw"), QLatin1String("fa") },
        { QLatin1String("gav"), QLatin1String("dev") },
        { QLatin1String("hrr"), QLatin1String("jal") },
        { QLatin1String("ibi"), QLatin1String("opa") },
        { QLatin1String("kgh"), QLatin1String("kml") },
        { QLatin1String("lcq"), QLatin1String("ppr") },
        { QLatin1String("mst"), QLatin1String("mry") },
        { QLatin1String("myt"), QLatin1String("mry") },
        { QLatin1String("sca"), QLatin1String("hle") },
        { QLatin1String("tie"), QLatin1String("ras") },
        { QLatin1String("tkk"), QLatin1String("twm") },
        { QLatin1String("tlw"), QLatin1String("weo") },
        { QLatin1String("tnf"), QLatin1String("fa") },
        { QLatin1String("ybd"), QLatin1String("rki") },
        { QLatin1String("yma"), QLatin1String("lrr") },
    };

    // Cuts at the first underscore, then at the first hyphen, so both separators work: "iw_IL"
    // becomes "iw" and then "he", and "EN-us" becomes "en".
    const QString code =
        locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    for (const auto &pair : replaced) {
        if (code == pair.retired) {
            return QString(pair.current);
        }
    }
    return code;
}

} // namespace qv
