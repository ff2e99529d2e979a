#pragma once

#include <QList>
#include <QString>

namespace qv {

// The port on which the SQL socket program serves one application, one value per application.
class SqlApplicationPorts
{
public:
    static const SqlApplicationPorts example; // port 10980

    // Every value, in declared order.
    static QList<SqlApplicationPorts> values();

    const QString &name() const { return m_name; }

    int port() const { return m_port; }

    // "SqlApplicationPorts." followed by the value's name.
    QString toString() const;

    bool operator==(const SqlApplicationPorts &other) const { return m_name == other.m_name; }

private:
    SqlApplicationPorts(QString name, int port);

    QString m_name;
    int m_port = 0;
};

} // namespace qv
