#pragma once

namespace qv {

// Open to applications; nothing in the shell creates it.
struct FormErrorEvent
{
    bool operator==(const FormErrorEvent &) const = default;
};

} // namespace qv
