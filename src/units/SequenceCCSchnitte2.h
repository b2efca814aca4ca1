#pragma once
#include "engine/Sequence.h"

namespace engine {

// Register regV := value of the loco with loc id `locId` through a
// CC-Schnitte-2: the go frame (sent even when the user cancels the question,
// so the track is live), then the register-write frame.
Sequence SequenceCCSchnitte2(const QByteArray &goFrame, const QByteArray &registerFrame, const QString &question);

// The loc id of an address: a DCC address below 0xC000 is moved into the DCC
// range; any other address is its own loc id.
qint32 LocIdOf(qint32 address, bool dcc);

} // namespace engine
