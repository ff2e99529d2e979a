#pragma once

#include <QString>

#include <typeinfo>

namespace qv {

// The readable name of a type as the look-up errors print it: "BusyProvider", not the mangled
// typeid name. The default demangles typeid(T) and drops the "qv::" namespace; specialise it
// (or use QV_DECLARE_TYPE_NAME) where another text is wanted.
QString demangledTypeName(const std::type_info &type);

template <class T> struct TypeName
{
    static QString name() { return demangledTypeName(typeid(T)); }
};

} // namespace qv

// Gives a type a fixed readable name. Use at global scope.
#define QV_DECLARE_TYPE_NAME(Type, Text)                                                           \
    template <> struct qv::TypeName<Type>                                                          \
    {                                                                                              \
        static QString name() { return QStringLiteral(Text); }                                     \
    };
