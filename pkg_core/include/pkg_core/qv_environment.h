#pragma once

#include <QString>

#include <optional>

namespace qv {

// The package server's base address from the build: the QV_PUBLISH_TO define, or the built-in
// default when the build sets none.
QString buildTimePublishTo();

// Whether `value` may serve as the package server's base address: an absolute http or https
// URL with a host. The address decides where the usage record (user and host name) goes and
// where the download link points, so nothing else is taken from the environment.
bool isAcceptedPublishTo(const QString &value);

// The value of PUBLISH_TO for the environment file `fileName` (a bare name such as "app_qv.env"):
// 1. Look for the file in the working folder, then in each parent folder up to the root.
// 2. No file: the build-time value; the process environment does not count then.
// 3. A file whose trimmed text is a JSON object holding PUBLISH_TO: that value.
// 4. Otherwise the process environment with the file's KEY=VALUE lines laid over it: PUBLISH_TO
//    when it is not empty there (a key set empty in the file hides the environment's value).
// 5. Otherwise the build-time value.
// A value that isAcceptedPublishTo refuses counts as not set at the step that found it.
// KEY=VALUE lines: blank lines and lines starting with "#" are skipped, an "export " prefix is
// dropped, key and value are trimmed and one pair of matching quotes around the value goes.
// Throws FormatException when the file looks like a JSON object but is not valid JSON, and the
// QVPaths failures of the folder walk.
QString stringFromEnvironment(const QString &fileName);

// The value of any setting `key` for the environment file `fileName`, found as above: the
// process environment with the file's KEY=VALUE lines laid over it, or the file's JSON object
// when it is one. No value when neither sets it or the value is empty. Throws as above.
std::optional<QString> settingFromEnvironment(const QString &fileName, const QString &key);

// stringFromEnvironment("app_qv.env"), computed on first success and then kept for the life of
// the process; after a failure the next call tries again. Thread-safe.
QString kPackageServerUrl();

} // namespace qv
