/*
 * Defines the application's port value, which equality tells apart by name alone, ignoring the
 * port.
 */
#include <pkg_sql_socket_connection/qv_sql_application_ports.h>

namespace qv {

// Constructed at run time, so static initialisers in other source files may run first.
const SqlApplicationPorts SqlApplicationPorts::example(QStringLiteral("example"), 10980);

SqlApplicationPorts::SqlApplicationPorts(QString name, int port)
    : m_name(std::move(name))
    , m_port(port)
{ }

QList<SqlApplicationPorts> SqlApplicationPorts::values()
{
    return { example };
}

QString SqlApplicationPorts::toString() const
{
    // For example, "SqlApplicationPorts.example".
    return QStringLiteral("SqlApplicationPorts.") + m_name;
}

} // namespace qv
