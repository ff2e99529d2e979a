/*
 * Turns the current call stack into text, one numbered line for each frame, outermost caller last.
 * Addresses come from backtrace and names from the dynamic symbol table; a frame without a symbol
 * there shows as "<unknown>".
 */
#include <pkg_core/qv_stack_trace.h>

#include <QStringList>

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace qv {

QString currentStackTrace(int skip)
{
    constexpr int kMaxFrames = 64;
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    QStringList lines;
    int number = 0;
    // Index 0 is this function's own frame, so skip = 0 starts at the caller; numbering still
    // begins at #0.
    for (int i = 1 + skip; i < count; ++i) {
        QString name = QStringLiteral("<unknown>");
        Dl_info info;
        if (dladdr(frames[i], &info) && info.dli_sname) {
            int status = 0;
            char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            // Demangling fails for plain C names such as "main", which are then shown raw.
            name = QString::fromUtf8(status == 0 && demangled ? demangled : info.dli_sname);
            std::free(demangled);
        }
        lines << QStringLiteral("#%1").arg(number++).leftJustified(8) + name;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qv
