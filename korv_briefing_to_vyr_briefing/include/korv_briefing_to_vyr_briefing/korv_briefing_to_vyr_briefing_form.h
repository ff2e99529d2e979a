#pragma once

#include <QString>
#include <QWidget>

namespace qv {

// The application's part of the runner page: one file selector for the briefing workbook. It
// holds no state: it shows the form parameters provided above it
// (KorvBriefingToVyrBriefingFormParametersProvider), is dimmed and ignores input while a job
// runs (BusyProvider) and takes its hint from the application's texts in the language of the
// QVLocaleModel above it. A new form id (the form
// cleared, or a queue item loaded into it) gives a fresh selector.
class KorvBriefingToVyrBriefingForm : public QWidget
{
    Q_OBJECT

public:
    // The label of the selector, the same in every language.
    static constexpr const char *kLabel = "korv briefing";

    explicit KorvBriefingToVyrBriefingForm(QWidget *parent = nullptr);

private:
    // The selector's report of a chosen file: the form takes the file (and its side file) and
    // validates, which sets the form-valid flag.
    static void _ON_FileSelected(QWidget *context, const QString &file);
};

} // namespace qv
