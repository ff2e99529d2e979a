#pragma once

#include <pkg_core/qv_microtask_application.h>
#include <pkg_simple_runner/feedback_data.h>
#include <pkg_simple_runner/shell_mail.h>

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

// The error hook of the window: every error that escapes a handler is written to standard
// error (its text, then its stack or "null") and mailed to the maker when the mail settings
// are provided at the root. The report's information line goes only to the console dump (the
// debug printer), after the error's text. It never passes an error on.
class ErrorHook
{
public:
    // Finds the mail settings at the root; throws (the failure's text goes to standard error)
    // or gives none when there is no tree or no settings yet.
    using SettingsLookup = std::function<std::optional<FeedbackData>()>;
    using LineWriter = std::function<void(const QString &line)>;

    ErrorHook(SettingsLookup lookup, std::shared_ptr<ShellMail> mail, LineWriter writer = {});

    void operator()(const QVErrorReport &report) const;

private:
    SettingsLookup m_lookup;
    std::shared_ptr<ShellMail> m_mail;
    LineWriter m_writer;
};

} // namespace qv
