#pragma once

#include <pkg_simple_runner/worker_parameters.h>

#include <QString>

#include <memory>

namespace qv {

// What one briefing run hands to the background worker: the shell's send port and texts, and
// the input briefing file.
class KorvBriefingToVyrBriefingWorkerParameters : public WorkerParameters
{
public:
    KorvBriefingToVyrBriefingWorkerParameters(const WorkerParameters &base, QString file)
        : WorkerParameters(base)
        , m_file(std::move(file))
    { }

    std::unique_ptr<WorkerParameters> clone() const override
    {
        return std::make_unique<KorvBriefingToVyrBriefingWorkerParameters>(*this);
    }

    // The input briefing's path.
    const QString &file() const { return m_file; }

private:
    QString m_file;
};

} // namespace qv
