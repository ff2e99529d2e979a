#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Reading and writing whole files in tests. A file that cannot be opened adds a test failure
// that names it, so that a missing output shows as such rather than as an empty comparison.
// Header-only, so that tests with GoogleTest's own main can use it too.
namespace qv::test {

// The file's bytes; empty bytes (and a test failure) when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": "
                      << file.errorString().toStdString();
        return {};
    }
    return file.readAll();
}

// The file's text, read as UTF-8.
inline QString readText(const QString &path)
{
    return QString::fromUtf8(readFile(path));
}

// The file's lines, split at "\n"; a final line break ends the last line and starts none.
inline QStringList readLines(const QString &path)
{
    QString text = readText(path);
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text.split(QLatin1Char('\n'));
}

// Writes `bytes` to the file, replacing what it held; the folder must exist.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": "
                      << file.errorString().toStdString();
    }
}

// Writes the text as UTF-8.
inline void writeText(const QString &path, const QString &text)
{
    writeFile(path, text.toUtf8());
}

} // namespace qv::test
