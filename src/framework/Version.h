#pragma once
#include <QString>

namespace framework {

// The program's version (0.1.0+206.gbc2d8d1 for a build of a git checkout,
// the project's version alone otherwise). It lives in one source file that
// the build makes, so that a new commit recompiles that file alone.
QString ProgramVersion();

} // namespace framework
