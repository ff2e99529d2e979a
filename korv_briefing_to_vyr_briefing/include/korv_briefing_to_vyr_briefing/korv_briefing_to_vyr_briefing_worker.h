#pragma once

#include <korv_briefing_to_vyr_briefing/briefing_conversions.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker_parameters.h>

#include <memory>

namespace qv {

// The briefing job of one run, on the background worker: converts the input briefing into the
// import file pair beside it and reports through the run's port.
class KorvBriefingToVyrBriefingWorker
{
public:
    explicit KorvBriefingToVyrBriefingWorker(KorvBriefingToVyrBriefingWorkerParameters parameters)
        : m_parameters(std::move(parameters))
    { }

    const KorvBriefingToVyrBriefingWorkerParameters &parameters() const { return m_parameters; }

    // Runs the static conversion for inputs whose name starts with "briefing" (any case), the
    // variable one otherwise; then sends the registration of an abort port and
    // "perform work on File: '<path>'". A failing conversion throws and sends neither.
    void run();

    // The variable conversion: reads the input's first sheet, reports each data row, writes the
    // pair and converts it into workbooks. Throws at the first bad row, leaving any earlier pair
    // as it was.
    void generateBriefingVariables();

    // The static conversion: as the variable one, renaming each kept row's PDF in the media
    // folder beside the input.
    void generateBriefingStatics();

    // Gives the PDF of the media name its item name in the media folder, reporting the outcome.
    void renameInputFile(const QString &mediaName, const QString &itemName);

    // Whether the written pair is handed to the office suite (the default). The command-line
    // tool turns it off to run without the suite.
    void setConvertWorkbooks(bool convert) { m_convertWorkbooks = convert; }

private:
    // One of the two streaming conversions of briefing_conversions.h.
    using Conversion = void (*)(
        const QString &, const BriefingSheet &, const BriefingReporter &, TsvLines &, TsvLines &);

    BriefingReporter reporter() const;
    // Reads the input's first sheet, converts it with `convert` into the pair beside the input
    // and hands the pair on.
    void generateBriefing(Conversion convert);
    void convertWorkbooks(const ImportFilePaths &paths);

    KorvBriefingToVyrBriefingWorkerParameters m_parameters;
    bool m_convertWorkbooks = true;
};

// The worker callback: runs the job with the copied parameters, which must be the
// application's (std::bad_cast otherwise).
void korv_briefing_to_vyr_briefingWorkerCallback(const WorkerParameters &parameters);

} // namespace qv
