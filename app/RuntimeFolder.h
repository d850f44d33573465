#pragma once

#include <QString>

namespace app {

// A folder for this user's sockets that no one else can reach, or why
// there is none.
struct RuntimeFolder {
  QString path;    // empty when there is none
  QString problem; // why not, when path is empty
};

// Why `path` is not a private folder of this user's: it must be an
// absolute path to a folder (not a symbolic link), owned by this user, with
// mode 0700. Empty when it is one.
QString WhyNotPrivate(const QString &path);

// The user's runtime folder (XDG_RUNTIME_DIR) when it is private and its
// path at most longestPath bytes long.
RuntimeFolder UsersRuntimeFolder(qsizetype longestPath);

// This program's own folder, yanzhou-search-<uid> in the temporary folder
// (in /tmp when the temporary folder's path is too long), made with mode
// 0700 when missing and checked the same way before use: a folder someone
// else made there first, or one open to others, is not used.
RuntimeFolder FallbackRuntimeFolder(qsizetype longestPath);

// The user's runtime folder when it will do, else the fallback.
RuntimeFolder PrivateRuntimeFolder(qsizetype longestPath);

} // namespace app
