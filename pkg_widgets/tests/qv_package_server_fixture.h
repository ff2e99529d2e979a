#pragma once

#include "qv_string_printers.h"

#include <test_support/qv_test_support.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

namespace qv::test {

// One scripted answer of the package server stand-in (tests/data/package_server.py).
struct Route
{
    QString method;
    QString prefix;
    int status = 200;
    QString body;
    bool silent = false;
    // Blanks after the body; -1: blanks without end.
    qint64 padding = 0;
    // The Content-Length announced in place of the true one; -1: none (the connection's end
    // ends the body).
    std::optional<qint64> length = std::nullopt;
    // The body one byte at a time, with this pause between bytes.
    int dripMs = 0;
    // The status line, then header lines without end.
    bool endlessHeaders = false;
    // The body in chunks (Transfer-Encoding: chunked).
    bool chunked = false;
    // The Location header, when not empty.
    QString location = {};
};

// The package server stand-in, a Python http.server on a free loopback port, for the life of
// one test. It records every request's method and raw path.
class PackageServer
{
public:
    static constexpr int kReadyTimeoutMs = 60000;

    explicit PackageServer(const QList<Route> &routes)
    {
        QJsonArray list;
        for (const Route &route : routes) {
            QJsonObject object { { "method", route.method }, { "prefix", route.prefix },
                { "status", route.status }, { "body", route.body }, { "silent", route.silent },
                { "padding", route.padding }, { "drip_ms", route.dripMs },
                { "endless_headers", route.endlessHeaders }, { "chunked", route.chunked },
                { "location", route.location } };
            if (route.length) {
                object.insert(QStringLiteral("length"), *route.length);
            }
            list.append(object);
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(QV_TEST_DATA_DIR "/package_server.py"),
                QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)), m_log });
        // A loaded machine may take long to start Python; a server that ended fails at once.
        QDeadlineTimer deadline(kReadyTimeoutMs);
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning
            && !deadline.hasExpired()) {
            m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        }
        if (!m_process.canReadLine()) {
            ADD_FAILURE() << "the package server did not say its port: "
                          << (m_process.state() == QProcess::NotRunning
                                     ? m_process.errorString().toStdString()
                                     : std::string("no answer within 60 s"));
            return;
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT ")) {
            ADD_FAILURE() << "the package server did not say its port: " << line.constData();
            return;
        }
        m_port = line.mid(5).toInt();
    }

    ~PackageServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // "METHOD raw-path" of every request so far, in the order they came in.
    QStringList requests() const
    {
        QStringList lines = log();
        lines.removeIf([](const QString &line) { return line.startsWith(kClosed); });
        return lines;
    }

    // "METHOD raw-path" of every request whose connection the client closed before the
    // answer's end.
    QStringList closed() const
    {
        QStringList out;
        for (const QString &line : log()) {
            if (line.startsWith(kClosed)) {
                out << line.mid(kClosed.size());
            }
        }
        return out;
    }

    // A loopback address where nothing listens.
    static QString closedBaseUrl()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

private:
    static inline const QString kClosed = QStringLiteral("CLOSED ");

    QStringList log() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TempDir m_dir;
    QString m_log = m_dir.file(QStringLiteral("requests.log"));
    QProcess m_process;
    int m_port = 0;
};

} // namespace qv::test
