/*
 * Nests one provider per link around a single child, the first link outermost, so that look-ups
 * from the child pass the last link first.
 */
#include <pkg_state_management/qv_multi_provider.h>

#include <QVBoxLayout>

namespace qv {

QVMultiProvider::QVMultiProvider(
    std::vector<QVProviderLink> providers, QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The loop must run at least once, or `outer` would still be null at the final setChild().
    if (providers.empty()) {
        providers.push_back(QVProvider<detail::NullProvider>::link(
            { .create = [](QWidget *) { return std::make_shared<detail::NullProvider>(); },
                .disposeValue = true }));
    }
    // Each link is made inside the one before, so that its create() already sees them.
    QVProviderElement *outer = nullptr;
    for (const auto &link : providers) {
        QWidget *host = outer ? static_cast<QWidget *>(outer) : this;
        QVProviderElement *element = link(host);
        // Replaces the empty box the outer provider made for itself; links A, B, C end as A > B >
        // C > child.
        if (outer) {
            outer->setChild(element);
        } else {
            layout->addWidget(element);
        }
        m_providers.push_back(element);
        outer = element;
    }
    outer->setChild(child);
}

QVMultiProvider::~QVMultiProvider() = default;

} // namespace qv
