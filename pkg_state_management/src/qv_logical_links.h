#pragma once

#include <vector>

class QWidget;

namespace qv::detail {

// Logical links chained deeper than this can only be a cycle, made by moving a host into the
// tree it hosts after the links were set; look-ups and consumers stop there.
constexpr int maxEmbeddingDepth = 16;

// The embedded roots whose logical parent is `root` or stands below it.
std::vector<QWidget *> embeddedRootsBelow(const QWidget *root);

} // namespace qv::detail
