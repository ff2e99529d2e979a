#pragma once

#include <pkg_core/qv_exceptions.h>

namespace qv {

// A misuse of the kit's screen mechanisms (two overlays with one tag, an overlay without its
// anchor): a fault of the program, with a one-line summary and a description that says what to
// do. The text form is the summary, a line break and the description.
class QVToolkitError : public QVException
{
public:
    QVToolkitError(QString summary, QString description);

    const QString &summary() const { return m_summary; }

    const QString &description() const { return m_description; }

    bool isError() const override { return true; }

    QString toString() const override;

private:
    QString m_summary;
    QString m_description;
};

} // namespace qv
