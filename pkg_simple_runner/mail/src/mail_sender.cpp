#include "runner_support_p.h"

#include <pkg_core/qv_environment.h>
#include <pkg_simple_runner/mail_sender.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLocale>
#include <QObject>

#include <curl/curl.h>
#include <deque>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

namespace qv {

namespace {

// The maker's relay, unless a setting names another.
const QString kDefaultRelay = QStringLiteral("mail.quarnvelmstad.nl");

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value in RFC 2047 form when it holds anything but printable ASCII.
QByteArray headerText(const QString &text)
{
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return text.toLatin1();
    }
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// An address as it may stand in a header or the envelope: no line breaks, no angle brackets.
QByteArray cleanAddress(const QString &address)
{
    QString clean = address.trimmed();
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    clean.remove(QLatin1Char('<'));
    clean.remove(QLatin1Char('>'));
    return clean.toUtf8();
}

QByteArray messageId(const QString &from)
{
    const QByteArray address = cleanAddress(from);
    const qsizetype at = address.lastIndexOf('@');
    const QByteArray domain = at >= 0 ? address.mid(at + 1) : QByteArray("localhost");
    return '<' + runner::newId().toLatin1() + '@' + domain + '>';
}

QList<QByteArray> headerLines(const MailMessage &message)
{
    QList<QByteArray> lines;
    // The zone as a numeric offset, as mail wants it.
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    lines << "Date: "
            + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1()
            + QStringLiteral("%1%2%3")
                  .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                  .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                  .arg((qAbs(offset) % 3600) / 60, 2, 10, QLatin1Char('0'))
                  .toLatin1();
    QString name = message.fromName;
    name.remove(QLatin1Char('"'));
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    lines << "From: " + headerText(name) + " <" + cleanAddress(message.from) + '>';
    lines << "To: <" + cleanAddress(message.to) + '>';
    if (!message.cc.isEmpty()) {
        QList<QByteArray> cc;
        for (const QString &address : message.cc) {
            cc << '<' + cleanAddress(address) + '>';
        }
        lines << "Cc: " + cc.join(", ");
    }
    QString subject = message.subject;
    subject.replace(QLatin1Char('\r'), QLatin1Char(' '));
    subject.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << "Subject: " + headerText(subject);
    lines << "Message-ID: " + messageId(message.from);
    lines << "MIME-Version: 1.0";
    return lines;
}

struct CurlSlist
{
    curl_slist *list = nullptr;

    ~CurlSlist() { curl_slist_free_all(list); }

    void append(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

// The MIME tree: text and HTML as alternatives, the screenshot beside them as an attachment
// that the HTML refers to by its content id.
curl_mime *buildMime(CURL *curl, const MailMessage &message, CurlSlist &partHeaders)
{
    curl_mime *mime = curl_mime_init(curl);
    curl_mime *alternative = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(alternative);
    const QByteArray text = message.text.toUtf8();
    curl_mime_data(part, text.constData(), size_t(text.size()));
    curl_mime_type(part, "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");
    part = curl_mime_addpart(alternative);
    const QByteArray html = message.html.toUtf8();
    curl_mime_data(part, html.constData(), size_t(html.size()));
    curl_mime_type(part, "text/html; charset=UTF-8");
    curl_mime_encoder(part, "quoted-printable");
    part = curl_mime_addpart(mime);
    curl_mime_subparts(part, alternative);
    curl_mime_type(part, "multipart/alternative");
    if (message.attachment) {
        const MailAttachment &file = *message.attachment;
        part = curl_mime_addpart(mime);
        curl_mime_data(part, file.data.constData(), size_t(file.data.size()));
        curl_mime_type(part, file.contentType.toLatin1().constData());
        curl_mime_filename(part, file.fileName.toUtf8().constData());
        curl_mime_encoder(part, "base64");
        partHeaders.append("Content-ID: " + file.contentId.toLatin1());
        curl_mime_headers(part, partHeaders.list, 0);
    }
    return mime;
}

MailResult sendNow(const MailSettings &settings, const MailMessage &message)
{
    MailResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("Cannot start the mail client");
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlSlist headers;
    for (const QByteArray &line : headerLines(message)) {
        headers.append(line);
    }
    CurlSlist recipients;
    recipients.append('<' + cleanAddress(message.to) + '>');
    for (const QString &address : message.cc) {
        recipients.append('<' + cleanAddress(address) + '>');
    }
    CurlSlist partHeaders;
    curl_mime *mime = buildMime(curl, message, partHeaders);
    const QByteArray url =
        "smtp://" + settings.host.toUtf8() + ':' + QByteArray::number(settings.port);
    const QByteArray from = '<' + cleanAddress(message.from) + '>';
    const QByteArray caFile = settings.caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(settings.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        long response = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
        result.sent = true;
        result.report = QStringLiteral("Message sent: %1").arg(response);
    } else {
        result.error = QString::fromUtf8(curl_easy_strerror(code));
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        if (!detail.isEmpty() && detail != result.error) {
            result.error += QStringLiteral(": ") + detail;
        }
    }
    curl_mime_free(mime);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace

MailSettings MailSettings::fromEnvironment()
{
    const QString file = QStringLiteral("app_qv.env");
    MailSettings settings;
    settings.host =
        settingFromEnvironment(file, QStringLiteral("QV_MAIL_RELAY")).value_or(kDefaultRelay);
    bool ok = false;
    const int port =
        settingFromEnvironment(file, QStringLiteral("QV_MAIL_PORT")).value_or(QString()).toInt(&ok);
    if (ok && port > 0 && port < 65536) {
        settings.port = port;
    }
    settings.caFile =
        settingFromEnvironment(file, QStringLiteral("QV_MAIL_CA_FILE")).value_or(QString());
    return settings;
}

QEvent::Type outcomeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

struct MailSender::State
{
    struct Job
    {
        MailMessage message;
        std::function<void(const MailResult &)> done;
    };

    struct Outcome
    {
        std::function<void(const MailResult &)> done;
        MailResult result;
    };

    // Lives on the thread that made the sender. Each event it gets hands one outcome to its
    // callback. The event carries nothing: jobs and outcomes pass only through the state's
    // mutex, which orders the writes of one thread before the reads of the other (also for
    // ThreadSanitizer, which cannot see the locking inside Qt's event queue).
    class Receiver : public QObject
    {
    public:
        explicit Receiver(State *state)
            : m_state(state)
        { }

    protected:
        // Only the sender thread posts to this object. The event is not read: it was made on
        // that thread, outside the mutex.
        void customEvent(QEvent *) override
        {
            std::optional<Outcome> outcome;
            {
                std::lock_guard lock(m_state->mutex);
                if (!m_state->outcomes.empty()) {
                    outcome = std::move(m_state->outcomes.front());
                    m_state->outcomes.pop_front();
                }
            }
            // The callback may end the sender, and this object with it: nothing after it.
            if (outcome && outcome->done) {
                outcome->done(outcome->result);
            }
        }

    private:
        State *m_state; // owns this object
    };

    MailSettings settings;
    std::mutex mutex;
    // One release per queued job, and one to stop.
    std::counting_semaphore<> pending { 0 };
    std::deque<Job> jobs;
    std::deque<Outcome> outcomes;
    bool stopping = false;
    std::thread thread;
    std::unique_ptr<Receiver> receiver;

    void run()
    {
        while (true) {
            Job job;
            pending.acquire();
            {
                std::lock_guard lock(mutex);
                if (stopping || jobs.empty()) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            MailResult result = sendNow(settings, job.message);
            if (!job.done) {
                continue;
            }
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            outcomes.push_back(Outcome { std::move(job.done), std::move(result) });
            // The receiver outlives this thread: the sender joins it before the receiver goes.
            QCoreApplication::postEvent(receiver.get(), new QEvent(outcomeEventType()));
        }
    }
};

MailSender::MailSender(MailSettings settings)
    : m_state(std::make_shared<State>())
{
    initCurlOnce();
    m_state->settings = std::move(settings);
    m_state->receiver = std::make_unique<State::Receiver>(m_state.get());
    m_state->thread = std::thread([state = m_state.get()] { state->run(); });
}

MailSender::~MailSender()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->jobs.clear();
    }
    m_state->pending.release();
    m_state->thread.join();
    // Outcomes not yet delivered are dropped with the state; their events die with the receiver.
}

const MailSettings &MailSender::settings() const
{
    return m_state->settings;
}

void MailSender::send(MailMessage message, std::function<void(const MailResult &)> done)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(State::Job { std::move(message), std::move(done) });
    }
    m_state->pending.release();
}

} // namespace qv
