#pragma once
#include "links/Link.h"

#include <functional>

class FTDId2xx;
class QObject;

namespace engine {

// Makes the links of one engine, each with the kind of port row it serves.
// Links that are objects of their own become children of `owner`, which
// keeps them until after the engine has let go of them; links made
// elsewhere (fakes in tests) outlive the engine by their maker's care.
using LinkMaker = std::function<Links(QObject *owner)>;

// The links the program works on: one for the system's serial ports (the
// object named "Serial1") and one for the USB adapters of the D2XX driver
// (none without a driver).
Links MakeSystemLinks(FTDId2xx *driver, QObject *owner);

} // namespace engine
