#pragma once

#include <QString>

namespace qv::briefing_paths {

// The text before the last occurrence of `separator`, the whole text when it does not occur.
inline QString beforeLast(const QString &text, const QString &separator)
{
    const qsizetype at = text.lastIndexOf(separator);
    return at < 0 ? text : text.left(at);
}

// The text after the last occurrence of `separator`, the whole text when it does not occur.
inline QString afterLast(const QString &text, const QString &separator)
{
    const qsizetype at = text.lastIndexOf(separator);
    return at < 0 ? text : text.mid(at + separator.size());
}

// The text before the first occurrence of `separator`, the whole text when it does not occur.
inline QString beforeFirst(const QString &text, const QString &separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

// The last segment of a path, split at the path's own separator: a backslash when the path holds
// one, else "/".
inline QString fileName(const QString &path)
{
    const QChar separator = path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    const qsizetype at = path.lastIndexOf(separator);
    return at < 0 ? path : path.mid(at + 1);
}

// `name` placed under `folder`: folder, "/", name, each pair of adjacent "/" made one.
inline QString withParent(const QString &name, const QString &folder)
{
    QString path = folder + QLatin1Char('/') + name;
    path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

} // namespace qv::briefing_paths
