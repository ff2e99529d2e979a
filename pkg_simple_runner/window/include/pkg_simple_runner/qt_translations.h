#pragma once

#include <QLocale>

namespace qv {

// Qt's own texts (the file dialog's labels and buttons, the standard buttons of message boxes) in
// the language of `locale`: Qt's translation of its base module for that language, from Qt's
// translations folder, is installed on the application in place of the one installed before.
// A language without a translation there (English) installs none, and Qt speaks English. Returns
// whether a translation is installed now. Window thread only.
bool useQtTranslations(const QLocale &locale);

} // namespace qv
