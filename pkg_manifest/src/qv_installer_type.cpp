/*
 * Maps platform names to installer types and these to display texts, with a process-wide probe to
 * tell arm64 machines apart. The probe sits behind a mutex and is handed out as a shared pointer,
 * so a caller keeps its probe alive even when another thread replaces it.
 */
#include <pkg_manifest/qv_installer_type.h>

#include <mutex>

namespace qv {

namespace {

// Stands in until the shell sets the real probe: the architecture is unknown, so the plain
// installer names are chosen.
class AbsentArchitectureProbe : public QVArchitectureProbe
{
public:
    bool isPresent() override { return false; }

    bool isArm64() override { return false; }
};

std::mutex g_probeMutex;
std::shared_ptr<QVArchitectureProbe> g_probe;

} // namespace

std::shared_ptr<QVArchitectureProbe> architectureProbe()
{
    const std::lock_guard lock(g_probeMutex);
    // Made on first use, and again after setArchitectureProbe was given null, so callers may
    // dereference the result.
    if (!g_probe) {
        g_probe = std::make_shared<AbsentArchitectureProbe>();
    }
    return g_probe;
}

void setArchitectureProbe(std::shared_ptr<QVArchitectureProbe> probe)
{
    const std::lock_guard lock(g_probeMutex);
    g_probe = std::move(probe);
}

bool isArm64Machine(QVArchitectureProbe &probe)
{
    // isArm64 is asked only of a probe that is present.
    if (!probe.isPresent()) {
        return false;
    }
    return probe.isArm64();
}

QString InstallerType::label() const
{
    switch (m_kind) {
    case apk:
        return QStringLiteral("Android");
    case deb:
        return QStringLiteral("Debian");
    case dmg:
        return QStringLiteral("MacOS");
    case dmg64:
        return QStringLiteral("MacOS arm64");
    case exe:
        return QStringLiteral("Console");
    case msix:
        return QStringLiteral("MSIX");
    case zip:
        return QStringLiteral("Web");
    }
    return {};
}

QString InstallerType::toString() const
{
    // index() picks the name, so the order here must follow its numbering.
    static const char *const names[] = { "apk", "deb", "dmg", "dmg64", "exe", "msix", "zip" };
    return QStringLiteral("InstallerType.") + QLatin1String(names[index()]);
}

InstallerType InstallerType::fromPlatform(const QString &platform, QVArchitectureProbe &probe)
{
    if (platform == QLatin1String("mobile")) {
        return apk;
    }
    if (platform == QLatin1String("console")) {
        return exe;
    }
    if (platform == QLatin1String("web")) {
        return zip;
    }
    // Any other name, the empty text included, means a disk image; only here is the probe
    // consulted.
    return isArm64Machine(probe) ? dmg64 : dmg;
}

InstallerType InstallerType::fromPlatform(const QString &platform)
{
    // The temporary shared pointer lives until the call returns, which keeps the reference valid.
    return fromPlatform(platform, *architectureProbe());
}

} // namespace qv
