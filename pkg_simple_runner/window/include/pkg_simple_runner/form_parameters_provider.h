#pragma once

#include <pkg_state_management/qv_change_notifier.h>

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace qv {

// Base of an application's form parameters: the values one job needs, edited in the form and
// copied into the task queue. The shell knows the id and the input file; an application
// supplies create() and doValidate() and may add keys of its own to the JSON form (override
// toJson() and fromJson(), calling the base first). Beside the input file the parameters can be
// kept in a side file with the extension "gui". Window thread only.
class FormParametersProvider : public QVChangeNotifier
{
public:
    FormParametersProvider();

    // Identifies one parameter set: a new version-4 UUID at construction and at every clear().
    const QString &id() const { return m_id; }

    // Stores the id and notifies when it differs from the current one.
    void setId(const QString &id);

    // The input file's path, or no value.
    const std::optional<QString> &file() const { return m_file; }

    // Stores the file (also one of the same path: a new choice), reads the side file beside it
    // when there is one, then notifies once. The chosen file stays the input: a side file
    // naming another input logs a warning in the log store and that entry is ignored; a side
    // file that cannot be read or is no JSON object logs an error there and the file is used
    // without it. Never throws for the side file.
    void setFile(const QString &path);

    // The JSON form: "file" is the resolved path of the file, or null. Subclasses add keys.
    virtual QJsonObject toJson() const;

    // Takes "file" out of the map (absent or null: no file; a text: the file at that path);
    // what is left is the subclass's. Does not notify. Throws std::invalid_argument when
    // "file" is neither text nor null.
    virtual void fromJson(QJsonObject &json);

    // A new id (without notifying for it); when a file is set, drops it and notifies.
    void clear();

    // create(), then fromJson(toJson()) on the new object: the same file, its own new id.
    std::unique_ptr<FormParametersProvider> copy() const;

    // Writes the side file when a file is set and the JSON form holds two keys or more.
    // Throws the file system's error when it cannot be written.
    virtual void doWriteToGuiJson();

    // A fresh object of the application's class.
    virtual std::unique_ptr<FormParametersProvider> create() const = 0;

    // Validates, stores the outcome with MyFormIsValidProvider::setValid and returns it.
    virtual bool doValidate(QWidget *context) = 0;

    // "FormParametersProvider(id: <id>, file: <resolved path or null>)".
    QString toString() const;

    // The side file of an input: same folder and base name, extension "gui".
    static QString guiJsonPath(const QString &inputPath);

    // The JSON text as stored in a side file for the given user name (indented by two blanks,
    // "/<name>/" written as "/<username>/"); no user name leaves the text unchanged.
    static QString encodeGuiJson(const QJsonObject &json, const std::optional<QString> &userName);

    // The reverse of encodeGuiJson's substitution.
    static QString decodeUserName(const QString &text, const std::optional<QString> &userName);

private:
    void readFromGuiJson();

    QString m_id;
    std::optional<QString> m_file;
};

} // namespace qv
