#pragma once

namespace qv {

// A run ended (completed or failed): the busy flag drops. Fired on the event bus.
struct ReadyEvent
{
    bool operator==(const ReadyEvent &) const = default;
};

} // namespace qv
