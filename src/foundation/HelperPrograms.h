#pragma once

#include <QString>

// Brimlet's helper programs (brimlet-fetch, brimlet-preferences) sit beside
// the brimlet binary in a build tree and in libexec/brimlet once installed.
// The path of `name` from a binary in `binaryDir`, canonical; empty when
// neither place has an executable of that name.
QString findHelperProgram(const QString &binaryDir, const QString &name);
