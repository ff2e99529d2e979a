#pragma once

#include <pkg_state_management/qv_provider.h>

#include <vector>

namespace qv {

// Nests a list of providers around one child: the first link is the outermost, so the create()
// of a later link can read every provider before it. An empty list still nests one placeholder
// provider, so there is always at least one link.
class QVMultiProvider : public QWidget
{
public:
    // Builds the links in order, each inside the one before, and `child` inside the last.
    QVMultiProvider(
        std::vector<QVProviderLink> providers, QWidget *child, QWidget *parent = nullptr);
    ~QVMultiProvider() override;

    // The links, outermost first.
    const std::vector<QVProviderElement *> &providers() const { return m_providers; }

private:
    std::vector<QVProviderElement *> m_providers;
};

namespace detail {

// The placeholder that an empty QVMultiProvider provides; no notifier, so disposing it is a no-op.
class NullProvider
{
};

} // namespace detail

} // namespace qv
