#pragma once

#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_simple_runner/worker.h>
#include <pkg_simple_runner/worker_parameters.h>

#include <QJsonObject>
#include <QString>

#include <memory>

namespace qv::test {

// An application's form as the shell sees it: valid when a file is set. With an extra key it
// carries a "mode" of its own in the JSON form (and so writes a side file).
class TestForm : public FormParametersProvider
{
public:
    explicit TestForm(MyFormIsValidProvider *valid = nullptr, bool extraKey = false)
        : m_valid(valid)
        , m_extraKey(extraKey)
    { }

    std::unique_ptr<FormParametersProvider> create() const override
    {
        return std::make_unique<TestForm>(m_valid, m_extraKey);
    }

    bool doValidate(QWidget *) override
    {
        const bool valid = file().has_value();
        if (m_valid) {
            m_valid->setValid(valid);
        }
        return valid;
    }

    QJsonObject toJson() const override
    {
        QJsonObject json = FormParametersProvider::toJson();
        if (m_extraKey) {
            json.insert(QStringLiteral("mode"), m_mode);
        }
        return json;
    }

    void fromJson(QJsonObject &json) override
    {
        FormParametersProvider::fromJson(json);
        if (m_extraKey) {
            m_mode = json.take(QStringLiteral("mode")).toString();
        }
    }

    QString m_mode = QStringLiteral("fast");

private:
    MyFormIsValidProvider *m_valid = nullptr;
    bool m_extraKey = false;
};

// The jobs of the tests, chosen by the start of the input file's name:
//  "chatty"  texts, a log entry, a crumb, a registration and the closing text;
//  "quiet"   nothing;
//  "warn"    one warning entry;
//  "abort"   registers an abort port and waits on it; "abortack" also acknowledges the abort;
//  "format"  sends a row, then fails with an exception without a stack trace;
//  "range"   sends a row, then fails with an error that carries a stack trace;
//  "bare"    fails with an error without a message;
//  "number"  fails with a thrown number;
//  "hold"    sends "held", then waits until the test releases it (holdRelease()), deaf to an
//            abort, as a job waiting for the office suite is.
class TestJobParameters : public WorkerParameters
{
public:
    TestJobParameters(const WorkerParameters &base, QString file)
        : WorkerParameters(base)
        , m_file(std::move(file))
    { }

    std::unique_ptr<WorkerParameters> clone() const override
    {
        return std::make_unique<TestJobParameters>(*this);
    }

    const QString &file() const { return m_file; }

private:
    QString m_file;
};

void testJob(const WorkerParameters &parameters);

// Releases one waiting "hold" job.
void releaseHold();

std::unique_ptr<WorkerParameters> testParameters(
    QWidget *context, FormParametersProvider &form, const WorkerParameters &base);

inline Worker testWorker()
{
    return Worker { &testJob, &testParameters };
}

} // namespace qv::test
