#pragma once
#include "engine/Sequence.h"

namespace engine {

// Register regV := value of the loco with loc id `locId` through a
// CC-Schnitte-2: the go frame (sent even when the user cancels the question,
// so the track is live), then the register-write frame.
Sequence SequenceCCSchnitte2(const QByteArray &goFrame, const QByteArray &registerFrame, const QString &question);

} // namespace engine
