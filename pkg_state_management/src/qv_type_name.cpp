#include <pkg_state_management/qv_type_name.h>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace qv {

QString demangledTypeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    // Every type of the system lives in qv; the namespace only adds noise to a message.
    name.remove(QStringLiteral("qv::"));
    return name;
}

} // namespace qv
