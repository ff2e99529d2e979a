#pragma once

#include <QString>

#include <ostream>

// Shows a QString in a test's failure message as its text in quotes rather than as the bytes of
// the object. GoogleTest finds it by argument-dependent look-up, so it lives beside QString in
// the global namespace; a test file that compares texts includes this header.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
