/*
 * Turns a reported error into text, writes it and its stack trace to a line writer, then tries to
 * mail it. The settings are looked up anew for each report, after those lines are written, so a
 * failing lookup or mail does not cost the local output.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_simple_runner/error_hook.h>

#include <cstdio>

namespace qv {

ErrorHook::ErrorHook(SettingsLookup lookup, std::shared_ptr<ShellMail> mail, LineWriter writer)
    : m_lookup(std::move(lookup))
    , m_mail(std::move(mail))
    , m_writer(std::move(writer))
{
    if (!m_writer) {
        m_writer = [](const QString &line) {
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            std::fflush(stderr);
        };
    }
}

void ErrorHook::operator()(const QVErrorReport &report) const
{
    const QString text = exceptionText(report.error);
    const QString stackText = exceptionStackTrace(report.error);
    // An empty trace becomes nullopt, which the writer below shows as null.
    const std::optional<QString> stack =
        stackText.isEmpty() ? std::nullopt : std::optional<QString>(stackText);
    // The toolkit's own dump goes through the (silenced) debug printer.
    debugPrint(text);
    if (report.information) {
        debugPrint(*report.information);
    }
    m_writer(text);
    m_writer(stack.value_or(QStringLiteral("null")));
    // An exception from the lookup or the mail is caught here and written as one more line.
    try {
        const std::optional<FeedbackData> data = m_lookup ? m_lookup() : std::nullopt;
        if (!data) {
            m_writer(QStringLiteral("No mail settings: the error is not mailed"));
            return;
        }
        if (m_mail) {
            m_mail->sendCrash(*data, text, stack);
        }
    } catch (...) {
        m_writer(exceptionText(std::current_exception()));
    }
}

} // namespace qv
