/*
 * Tests the mail path from end to end: real messages go over TLS to a local relay process, which
 * stores what it received as JSON files for the tests to read back. The fixture makes a
 * certificate authority and the relay certificates once per suite, and a test then starts a relay
 * and points a ShellMail at its port. Outcomes arrive through callbacks, so the tests wait for a
 * notice, a stored message or a removed file before they compare. Further tests drive the error
 * hook, the crash limits and the crash mail text without a relay. The tools are run from fixed
 * paths under /usr/bin, and the expected header line ends in "(linux)".
 */
#include "child_process.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_simple_runner/error_hook.h>
#include <pkg_simple_runner/mail_message.h>
#include <pkg_simple_runner/mail_sender.h>
#include <pkg_simple_runner/shell_mail.h>
#include <test_support/qv_test_support.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::TempDir;
using test::waitUntil;

QVBuildVersion buildVersion()
{
    // The tests expect the subject to show the version as "1.2.3", without the word in front of
    // it.
    return QVBuildVersion(QStringLiteral("pkg_test"), QStringLiteral("Build 1"),
        QStringLiteral("Revision 2"), QStringLiteral("Version 1.2.3"));
}

FeedbackData feedbackData()
{
    // In order: the sender, the main recipient and two copies. The first test checks that these
    // become From, To and Cc.
    return FeedbackData { QStringLiteral("no-reply@maker.test"), QStringLiteral("desk@maker.test"),
        { QStringLiteral("one@maker.test"), QStringLiteral("two@maker.test") } };
}

bool runTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    test::ChildProcess process;
    // finish() gives no value on a timeout, and that also differs from 0. A tool that cannot
    // start, hangs for a minute or exits with an error therefore ends up in the same branch.
    if (!process.start(program, arguments, folder) || process.finish(60000) != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.errorOutput().toStdString();
        return false;
    }
    return true;
}

// A certificate authority of the test, a relay certificate it signed for 127.0.0.1, and a
// second, self-signed relay certificate that no one trusts.
struct Certificates
{
    TempDir dir;
    bool ok = false;

    Certificates()
    {
        const QString openssl = QStringLiteral("/usr/bin/openssl");
        // A fresh elliptic-curve key for each request, stored without a passphrase so that openssl
        // does not stop to ask for one.
        const QStringList ec { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes" };
        QFile ext(dir.file(QStringLiteral("server.ext")));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n");
        ext.close();
        // The order matters: the authority comes first because signing needs ca.pem and ca.key,
        // and the signing request must exist before it can be signed. The chain stops at the first
        // tool that fails and leaves ok false. The rogue certificate uses none of the earlier
        // files.
        ok = runTool(openssl,
                 QStringList { "req", "-x509" } + ec
                     + QStringList { "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                         "/CN=Test mail CA", "-addext", "basicConstraints=critical,CA:TRUE",
                         "-addext", "keyUsage=critical,keyCertSign,cRLSign" },
                 dir.path())
            && runTool(openssl,
                QStringList { "req" } + ec
                    + QStringList { "-keyout", "server.key", "-out", "server.csr", "-subj",
                        "/CN=127.0.0.1" },
                dir.path())
            && runTool(openssl,
                { "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile",
                    "server.ext" },
                dir.path())
            && runTool(openssl,
                QStringList { "req", "-x509" } + ec
                    + QStringList { "-keyout", "rogue.key", "-out", "rogue.pem", "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" },
                dir.path());
    }
};

// The aiosmtpd relay of smtp_peer.py, on a free loopback port, until the object goes.
class Relay
{
public:
    Relay(const QString &cert, const QString &key)
    {
        QStringList arguments { QStringLiteral(QV_TEST_DATA_DIR "/smtp_peer.py"), m_out.path() };
        // Without a certificate the script gets only its output folder, which gives the relay that
        // offers no STARTTLS.
        if (!cert.isEmpty()) {
            arguments << cert << key;
        }
        if (m_process.start(QStringLiteral("/usr/bin/python3"), arguments)) {
            // The relay's first output line is its port. A timeout, an early exit or text that is
            // no number gives 0, which is reported as a failed start below.
            m_port = m_process.readLine(60000).value_or(QByteArray()).trimmed().toInt();
        }
        if (m_port <= 0) {
            ADD_FAILURE() << "the relay did not start: " << m_process.errorOutput().toStdString();
        }
    }

    int port() const { return m_port; }

    // Reads the folder again at each call, so a test can poll it while mails are still coming in.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> result;
        const QDir dir(m_out.path());
        QStringList names = dir.entryList({ QStringLiteral("*.json") }, QDir::Files);
        std::sort(names.begin(), names.end(),
            [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::ReadOnly);
            result << QJsonDocument::fromJson(file.readAll()).object();
        }
        return result;
    }

private:
    // Declared before the process, and so destroyed after it: the relay is killed before its
    // output folder goes.
    TempDir m_out;
    test::ChildProcess m_process; // killed when the relay goes
    int m_port = 0;
};

QByteArray pngBytes()
{
    // A small but real image, encoded in memory, so the tests can compare the attachment byte for
    // byte.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Shares one set of certificates among the tests of a suite, because making them runs openssl four
// times. The pointer is reset after the suite, and a suite derived from this one makes its own
// set.
class Mail : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_certificates = new Certificates; }

    static void TearDownTestSuite()
    {
        delete s_certificates;
        s_certificates = nullptr;
    }

    // A fatal failure here keeps the test body from running without usable certificates.
    void SetUp() override { ASSERT_TRUE(s_certificates->ok); }

    QString certFile(const char *name) const
    {
        return s_certificates->dir.file(QString::fromLatin1(name));
    }

    std::shared_ptr<ShellMail> mailTo(const Relay &relay)
    {
        MailSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = relay.port();
        // Makes the test's own authority the trusted one: server.pem is accepted because it was
        // signed by it, and rogue.pem is not.
        settings.caFile = certFile("ca.pem");
        return std::make_shared<ShellMail>(std::make_shared<MailSender>(settings), buildVersion());
    }

    static Certificates *s_certificates;
};

Certificates *Mail::s_certificates = nullptr;

QStringList addresses(const QJsonArray &array)
{
    QStringList result;
    for (const auto &value : array) {
        result << value.toString();
    }
    return result;
}

TEST_F(Mail, AFeedbackMailArrivesWithItsHeadersBodiesAndScreenshot)
{
    Relay relay(certFile("server.pem"), certFile("server.key"));
    auto mail = mailTo(relay);
    // Markup characters, an accented letter and a line break in one note exercise the HTML
    // escaping, the character set and the line ends.
    const QString note = QStringLiteral("Knop <b>Start</b> & co, één regel\nen nog een");
    const QByteArray png = pngBytes();
    QStringList notices;
    mail->sendFeedback(feedbackData(), note, png, [&](const QString &text, int seconds) {
        notices << text + QStringLiteral(" /%1").arg(seconds);
    });
    // The notice comes after the relay has answered, so the stored message can be read right away.
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList { QStringLiteral("Thank you for your feedback! /15") });

    const auto received = relay.received();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject &message = received[0];
    EXPECT_TRUE(message[QStringLiteral("tls")].toBool());
    EXPECT_EQ(
        message[QStringLiteral("mailFrom")].toString(), QStringLiteral("no-reply@maker.test"));
    // The envelope names the copy recipients next to the main one, while the headers below keep
    // them apart as To and Cc.
    EXPECT_EQ(addresses(message[QStringLiteral("rcptTos")].toArray()),
        (QStringList { "desk@maker.test", "one@maker.test", "two@maker.test" }));
    const QJsonObject headers = message[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("From")].toString(),
        QStringLiteral("pkg_test <no-reply@maker.test>"));
    EXPECT_EQ(headers[QStringLiteral("To")].toString(), QStringLiteral("desk@maker.test"));
    EXPECT_EQ(
        headers[QStringLiteral("Cc")].toString(), QStringLiteral("one@maker.test, two@maker.test"));
    EXPECT_EQ(
        headers[QStringLiteral("Subject")].toString(), QStringLiteral("[FEEDBACK] pkg_test 1.2.3"));
    EXPECT_FALSE(headers[QStringLiteral("Date")].toString().isEmpty());
    EXPECT_TRUE(
        headers[QStringLiteral("Message-ID")].toString().endsWith(QStringLiteral("@maker.test>")));

    const QString header = mailHeaderLine(buildVersion());
    EXPECT_TRUE(header.startsWith(QStringLiteral("pkg_test/1.2.3/")));
    EXPECT_TRUE(header.endsWith(QStringLiteral(" (linux)")));
    const QJsonArray parts = message[QStringLiteral("parts")].toArray();
    QStringList types;
    for (const auto &part : parts) {
        types << part.toObject()[QStringLiteral("type")].toString();
    }
    // The parts are listed with each container before its contents, so the plain text is at index
    // 2, the HTML at 3 and the image at 4. The check is fatal because those indexes are used next.
    ASSERT_EQ(types,
        (QStringList {
            "multipart/mixed", "multipart/alternative", "text/plain", "text/html", "image/png" }));
    const QJsonObject text = parts[2].toObject();
    const QJsonObject html = parts[3].toObject();
    const QJsonObject image = parts[4].toObject();
    for (const auto &part : { text, html }) {
        EXPECT_EQ(part[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
        EXPECT_EQ(part[QStringLiteral("encoding")].toString(), QStringLiteral("quoted-printable"));
    }
    // The lines around the note end in CRLF, while the break inside the note is expected back as a
    // bare line feed.
    EXPECT_EQ(text[QStringLiteral("text")].toString(),
        header + QStringLiteral("\r\n\r\n") + note + QStringLiteral("\r\n"));
    // The note stays one paragraph despite its line break. The image source is the attachment's
    // content id without the angle brackets.
    EXPECT_EQ(html[QStringLiteral("text")].toString(),
        QStringLiteral("<p>") + header.toHtmlEscaped()
            + QStringLiteral("</p><p></p><p>Knop &lt;b&gt;Start&lt;/b&gt; &amp; co, één regel\n"
                             "en nog een</p><p></p><p><img src=\"cid:screenshot@1.0\" "
                             "alt=\"screenshot\"/></p>"));
    EXPECT_EQ(image[QStringLiteral("encoding")].toString(), QStringLiteral("base64"));
    EXPECT_EQ(image[QStringLiteral("disposition")].toString(), QStringLiteral("attachment"));
    EXPECT_EQ(image[QStringLiteral("filename")].toString(), QStringLiteral("screenshot.png"));
    EXPECT_EQ(image[QStringLiteral("contentId")].toString(), QStringLiteral("<screenshot@1.0>"));
    EXPECT_EQ(QByteArray::fromBase64(image[QStringLiteral("base64")].toString().toLatin1()), png);
}

// What the user wrote is on disk before the mail goes and stays there until the relay has
// taken it: a window closed while the relay keeps silent loses nothing, and the next start
// sends it.
TEST_F(Mail, FeedbackIsKeptUntilTheRelayHasTakenItAndTheNextStartSendsIt)
{
    // A data folder of this test's own: other tests keep feedback too.
    TempDir data;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Puts the variable back on leaving the test, also when a fatal assertion returns early.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    const QDir kept(ShellMail::keptFeedbackFolder());
    // Makes sure the new data folder is really in use; otherwise the file counts below would
    // include feedback kept by other tests.
    ASSERT_TRUE(kept.absolutePath().startsWith(data.path())) << kept.absolutePath().toStdString();
    const auto keptFiles = [&] {
        // Sorting by name puts ".png" before ".txt" for the same base, which the indexes below
        // rely on.
        return kept.entryList({ QStringLiteral("feedback-*") }, QDir::Files, QDir::Name);
    };
    const QString note = QStringLiteral("the <b>Start</b> button hides\nsecond line");
    const QByteArray png = pngBytes();
    QStringList notices;
    const auto notice = [&](const QString &text, int) { notices << text; };

    // A relay that takes the connection and never says a word; the window closes meanwhile,
    // and the mail's outcome never comes.
    QTcpServer silent;
    // The connection is never accepted or answered here, so the client gets no greeting and the
    // mail stays undecided.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    {
        MailSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = silent.serverPort();
        settings.caFile = certFile("ca.pem");
        settings.timeoutMs = 3000; // how long the closing waits for the relay
        ShellMail mail(std::make_shared<MailSender>(settings), buildVersion());
        mail.sendFeedback(feedbackData(), note, png, notice);
        // Waits for the connection, so that the end of this block destroys the ShellMail in the
        // middle of a delivery.
        ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    }
    // Gives a late callback the chance to run, so an unwanted notice would show up in the next
    // check.
    test::drainAll();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    const QStringList files = keptFiles();
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(files[0].endsWith(QStringLiteral(".png")) && files[1].endsWith(".txt"));
    QFile keptNote(kept.filePath(files[1]));
    ASSERT_TRUE(keptNote.open(QIODevice::ReadOnly));
    const QString header = mailHeaderLine(buildVersion());
    // The file uses bare line feeds, unlike the mailed body, which is compared with CRLF further
    // down.
    EXPECT_EQ(QString::fromUtf8(keptNote.readAll()), header + "\n\n" + note + "\n");
    QFile keptPng(kept.filePath(files[0]));
    ASSERT_TRUE(keptPng.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptPng.readAll(), png);

    // The next start, with a relay that takes it: the same mail goes out, and only then are
    // the files removed.
    Relay relay(certFile("server.pem"), certFile("server.key"));
    auto next = mailTo(relay);
    // Two files, but one item: the picture belongs to the note with the same base name, so the
    // expected count is 1.
    EXPECT_EQ(next->sendKeptFeedback(feedbackData()), 1);
    // Waits for the files to go and not merely for the mail, because the removal is expected only
    // after the relay's answer.
    ASSERT_TRUE(waitUntil([&] { return keptFiles().isEmpty(); }));
    ASSERT_EQ(relay.received().size(), 1);
    const QJsonArray parts = relay.received()[0][QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("text")].toString(),
        header + QStringLiteral("\r\n\r\n") + note + QStringLiteral("\r\n"));
    EXPECT_EQ(
        QByteArray::fromBase64(parts[4].toObject()[QStringLiteral("base64")].toString().toLatin1()),
        png);
    EXPECT_EQ(next->sendKeptFeedback(feedbackData()), 0);

    // New feedback that the relay takes leaves nothing behind.
    next->sendFeedback(feedbackData(), note, png, notice);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList { QStringLiteral("Thank you for your feedback!") });
    // One mail from the kept files and one from the new feedback.
    EXPECT_EQ(relay.received().size(), 2);
    EXPECT_TRUE(keptFiles().isEmpty());
}

// A note kept at the press of submit is one item: the screenshot joins it, one mail goes, and
// nothing is left for the next start. A note whose window closed before its screenshot was
// taken goes out at the next start, without an image.
TEST_F(Mail, ANoteKeptAtThePressIsOneItemAndOneMail)
{
    TempDir data;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    const QDir kept(ShellMail::keptFeedbackFolder());
    const auto keptFiles = [&] {
        return kept.entryList({ QStringLiteral("feedback-*") }, QDir::Files, QDir::Name);
    };
    Relay relay(certFile("server.pem"), certFile("server.key"));
    const QString header = mailHeaderLine(buildVersion());

    // The window closed before the capture: only the note is on disk.
    {
        auto closed = mailTo(relay);
        const QString note = closed->keepFeedback(QStringLiteral("closed too soon"));
        // An empty path would mean that the note could not be written.
        ASSERT_FALSE(note.isEmpty());
        EXPECT_EQ(keptFiles(), QStringList { QFileInfo(note).fileName() });
        QFile file(note);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), header + "\n\nclosed too soon\n");
    }
    auto next = mailTo(relay);
    EXPECT_EQ(next->sendKeptFeedback(feedbackData()), 1);
    ASSERT_TRUE(waitUntil([&] { return keptFiles().isEmpty(); }));
    ASSERT_EQ(relay.received().size(), 1);
    QJsonArray parts = relay.received()[0][QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 4); // the two bodies, no image
    // Indexes 0 and 1 are the two containers, as in a mail with an image, so the bodies keep their
    // places.
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("text")].toString(),
        header + QStringLiteral("\r\n\r\nclosed too soon\r\n"));
    EXPECT_EQ(parts[3].toObject()[QStringLiteral("text")].toString(),
        QStringLiteral("<p>") + header.toHtmlEscaped()
            + QStringLiteral("</p><p></p><p>closed too soon</p><p></p>"));

    // Kept at the press, mailed with its screenshot once the capture is done.
    const QString note = next->keepFeedback(QStringLiteral("with a picture"));
    const QByteArray png = pngBytes();
    QStringList notices;
    // The last argument is the path of the note kept above, by which the screenshot can join that
    // note instead of starting a second item.
    next->sendFeedback(
        feedbackData(), QStringLiteral("with a picture"), png,
        [&](const QString &text, int) { notices << text; }, note);
    const QString base = QFileInfo(note).completeBaseName();
    // Checked directly after the call, before waiting for the relay: both files must exist under
    // the note's base name.
    EXPECT_EQ(keptFiles(), (QStringList { base + ".png", base + ".txt" }));
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList { QStringLiteral("Thank you for your feedback!") });
    EXPECT_TRUE(keptFiles().isEmpty());
    ASSERT_EQ(relay.received().size(), 2);
    parts = relay.received()[1][QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(
        QByteArray::fromBase64(parts[4].toObject()[QStringLiteral("base64")].toString().toLatin1()),
        png);
    EXPECT_EQ(next->sendKeptFeedback(feedbackData()), 0);
}

// One way for a delivery to be refused, with the certificate the relay shows and the text the
// notice must start with.
struct RefusedCase
{
    const char *name;
    const char *cert; // nullptr: the relay offers no STARTTLS
    const char *key;
    const char *error;
};

// Combines the certificate fixture with the table of refusals, so each row runs as a test of its
// own.
class MailRefused : public Mail, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(MailRefused, NothingIsSentTheNoteIsKeptAndTheNoticeSaysWhy)
{
    const RefusedCase &row = GetParam();
    // A null entry becomes an empty string, which the relay takes as having no certificate.
    Relay relay(row.cert ? certFile(row.cert) : QString(), row.key ? certFile(row.key) : QString());
    auto mail = mailTo(relay);
    QStringList notices;
    mail->sendFeedback(feedbackData(), QStringLiteral("my note"), pngBytes(),
        [&](const QString &text, int seconds) {
            notices << text;
            EXPECT_EQ(seconds, 15);
        });
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_TRUE(relay.received().isEmpty());
    const QString notice = notices.first();
    EXPECT_TRUE(notice.startsWith(QString::fromLatin1(row.error))) << notice.toStdString();
    const qsizetype at = notice.indexOf(QStringLiteral("\nYour feedback was kept in "));
    ASSERT_GT(at, 0) << notice.toStdString();
    // 27 is the length of the text searched for above, its leading line feed included, so the rest
    // of the notice is the path.
    const QString kept = notice.mid(at + 27);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kept.toStdString();
    // Only the end is compared, because the header line in front depends on the machine.
    EXPECT_TRUE(file.readAll().endsWith("\n\nmy note\n"));
    QString png = kept;
    // The picture lies next to the note under the same base name.
    png.replace(QStringLiteral(".txt"), QStringLiteral(".png"));
    EXPECT_TRUE(QFile::exists(png));
}

// The rogue certificate does carry the right IP address, so its row fails on trust and not on a
// wrong name. The last argument takes each test's name from its row.
INSTANTIATE_TEST_SUITE_P(, MailRefused,
    ::testing::Values(RefusedCase { "NoStartTls", nullptr, nullptr, "Requested SSL level failed" },
        RefusedCase { "UntrustedCertificate", "rogue.pem", "rogue.key",
            "SSL peer certificate or SSH remote key was not OK" }),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(Mail, AHandlerThatThrowsIsMailedOncePerErrorAndTheRepeatsAreCounted)
{
    Relay relay(certFile("server.pem"), certFile("server.key"));
    auto mail = mailTo(relay);
    QStringList lines;
    // The hook serves the whole process and holds references to locals of this test, so it is
    // taken away again once both mails are in.
    setUncaughtExceptionHook(ErrorHook([] { return std::optional<FeedbackData>(feedbackData()); },
        mail, [&](const QString &line) { lines << line; }));
    const auto throwLater = [](QString message) {
        // Throws from a timer, so the exception leaves an event handler and reaches the hook
        // instead of the test body.
        QTimer::singleShot(0, [message] {
            RangeError error(message);
            // A fixed stack makes two throws of the same message equal, since repeats are
            // recognised by text and stack together.
            error.setStackTrace(QStringLiteral("#0 paint\n#1 <main>"));
            throw error;
        });
    };
    throwLater(QStringLiteral("Cell <B2> of 'x&y.xlsx'\nsecond line\nthird"));
    ASSERT_TRUE(waitUntil([&] { return relay.received().size() == 1; }));
    // The same error again is not mailed, but counted in the next mail.
    throwLater(QStringLiteral("Cell <B2> of 'x&y.xlsx'\nsecond line\nthird"));
    throwLater(QStringLiteral("another"));
    // The repeat is held back and raises the count to 1. The mail for "another" takes that 1
    // along, which gives the "1 more error report(s)" checked at the end.
    ASSERT_TRUE(waitUntil([&] { return relay.received().size() == 2; }));
    setUncaughtExceptionHook({});

    const QStringList expectedLines { "RangeError: Cell <B2> of 'x&y.xlsx'\nsecond line\nthird",
        "#0 paint\n#1 <main>" };
    // Takes the first two lines only, because the later errors add theirs to the same list.
    EXPECT_EQ(lines.mid(0, 2), expectedLines);
    const QJsonObject first = relay.received()[0];
    const QJsonArray parts = first[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 4); // mixed, alternative, text, html: no attachment
    const QString header = mailHeaderLine(buildVersion());
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("text")].toString(),
        header + QStringLiteral("\r\n\r\n") + expectedLines[0] + QStringLiteral("\r\n")
            + expectedLines[1] + QStringLiteral("\r\n"));
    // Each line of the error and the stack becomes a paragraph of its own here, whereas a feedback
    // note stays in one.
    EXPECT_EQ(parts[3].toObject()[QStringLiteral("text")].toString().toStdString(),
        (QStringLiteral("<p>") + header.toHtmlEscaped()
            + QStringLiteral("</p><p></p><p>RangeError: Cell &lt;B2&gt; of 'x&amp;y.xlsx'</p>\n"
                             "<p>second line</p>\n<p>third</p><p></p><p>#0 paint</p>\n"
                             "<p>#1 &lt;main&gt;</p><p></p>"))
            .toStdString());
    EXPECT_EQ(first[QStringLiteral("headers")].toObject()[QStringLiteral("Subject")].toString(),
        QStringLiteral("[FEEDBACK] pkg_test 1.2.3"));
    const QString second = relay.received()[1][QStringLiteral("parts")]
                               .toArray()[2]
                               .toObject()[QStringLiteral("text")]
                               .toString();
    EXPECT_TRUE(second.contains(QStringLiteral("RangeError: another")));
    EXPECT_TRUE(second.endsWith(
        QStringLiteral("1 more error report(s) since the previous mail were not mailed.\r\n")))
        << second.toStdString();
}

TEST(ErrorHook, WithoutMailSettingsItWritesTheLinesAndSendsNothing)
{
    QStringList lines;
    // No settings and no mail object: the hook must finish with the lines alone. A standard
    // exception brings no stack, which is written as "null".
    ErrorHook hook([]() -> std::optional<FeedbackData> { return std::nullopt; }, nullptr,
        [&](const QString &line) { lines << line; });
    hook(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_EQ(lines, (QStringList { "boom", "null", "No mail settings: the error is not mailed" }));
    lines.clear();
    // When the settings lookup itself throws, its message takes the place of the last line and the
    // exception does not leave the hook.
    ErrorHook failing(
        []() -> std::optional<FeedbackData> {
            throw std::runtime_error("Provider not found: FeedbackData");
        },
        nullptr, [&](const QString &line) { lines << line; });
    failing(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_EQ(lines, (QStringList { "boom", "null", "Provider not found: FeedbackData" }));
}

TEST(ErrorHook, AReportsInformationLineGoesToTheConsoleDumpOnly)
{
    QStringList lines;
    QStringList dumped;
    // The printer is global and refers to a local list, so it is reset before the test ends.
    setDebugPrinter([&](const QString &line) { dumped << line; });
    ErrorHook hook([]() -> std::optional<FeedbackData> { return std::nullopt; }, nullptr,
        [&](const QString &line) { lines << line; });
    // This call passes a report with an information line and the next one a bare exception. The
    // dump therefore gets three lines, while the other list shows no information line.
    hook({ std::make_exception_ptr(std::runtime_error("boom")),
        QStringLiteral("Tried to find a context") });
    hook(std::make_exception_ptr(std::runtime_error("bare")));
    setDebugPrinter(nullptr);
    EXPECT_EQ(dumped, (QStringList { "boom", "Tried to find a context", "bare" }));
    EXPECT_EQ(lines,
        (QStringList { "boom", "null", "No mail settings: the error is not mailed", "bare", "null",
            "No mail settings: the error is not mailed" }));
}

TEST(ShellMail, CrashMailsAreLimitedPerDistinctErrorAndPerMinute)
{
    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = 9; // nothing listens; the outcome goes to the debug printer only
    settings.connectTimeoutMs = 2000;
    ShellMail mail(std::make_shared<MailSender>(settings), buildVersion());
    qint64 now = 0;
    // The test moves this variable itself, so it can step to both sides of the window's edge
    // without waiting.
    mail.setClock([&] { return now; });
    const FeedbackData data = feedbackData();
    const auto send = [&](const char *text) {
        // The result tells whether a mail was handed to the sender, not whether it arrived, so the
        // dead port does not affect it.
        return mail.sendCrash(data, QString::fromLatin1(text), std::nullopt);
    };
    // At time 0 the mails for a, b and c fill the window, so d is refused then and also one
    // millisecond before the edge. At the edge all three drop out and d goes. The last a is still
    // refused, because a reported error is not forgotten when its time leaves the window.
    EXPECT_TRUE(send("a"));
    EXPECT_FALSE(send("a")); // a repeat
    EXPECT_TRUE(send("b"));
    EXPECT_TRUE(send("c"));
    EXPECT_FALSE(send("d")); // the fourth within a minute
    now = ShellMail::kCrashWindowMs - 1;
    EXPECT_FALSE(send("d"));
    now = ShellMail::kCrashWindowMs;
    EXPECT_TRUE(send("d")); // held back, not forgotten
    EXPECT_FALSE(send("a"));
}

TEST(CrashMail, AReportWithoutStackSaysNullInBothBodies)
{
    // A fixed one-letter header makes both bodies predictable, so they can be compared whole. The
    // missing stack must appear as "null" and not as an empty line.
    const MailMessage mail = crashMail(feedbackData(), buildVersion(), QStringLiteral("H"),
        QStringLiteral("Exception: x"), std::nullopt);
    EXPECT_EQ(mail.text, QStringLiteral("H\r\n\r\nException: x\r\nnull\r\n"));
    EXPECT_EQ(
        mail.html, QStringLiteral("<p>H</p><p></p><p>Exception: x</p><p></p><p>null</p><p></p>"));
    EXPECT_FALSE(mail.attachment);
}

} // namespace
} // namespace qv
