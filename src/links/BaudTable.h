#pragma once
#include <QtGlobal>

// The serial speeds by row of the baud list: 300 to 1843200 baud. The last
// four rows are offered only where the system takes them.
extern const qint32 BaudrateTable[20];

namespace engine {

// The speed of a baud-list row: the table's speed for rows 0 to 19, a speed
// given in place of a row (150 and above) as it stands, -1 otherwise.
qint32 TranslateBaudrate(qint32 index);

} // namespace engine
