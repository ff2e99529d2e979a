#pragma once

#include <QString>

namespace qv {

// The application as the controls see it: where they remember small texts ("cookies") such as
// the last folder, the theme mode and the language. The shell provides its implementation at
// the root (QVProvider<IApplication>), over QVPreferences.
class IApplication
{
public:
    virtual ~IApplication() = default;

    // The text stored under `key`, or the empty text when none is stored.
    virtual QString getCookie(const QString &key) = 0;

    // Stores `value` under `key`; returns once it is stored. Throws when it cannot be stored.
    virtual void setCookie(const QString &key, const QString &value) = 0;
};

} // namespace qv
