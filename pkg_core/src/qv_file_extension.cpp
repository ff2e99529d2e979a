/*
 * Works on paths as text: resolves them to absolute form, splits off names, parents and
 * extensions, and joins them again; only deletion changes the disk. The file functions build on
 * the directory ones, so changing an extension takes the name, swaps its suffix and joins it to
 * the parent. Much of this passes through pathSeparator(), which also makes sure the application's
 * folders are set up and can therefore throw.
 */
#include <pkg_core/qv_directory_extension.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace qv {

namespace DirectoryExtension {

QString pathSeparator()
{
    // Does the folder set-up on the first call and throws if, say, the documents folder is
    // missing. A failed set-up is not remembered as done, so the next call tries again.
    QVPaths::ensure();
    return QStringLiteral("/");
}

QString resolvedPath(const QString &directory)
{
    const QString sep = pathSeparator();
    const QString absolute =
        directory.startsWith(sep) ? directory : QDir::currentPath() + sep + directory;

    struct Segment
    {
        QString text;
        bool kept = false; // a leading ".." that stays
    };

    std::vector<Segment> segments;
    for (const QString &part : absolute.split(sep)) {
        // Dropping empty parts collapses repeated and trailing separators, and removes the empty
        // part before the leading one.
        if (part != QStringLiteral(".") && !part.isEmpty()) {
            segments.push_back({ part });
        }
    }
    // Each pass takes the first ".." not yet kept and erases it together with the segment before
    // it, so "/a/b/../c" becomes "/a/c". At index 0 nothing precedes it, so it is marked as kept:
    // "/../a" stays as it is. The work is purely textual; symbolic links are not followed.
    while (true) {
        std::size_t i = 0;
        while (
            i < segments.size() && (segments[i].kept || segments[i].text != QStringLiteral(".."))) {
            ++i;
        }
        if (i == segments.size()) {
            break;
        }
        if (i == 0) {
            segments[0].kept = true;
        } else {
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i) - 1,
                segments.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }
    QStringList parts;
    for (const auto &segment : segments) {
        parts << segment.text;
    }
    return sep + parts.join(sep);
}

QString resolvedDir(const QString &directory)
{
    return resolvedPath(directory);
}

QString parentOf(const QString &path)
{
    // The last separator run that has a name on both sides; trailing separators do not count.
    const qsizetype rootEnd = path.startsWith(QLatin1Char('/')) ? 0 : -1;
    qsizetype pos = -1;
    // Scans from the end, stopping at 1 because path[i - 1] is read. For "/a/b/" the separator at
    // 2 has "b" after it, so pos is 1 and the result "/a". For "/a" nothing is found and the root
    // "/" is returned; a bare "a" gives ".".
    for (qsizetype i = path.size() - 2; i >= 1; --i) {
        if (path[i] == QLatin1Char('/') && path[i - 1] != QLatin1Char('/')) {
            qsizetype j = i;
            while (j < path.size() && path[j] == QLatin1Char('/')) {
                ++j;
            }
            if (j < path.size()) {
                pos = i - 1;
                break;
            }
        }
    }
    if (pos > rootEnd) {
        return path.left(pos + 1);
    }
    if (rootEnd > -1) {
        return path.left(rootEnd + 1);
    }
    return QStringLiteral(".");
}

} // namespace DirectoryExtension

namespace FileExtension {

QString resolvedPath(const QString &file)
{
    return DirectoryExtension::resolvedPath(file);
}

QString getPathSeparator(const QString &file)
{
    const QString platform = DirectoryExtension::pathSeparator();
    // A backslash wins even when the path also holds slashes, so the name in "a/b\c" is "c".
    if (file.contains(QLatin1Char('\\')) && platform != QStringLiteral("\\")) {
        return QStringLiteral("\\");
    }
    if (file.contains(QLatin1Char('/'))) {
        return QStringLiteral("/");
    }
    return platform;
}

QString getName(const QString &file)
{
    // split() yields at least one part, so last() is valid for empty input; a trailing separator
    // gives an empty name.
    return file.split(getPathSeparator(file)).last();
}

QString getExtension(const QString &file)
{
    const QString name = getName(file);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.tar.gz" gives "gz" and ".profile" gives "profile".
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString withParent(const QString &file, const QString &folder)
{
    const QString sep = DirectoryExtension::pathSeparator();
    QString path = folder + sep + file;
    // Keeps a folder that already ends in a separator from doubling it: "/" and "a" give "/a".
    return path.replace(sep + sep, sep);
}

QString changeExtension(const QString &file, const QString &extension)
{
    QString name = getName(file);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    // The dot is optional in the argument: "a.txt" with "pdf" or ".pdf" gives "./a.pdf", the "."
    // coming from parentOf().
    name += extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    return withParent(name, DirectoryExtension::parentOf(file));
}

bool deleteSyncIfExists(const QString &file)
{
    // Called only for the folder set-up, which can throw before the file is touched.
    DirectoryExtension::pathSeparator();
    // Only a file counts: a folder (or a link to one) under the name is left alone.
    const QFileInfo info(file);
    // exists() follows links, so a link to a missing target also answers false and stays.
    if (!info.exists() || info.isDir()) {
        return false;
    }
    QFile f(file);
    if (!f.remove()) {
        throw FileSystemException(QStringLiteral("Deletion failed"), file, f.errorString());
    }
    return true;
}

} // namespace FileExtension

} // namespace qv
