#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace qv {
class SimpleRunnerText;
}

// Small bridges to the foundation's utilities, kept in one place for this package.
namespace qv::runner {

// A new version-4 UUID in its 36-character text form.
QString newId();

// The user name, or no value.
std::optional<QString> userName();

// The shell's texts in the language in use (QLocale's default), Dutch for any other language.
std::shared_ptr<const SimpleRunnerText> currentText();

// The machine's host name.
QString hostName();

// The operating system's name as the platform gives it ("macos", "linux", "windows").
QString operatingSystem();

} // namespace qv::runner
