#pragma once

#include <QFont>
#include <QString>

namespace qv {

// The kit's monospace face, Roboto Mono (regular and bold), shipped inside the library.
class QVRobotoMono
{
public:
    // Registers both faces with QFontDatabase on first use and gives the family name
    // ("Roboto Mono"). When the faces cannot be registered, the system's fixed font's family.
    // Needs a QGuiApplication.
    static QString family();

    // The family at `pixelSize`, normal or bold (700).
    static QFont font(int pixelSize, bool bold = false);
};

} // namespace qv
