/*
 * Clears chosen environment variables for a scope and puts their former state back at its end.
 */
#pragma once

#include <QByteArray>

#include <initializer_list>
#include <vector>

namespace qv::test {

// Remembers environment variables, unsets them, and restores them when the guard goes.
class EnvGuard
{
public:
    explicit EnvGuard(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            // qgetenv() gives empty bytes for an unset variable and an empty one alike, so the
            // flag is saved too.
            m_saved.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
            qunsetenv(name);
        }
    }

    ~EnvGuard()
    {
        for (const auto &s : m_saved) {
            if (s.wasSet) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }

    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    struct Saved
    {
        // Only the pointer is kept, so the name must outlive the guard.
        const char *name;
        bool wasSet;
        QByteArray value;
    };

    std::vector<Saved> m_saved;
};

} // namespace qv::test
