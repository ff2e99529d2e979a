#pragma once

#include <pkg_simple_runner/mail_message.h>

#include <QString>

#include <functional>
#include <memory>

namespace qv {

// Where and how the mails go. The relay is reached on port 25 without a login; the connection
// is upgraded with STARTTLS before anything is sent, and the relay's certificate and host name
// are checked, against `caFile` when one is set, else against the system's certificate
// authorities. There is no setting that turns these checks off.
struct MailSettings
{
    QString host;
    int port = 25;
    QString caFile; // PEM file of the authorities to trust; empty: the system's
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000;

    // From app_qv.env or the environment: QV_MAIL_RELAY (the relay's host name, the maker's
    // relay when unset), QV_MAIL_PORT (25 when unset) and QV_MAIL_CA_FILE.
    static MailSettings fromEnvironment();
};

// The outcome of one mail: the relay's last reply on success, else the error's text.
struct MailResult
{
    bool sent = false;
    QString report;
    QString error;
};

// Sends mails through the relay, one after the other, on a thread of its own, so that nothing
// waits for the relay on the window. Each outcome is handed back as an event of the thread that
// made the sender, which must run an event loop; none is handed back once the sender has gone.
class MailSender
{
public:
    explicit MailSender(MailSettings settings);
    ~MailSender(); // waits for the mail being sent (bounded by the timeouts); drops the rest

    MailSender(const MailSender &) = delete;
    MailSender &operator=(const MailSender &) = delete;

    void send(MailMessage message, std::function<void(const MailResult &)> done);

    const MailSettings &settings() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace qv
