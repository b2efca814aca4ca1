#pragma once
#include "engine/Sequence.h"

namespace engine {

// The Intellibox's own text commands, each ended by a carriage return.
namespace IBCommand {
inline const QByteArray QuerySpecialOption907 = QByteArrayLiteral("XSO907");
inline const QByteArray QuerySpecialOption25 = QByteArrayLiteral("XSO25");
inline const QByteArray ColdStart = QByteArrayLiteral("X@@");
inline const QByteArray OverrideSpecialOption907 = QByteArrayLiteral("XID1");
inline const QByteArray OverrideSpecialOption25 = QByteArrayLiteral("XNR0");
inline const QByteArray ProgrammingTrackOn = QByteArrayLiteral("XPT1");
inline const QByteArray ProgrammingTrackOff = QByteArrayLiteral("XPT0");
} // namespace IBCommand

// The three questions of an Intellibox write, in the user's language.
struct IntelliboxQuestions {
    QString setSpecialOptions; // asked when they are not overridden
    QString locoProtocol;
    QString programmingTrack;
};

// Register regV := value through an Intellibox: the optional check of its
// special options 907 and 25, a cold start, the special options overridden
// or set by hand, then the 6021's turn, register and value commands around
// the programming track.
Sequence SequenceIntellibox(qint32 regV, qint32 value, bool precheck, const IntelliboxQuestions &questions);

} // namespace engine
