#pragma once

#include <QString>

namespace qv {

// The well-known folders (temporary, home, documents, downloads, ".fonts", the executable's
// folder), resolved once per process on the first use of a path utility. Building them checks
// that the documents and downloads folders exist and creates ".fonts" in the home folder when it
// is missing; each resolved folder is logged at CONFIG on the logger "QVPaths". On Linux the
// documents and downloads folders are the desktop's own, as its user-folder settings name them
// (`user-dirs.dirs` under $XDG_CONFIG_HOME, for example ~/Documenten on a Dutch desktop), else
// <home>/Documents and <home>/Downloads. The folders themselves are not handed out: what counts
// is the check at first use.
class QVPaths
{
public:
    // Makes sure the folders are resolved, building them now when needed. Thread-safe.
    // Throws Exception with
    //   "Unhandled resolver for 'documents' folder in <home>." when the documents folder is
    //   missing,
    //   "Unhandled resolver for 'downloads' folder." when the downloads folder is missing,
    //   "Unhandled resolver for 'executable' folder." when the executable's folder is missing,
    // and FileSystemException when ".fonts" cannot be created. After a failure nothing is kept:
    // the next call builds again from the start.
    static void ensure();

    // Forgets the resolved folders so that the next path operation resolves them anew (tests
    // that change HOME).
    static void resetForTests();
};

} // namespace qv
