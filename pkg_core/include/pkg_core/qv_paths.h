#pragma once

#include <QString>

namespace qv {

// The well-known folders (temporary, home, Documents, Downloads, ".fonts", the executable's
// folder), resolved once per process on the first use of a path utility. Building them checks
// that Documents and Downloads exist in the home folder and creates ".fonts" there when it is
// missing; each resolved folder is logged at CONFIG on the logger "QVPaths". The folders
// themselves are not handed out: what counts is the check at first use.
class QVPaths
{
public:
    // Makes sure the folders are resolved, building them now when needed. Thread-safe.
    // Throws Exception with
    //   "Unhandled resolver for 'documents' folder in <home>." when <home>/Documents is missing,
    //   "Unhandled resolver for 'downloads' folder." when <home>/Downloads is missing,
    //   "Unhandled resolver for 'executable' folder." when the executable's folder is missing,
    // and FileSystemException when ".fonts" cannot be created. After a failure nothing is kept:
    // the next call builds again from the start.
    static void ensure();

    // Forgets the resolved folders so that the next path operation resolves them anew (tests
    // that change HOME).
    static void resetForTests();
};

} // namespace qv
