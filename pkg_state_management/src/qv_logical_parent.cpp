/*
 * Keeps one map from the root of an embedded widget tree to the host it logically stands under, so
 * that a walk upwards can go on where parentWidget() ends. Setting a link replaces the earlier
 * one, a null host only removes it, and either way the consumers below the root then look up
 * again.
 */
#include "qv_logical_links.h"

#include <pkg_state_management/qv_consumer_element.h>
#include <pkg_state_management/qv_logical_parent.h>

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <stdexcept>

namespace qv {

namespace {

struct Link
{
    // Becomes null when the host is destroyed; the entry stays, but reads as no logical parent.
    QPointer<QWidget> host;
    QMetaObject::Connection rootGone;
};

QHash<const QWidget *, Link> &links()
{
    static QHash<const QWidget *, Link> map;
    return map;
}

} // namespace

namespace detail {

std::vector<QWidget *> embeddedRootsBelow(const QWidget *root)
{
    std::vector<QWidget *> found;
    const auto &map = links();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        for (const QWidget *w = it->host.data(); w; w = w->parentWidget()) {
            if (w == root) {
                found.push_back(const_cast<QWidget *>(it.key()));
                break;
            }
        }
    }
    return found;
}

} // namespace detail

QWidget *logicalParent(const QWidget *widget)
{
    auto &map = links();
    if (map.isEmpty()) {
        return nullptr;
    }
    const auto it = map.constFind(widget);
    return it == map.constEnd() ? nullptr : it->host.data();
}

QWidget *lookUpParent(const QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    return parent ? parent : logicalParent(widget);
}

void setLogicalParent(QWidget *embeddedRoot, QWidget *host)
{
    if (!embeddedRoot) {
        throw std::invalid_argument("setLogicalParent needs the embedded root");
    }
    // Follows parents and links alike: with A already hosted by B, hosting B in A walks A, then B,
    // and is refused as a cycle.
    for (const QWidget *w = host; w; w = lookUpParent(w)) {
        if (w == embeddedRoot) {
            throw std::invalid_argument(
                "setLogicalParent: the host stands below the embedded root");
        }
    }
    auto &map = links();
    if (auto it = map.find(embeddedRoot); it != map.end()) {
        QObject::disconnect(it->rootGone);
        map.erase(it);
    }
    if (host) {
        // Serves only as a key, never dereferenced; removing it keeps a later widget at the same
        // address from inheriting the link.
        const QWidget *key = embeddedRoot;
        map.insert(key, Link { host, QObject::connect(embeddedRoot, &QObject::destroyed, [key] {
                                  links().remove(key);
                              }) });
    }
    detail::lookUpAgainBelow(embeddedRoot);
}

} // namespace qv
