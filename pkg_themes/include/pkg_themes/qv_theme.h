#pragma once

#include <QString>

#include <array>

namespace qv {

// The brand themes, in the order in which the theme model lists them.
enum class QVTheme {
    Default,
    Tumbra,
    KORV,
    Pralo,
    QuarnVelmstad,
    QuarnMediaManager,
    Grindel,
    Tandrel
};

// Every value in declared order.
const std::array<QVTheme, 8> &allThemes();

// "QVTheme." followed by the value's name.
QString toString(QVTheme theme);

} // namespace qv
