#pragma once

#include <QString>

#include <memory>

namespace qv {

// What the installer choice needs to know about the machine's processor. The shell wires in the
// processor-architecture service; tests put a fake in its place.
class QVArchitectureProbe
{
public:
    virtual ~QVArchitectureProbe() = default;

    // Whether the architecture can be asked at all. May throw when the tool that answers is
    // missing; the exception passes through the installer choice unchanged.
    virtual bool isPresent() = 0;

    // Whether the processor is an arm64 one. Asked only after isPresent answered true.
    virtual bool isArm64() = 0;
};

// The probe that the installer choice uses when none is given. Until one is set it answers
// "not present", so the plain (not arm64) installer names are chosen. Thread-safe.
std::shared_ptr<QVArchitectureProbe> architectureProbe();

void setArchitectureProbe(std::shared_ptr<QVArchitectureProbe> probe);

// The architecture test: the probe is present and answers arm64.
bool isArm64Machine(QVArchitectureProbe &probe);

// A kind of installer that a release may offer. InstallerType::dmg64 and friends name the kinds;
// index() is the position in their fixed order.
class InstallerType
{
public:
    enum Kind { apk, deb, dmg, dmg64, exe, msix, zip };

    constexpr InstallerType(Kind kind)
        : m_kind(kind)
    { }

    constexpr Kind kind() const { return m_kind; }

    constexpr int index() const { return int(m_kind); }

    // "Android", "Debian", "MacOS", "MacOS arm64", "Console", "MSIX", "Web".
    QString label() const;

    // "InstallerType." followed by the kind's name, for example "InstallerType.dmg64".
    QString toString() const;

    // The kind for a platform word, compared exactly: "mobile" apk, "console" exe, "web" zip,
    // and for "desktop" or any other word (the empty default included) dmg64 on an arm64
    // machine, dmg otherwise. Only the desktop choice asks the probe.
    static InstallerType fromPlatform(const QString &platform, QVArchitectureProbe &probe);

    // As above with the probe of architectureProbe().
    static InstallerType fromPlatform(const QString &platform = QString());

    friend constexpr bool operator==(InstallerType a, InstallerType b) = default;

private:
    Kind m_kind;
};

} // namespace qv
