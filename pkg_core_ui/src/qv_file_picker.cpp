/*
 * Lets the user choose one file and hands it back with an open read stream. pick() takes the
 * dialog from a shared slot, or makes a QFileDialog one when the slot is empty, and passes it the
 * type group and start folder. A chosen path is turned into a file record, while a cancelled
 * dialog gives an empty result. Failures on the way are logged and thrown on.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core_ui/qv_file_picker.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

namespace qv {

QString QVPlatformFile::toString() const
{
    const QString bytesText =
        bytes ? QStringLiteral("[%1 bytes]").arg(bytes->size()) : QStringLiteral("null");
    const QString streamText = readStream
        ? QString::fromLatin1(readStream->metaObject()->className())
        : QStringLiteral("null");
    return QStringLiteral("QVPlatformFile(path ") + path + QStringLiteral(", name: ") + name
        + QStringLiteral(", bytes: ") + bytesText + QStringLiteral(", readStream: ") + streamText
        + QStringLiteral(", size: ") + QString::number(size) + QStringLiteral(")");
}

// Mixes the same four fields that operator== compares, the stream by its address, so equal files
// hash alike. A field added to one must be considered in the other; bytes is in neither.
size_t qHash(const QVPlatformFile &file, size_t seed)
{
    return ::qHash(file.path, seed) ^ ::qHash(file.name, seed)
        ^ ::qHash(reinterpret_cast<quintptr>(file.readStream.get()), seed)
        ^ ::qHash(file.size, seed);
}

QString QVFilePickerResult::path() const
{
    // QList::first() must not be called on an empty list.
    if (files.isEmpty()) {
        throw RangeError(QStringLiteral("No element"));
    }
    return files.first().path;
}

QString QVFileTypeGroup::groupLabel() const
{
    return label + QStringLiteral(" ([") + extensions.join(QStringLiteral(", "))
        + QStringLiteral("])");
}

// Extensions {"xlsx", "xls"} under "Excel" give "Excel ([xlsx, xls]) (*.xlsx *.xls)": commas in
// the label, but blanks between the patterns, as QFileDialog expects.
QString QVFileTypeGroup::nameFilter() const
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns << QStringLiteral("*.") + extension;
    }
    return groupLabel() + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
        + QStringLiteral(")");
}

void QVQtFileOpenDialog::configure(
    QFileDialog &dialog, const QVFileTypeGroup &group, const QString &initialFolder)
{
    dialog.setWindowTitle(group.label);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(group.nameFilter());
    dialog.setDirectory(initialFolder);
}

std::optional<QString> QVQtFileOpenDialog::openFile(
    const QVFileTypeGroup &group, const QString &initialFolder)
{
    // Without an active window the parent is null and the dialog stands alone.
    QFileDialog dialog(QApplication::activeWindow());
    configure(dialog, group, initialFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first();
}

namespace {

// Returns a reference, so setDialog() can assign through it; a null pointer stands for the
// QFileDialog implementation.
std::shared_ptr<QVFileOpenDialog> &dialogSlot()
{
    static std::shared_ptr<QVFileOpenDialog> dialog;
    return dialog;
}

QVPlatformFile platformFile(const QString &path)
{
    const QFileInfo info(path);
    // Also refuses a directory, not just a path that does not exist.
    if (!info.isFile()) {
        throw FileSystemException(
            QStringLiteral("Cannot retrieve length of file"), path, QStringLiteral("No such file"));
    }
    // Shared ownership: the file stays open until the last copy of the record lets go of the
    // stream, unless someone closes it earlier.
    auto stream = std::make_shared<QFile>(path);
    if (!stream->open(QIODevice::ReadOnly)) {
        throw FileSystemException(QStringLiteral("Cannot open file"), path, stream->errorString());
    }
    return QVPlatformFile { .path = path,
        .name = info.fileName(),
        .bytes = std::nullopt,
        .readStream = std::move(stream),
        .size = info.size() };
}

} // namespace

QVFilePickerResult QVFilePicker::pick(
    const QString &label, const QString &initialFolder, const QStringList &extensions)
{
    const auto &log = QVLogger::get(QStringLiteral("QVFilePicker"));
    log.info(QStringLiteral("QVFilePicker.pick()"));
    try {
        // A copy of the pointer, not a reference to the slot, keeps the dialog alive if
        // setDialog() is called while openFile() is still running.
        std::shared_ptr<QVFileOpenDialog> dialog = dialogSlot();
        if (!dialog) {
            dialog = std::make_shared<QVQtFileOpenDialog>();
        }
        const auto chosen = dialog->openFile(QVFileTypeGroup { label, extensions }, initialFolder);
        QVFilePickerResult result;
        if (chosen) {
            result.files.push_back(platformFile(*chosen));
        }
        return result;
    } catch (...) {
        const auto error = std::current_exception();
        const QString stack = exceptionStackTrace(error);
        log.severe(QStringLiteral("QVFilePicker.pick() error: ") + exceptionText(error),
            exceptionText(error), stack);
        // A bare throw passes on the exception being handled with its own type, so callers can
        // still catch FileSystemException.
        throw;
    }
}

void QVFilePicker::setDialog(std::shared_ptr<QVFileOpenDialog> dialog)
{
    dialogSlot() = std::move(dialog);
}

} // namespace qv
