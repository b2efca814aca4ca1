#include "links/BaudTable.h"

const qint32 BaudrateTable[20] = {300,   600,   1200,   1800,   2400,   3600,   4800,
                                  7200,  9600,  14400,  19200,  28800,  38400,  57600,
                                  115200, 230400, 460800, 500000, 921600, 1843200};

namespace engine {

qint32 TranslateBaudrate(qint32 index)
{
    if (index >= 0 && index <= 19)
        return BaudrateTable[index];
    if (index >= 150)
        return index;
    return -1;
}

} // namespace engine
