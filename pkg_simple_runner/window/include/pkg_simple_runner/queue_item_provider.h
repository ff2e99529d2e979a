#pragma once

#include <pkg_core_ui/qv_log_info.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <QList>
#include <QString>

#include <memory>

namespace qv {

// One queued task: its own copy of the form's parameters, the processed flag of the current
// pass, the selected flag of the queue list and the errors and warnings of its last completed
// run. Window thread only.
class QueueItemProvider : public QVChangeNotifier
{
public:
    explicit QueueItemProvider(std::unique_ptr<FormParametersProvider> formParameters);

    FormParametersProvider &formParameters() const { return *m_formParameters; }

    const QList<QVLogInfo> &warnings() const { return m_warnings; }

    const QList<QVLogInfo> &errors() const { return m_errors; }

    bool processed() const { return m_processed; }

    bool selected() const { return m_selected; }

    // Store the flag; notify only when it changes.
    void setProcessed(bool processed);
    void setSelected(bool selected);

    // Replace the list by the given entries, in their order; always notify.
    void setWarnings(const QList<QVLogInfo> &warnings);
    void setErrors(const QList<QVLogInfo> &errors);

    // "QueueItem(formParameters: ..., warnings: [...], errors: [...], processed: false,
    // selected: false)".
    QString toString() const;

private:
    std::unique_ptr<FormParametersProvider> m_formParameters;
    QList<QVLogInfo> m_warnings;
    QList<QVLogInfo> m_errors;
    bool m_processed = false;
    bool m_selected = false;
};

} // namespace qv
