#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFileDialog;

namespace qv {

// One picked file.
struct QVPlatformFile
{
    QString path; // as the dialog gives it
    QString name;
    std::optional<QByteArray> bytes; // the picker does not read the content
    std::shared_ptr<QIODevice> readStream; // opened by the picker at the file's start
    qint64 size = 0;

    // Equal when path, name and size are equal and both hold the very same read stream (so two
    // picks of one file differ); bytes do not count.
    friend bool operator==(const QVPlatformFile &a, const QVPlatformFile &b)
    {
        return a.path == b.path && a.name == b.name && a.size == b.size
            && a.readStream == b.readStream;
    }

    // "QVPlatformFile(path <path>, name: <name>, bytes: <bytes>, readStream: <stream>,
    // size: <size>)", with "null" for what is absent.
    QString toString() const;
};

size_t qHash(const QVPlatformFile &file, size_t seed = 0);

// What a pick gave: no file (cancelled) or one.
struct QVFilePickerResult
{
    QList<QVPlatformFile> files;

    bool isEmpty() const { return files.isEmpty(); }

    bool isNotEmpty() const { return !files.isEmpty(); }

    // The first file's path. Throws qv::RangeError "No element" when there is no file: ask
    // isNotEmpty() first.
    QString path() const;
};

// The one group of file types a pick offers.
struct QVFileTypeGroup
{
    QString label; // e.g. "Excel"
    QStringList extensions; // without dots, e.g. {"xlsx"}

    // The group's label as the dialog shows it: the label, a blank and the extension list in
    // brackets within parentheses, e.g. "Excel ([xlsx])".
    QString groupLabel() const;

    // The QFileDialog name filter: the group label followed by the patterns, e.g.
    // "Excel ([xlsx]) (*.xlsx)".
    QString nameFilter() const;
};

// The platform's file-open dialog for one file, behind an interface so that tests put a fake in
// its place.
class QVFileOpenDialog
{
public:
    virtual ~QVFileOpenDialog() = default;

    // Shows the dialog starting in `initialFolder`; the chosen file's path, or no value when the
    // user cancelled. May throw when the dialog cannot be shown.
    virtual std::optional<QString> openFile(
        const QVFileTypeGroup &group, const QString &initialFolder) = 0;
};

// The QFileDialog implementation (modal, parented to the active window).
class QVQtFileOpenDialog : public QVFileOpenDialog
{
public:
    std::optional<QString> openFile(
        const QVFileTypeGroup &group, const QString &initialFolder) override;

    // Sets `dialog` up as openFile() shows it: one existing file, the group's name filter,
    // `initialFolder`, the group's label as caption.
    static void configure(
        QFileDialog &dialog, const QVFileTypeGroup &group, const QString &initialFolder);
};

// Picking the input file (logger "QVFilePicker").
class QVFilePicker
{
public:
    // Opens the file-open dialog for one file of `extensions` (this system offers xlsx only)
    // under the type group `label`, starting in `initialFolder`; gives the picked file with a
    // read stream opened on it, or an empty result when the dialog was cancelled. A failure of
    // the dialog or of the file is logged at SEVERE as "QVFilePicker.pick() error: " and the
    // error, and thrown on unchanged.
    static QVFilePickerResult pick(const QString &label, const QString &initialFolder,
        const QStringList &extensions = { QStringLiteral("xlsx") });

    // Replaces the dialog (tests); nullptr restores the QFileDialog one.
    static void setDialog(std::shared_ptr<QVFileOpenDialog> dialog);
};

} // namespace qv
