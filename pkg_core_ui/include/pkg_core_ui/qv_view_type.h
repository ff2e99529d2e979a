#pragma once

#include <QString>

namespace qv {

// How a value label renders its value: as a form field, a tile or a table row.
enum class ViewType { form, tile, table };

// "ViewType." followed by the value's name, e.g. "ViewType.form".
QString toString(ViewType type);

} // namespace qv
