#pragma once

#include "qv_string_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <test_support/qv_test_support.h>

namespace qv::test {

// One scripted answer of the package server stand-in (tests/data/package_server.py).
struct Route
{
    QString method;
    QString prefix;
    int status = 200;
    QString body;
    bool silent = false;
};

// The package server stand-in, a Python http.server on a free loopback port, for the life of
// one test. It records every request's method and raw path.
class PackageServer
{
public:
    explicit PackageServer(const QList<Route> &routes)
    {
        QJsonArray list;
        for (const Route &route : routes) {
            list.append(QJsonObject { { "method", route.method }, { "prefix", route.prefix },
                { "status", route.status }, { "body", route.body }, { "silent", route.silent } });
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"),
            { QStringLiteral(QV_TEST_DATA_DIR "/package_server.py"),
                QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)), m_log });
        if (!m_process.waitForStarted(10000)) {
            ADD_FAILURE() << "python3 did not start";
            return;
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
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
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    TempDir m_dir;
    QString m_log = m_dir.file(QStringLiteral("requests.log"));
    QProcess m_process;
    int m_port = 0;
};

} // namespace qv::test
