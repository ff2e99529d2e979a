#pragma once

#include <initializer_list>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace qv {

// A typed addition to the theme data: values of the kit's own that the toolkit's theme does not
// know. Extensions are immutable and shared; make them with std::make_shared so that lerp() can
// hand out the receiver itself.
class QVThemeExtension : public std::enable_shared_from_this<QVThemeExtension>
{
public:
    virtual ~QVThemeExtension() = default;

    // The extension's own class; a theme data holds at most one extension per class.
    virtual std::type_index type() const = 0;

    // The extension between this one (t = 0) and `other` (t = 1). When `other` is absent or of
    // another class, the result is this extension itself, unchanged.
    virtual std::shared_ptr<const QVThemeExtension> lerp(
        const std::shared_ptr<const QVThemeExtension> &other, double t) const = 0;

    virtual bool equals(const QVThemeExtension &other) const = 0;

protected:
    // This extension as a shared pointer: itself when it is owned by one, else a copy.
    virtual std::shared_ptr<const QVThemeExtension> self() const = 0;
};

// The common part of every extension class T: T gives `T lerpWith(const T &, double) const`
// and operator==.
template <class T> class QVThemeExtensionOf : public QVThemeExtension
{
public:
    std::type_index type() const final { return std::type_index(typeid(T)); }

    std::shared_ptr<const QVThemeExtension> lerp(
        const std::shared_ptr<const QVThemeExtension> &other, double t) const final
    {
        auto typed = std::dynamic_pointer_cast<const T>(other);
        if (!typed) {
            return self();
        }
        return std::make_shared<T>(static_cast<const T &>(*this).lerpWith(*typed, t));
    }

    bool equals(const QVThemeExtension &other) const final
    {
        auto *typed = dynamic_cast<const T *>(&other);
        return typed && *typed == static_cast<const T &>(*this);
    }

protected:
    std::shared_ptr<const QVThemeExtension> self() const final
    {
        if (auto owned = weak_from_this().lock()) {
            return owned;
        }
        return std::make_shared<T>(static_cast<const T &>(*this));
    }
};

// The extensions of one theme data, at most one per class, in the order in which their classes
// were first added.
class QVThemeExtensions
{
public:
    using Entry = std::shared_ptr<const QVThemeExtension>;

    QVThemeExtensions() = default;

    QVThemeExtensions(std::initializer_list<Entry> entries);

    // Adds `extension`; one of the same class already held is replaced in its place. A null
    // entry is ignored.
    void add(Entry extension);

    // The extension of class T, or nullptr.
    template <class T> std::shared_ptr<const T> get() const
    {
        for (const Entry &entry : m_entries) {
            if (entry->type() == std::type_index(typeid(T))) {
                return std::static_pointer_cast<const T>(entry);
            }
        }
        return nullptr;
    }

    template <class T> bool contains() const { return get<T>() != nullptr; }

    const std::vector<Entry> &list() const { return m_entries; }

    int size() const { return static_cast<int>(m_entries.size()); }

    bool isEmpty() const { return m_entries.empty(); }

    // Each extension of this set interpolated with the one of the same class in `other`
    // (itself, unchanged, when `other` has none); extensions only `other` holds are added at
    // t >= 0.5.
    QVThemeExtensions lerp(const QVThemeExtensions &other, double t) const;

    // Same classes in the same order with equal values.
    bool operator==(const QVThemeExtensions &other) const;

private:
    std::vector<Entry> m_entries;
};

} // namespace qv
