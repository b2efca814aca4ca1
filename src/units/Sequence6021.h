#pragma once
#include "engine/Sequence.h"

namespace engine {

// The commands of the 6050/6051 interface.
namespace Command6051 {
constexpr qint32 Stop = 97;
constexpr qint32 Go = 96;
constexpr qint32 Speed0 = 0;
constexpr qint32 ChangeDirection = 15;
constexpr qint32 ProgrammingAddress = 80;
} // namespace Command6051

// Register regV := value through a Maerklin 6021, from the reset question to
// the final stop and go. The register number and the value travel as
// locomotive addresses.
Sequence Sequence6021(qint32 regV, qint32 value, const QString &resetQuestion);

// The register number and the value as addresses, then stop and go: the
// part that the 6021 and the Intellibox sequences share.
Sequence RegisterAndValue6051(qint32 regV, qint32 value);

} // namespace engine
