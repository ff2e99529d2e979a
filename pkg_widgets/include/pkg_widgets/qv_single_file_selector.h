#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace qv {

// The form field through which the user picks one input file: a framed field with the chosen
// file's name (its full path as the tooltip) and a folder button that opens the file-open
// dialog. The dialog starts in the current file's folder or in the folder remembered from the
// last pick ("last.folder" through IApplication), walking up past folders that are gone. The
// choice is remembered and handed to `onSelected`.
class QVSingleFileSelector : public QWidget
{
public:
    struct Options
    {
        // The owner's key, the form's id: a new key gives a fresh, empty selector.
        QString key {};
        bool disabled = false;
        // The field's name ("korv briefing") and the dialog's title, which is also the field's
        // caption while no file is chosen and the folder button's tooltip.
        QString label {};
        QString title {};
        // The chosen file's path is remembered under this key followed by ".file".
        QString preferenceKey = QStringLiteral("last.folder");
        QStringList extensions = { QStringLiteral("xlsx") };
        std::function<void(const QString &file)> onSelected {};
        // The current file, if any.
        std::optional<QString> file {};
    };

    // The preference under which the folder of the last pick is kept.
    static constexpr const char *kLastFolderKey = "last.folder";

    // Needs a QVProvider<IApplication> above `parent` by the time the button is pressed.
    explicit QVSingleFileSelector(Options options, QWidget *parent = nullptr);

    // The owner's rebuild: takes the new options and shows their file; a different key starts
    // afresh, as a new selector would.
    void setOptions(Options options);

    const Options &options() const { return m_options; }

    // The shown file's name and resolved path; empty while none is known.
    const QString &fileName() const { return m_fileName; }

    const QString &filePath() const { return m_filePath; }

    // True while the dialog is open.
    bool isBusy() const { return m_busy; }

    // The folder button's action: opens the dialog in the start folder and takes the pick.
    // Does nothing while disabled or busy. A dialog that fails leaves the selector idle and
    // passes its exception on.
    void select();

    // The folder the dialog opens in for `startPath`: the path resolved and treated as a
    // folder, walked up while it is not an existing folder and still has a parent; an empty
    // path stands for the working folder.
    static QString startFolder(const QString &startPath);

protected:
    // Space and Enter on the focused field open the dialog, as the folder button does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateText();
    void rebuild();
    void setBusy(bool busy);

    Options m_options;
    QString m_fileName;
    QString m_filePath;
    std::optional<QString> m_file;
    bool m_busy = false;
    quint64 m_generation = 0;
    QHBoxLayout *m_row = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace qv
