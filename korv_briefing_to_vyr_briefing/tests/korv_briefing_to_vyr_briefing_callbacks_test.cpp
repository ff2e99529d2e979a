/*
 * Checks how a form and the base parameters become the briefing worker's own parameters, and what
 * is refused on the way. The parameters callback takes the file from the form and the port and
 * texts from the base, and the worker callback in turn needs parameters of that derived class. A
 * wrong or empty form ends in std::invalid_argument, wrong parameters in std::bad_cast.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_callbacks.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/receive_port.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

// A form of another application.
struct OtherForm : FormParametersProvider
{
    std::unique_ptr<FormParametersProvider> create() const override
    {
        return std::make_unique<OtherForm>();
    }

    bool doValidate(QWidget *) override { return file().has_value(); }
};

using BriefingForm = KorvBriefingToVyrBriefingFormParametersProvider;

TEST(BriefingCallbacks, ParametersCarryTheBasePortTextsAndTheFormsFile)
{
    ReceivePort port;
    const WorkerParameters base(port.sendPort(), std::make_shared<SimpleRunnerTextNl>());
    BriefingForm form;
    form.setFile(QStringLiteral("/data/wk12_korv.xlsx"));

    const Worker worker = korvBriefingToVyrBriefingWorker();
    EXPECT_EQ(worker.workerCallback, &korv_briefing_to_vyr_briefingWorkerCallback);
    // The context is null here, so the callback has to get its values from the form and the base
    // and not from a widget tree.
    const std::unique_ptr<WorkerParameters> parameters =
        worker.parametersCallback(nullptr, form, base);
    const auto *briefing =
        dynamic_cast<const KorvBriefingToVyrBriefingWorkerParameters *>(parameters.get());
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(briefing->file(), QStringLiteral("/data/wk12_korv.xlsx"));
    EXPECT_TRUE(briefing->sendPort() == base.sendPort());
    EXPECT_TRUE(briefing->text().isDutch());
    // The copy that travels to the worker keeps the class and the file.
    const std::unique_ptr<WorkerParameters> copy = parameters->clone();
    // The clone is made through a base pointer: a derived class without its own clone would be cut
    // down to the base, and this cast would give null.
    ASSERT_NE(dynamic_cast<const KorvBriefingToVyrBriefingWorkerParameters *>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<const KorvBriefingToVyrBriefingWorkerParameters &>(*copy).file(),
        QStringLiteral("/data/wk12_korv.xlsx"));
}

TEST(BriefingCallbacks, AFormWithoutFileOrOfAnotherKindIsRefused)
{
    ReceivePort port;
    const WorkerParameters base(port.sendPort(), std::make_shared<SimpleRunnerTextEn>());
    BriefingForm empty;
    EXPECT_THROW(korv_briefing_to_vyr_briefingWorkerParametersCallback(nullptr, empty, base),
        std::invalid_argument);
    OtherForm other;
    // The file is set, so the refusal is due to the form's class and not to a missing file.
    other.setFile(QStringLiteral("/data/wk12_korv.xlsx"));
    EXPECT_THROW(korv_briefing_to_vyr_briefingWorkerParametersCallback(nullptr, other, base),
        std::invalid_argument);
}

TEST(BriefingCallbacks, WorkerCallbackRefusesOtherParameters)
{
    ReceivePort port;
    const WorkerParameters base(port.sendPort(), std::make_shared<SimpleRunnerTextEn>());
    // std::bad_cast is what a failed dynamic_cast to a reference throws; plain base parameters
    // carry no briefing file.
    EXPECT_THROW(korv_briefing_to_vyr_briefingWorkerCallback(base), std::bad_cast);
}

} // namespace
} // namespace qv
