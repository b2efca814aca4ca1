/*
 * Builds the address menu rows "1" through "255", in ascending order.
 */
#include "catalogues/AddressCatalogue.h"

namespace catalogues {

QStringList MM2AddrMenu()
{
    QStringList rows;
    rows.reserve(255);
    for (int i = 1; i <= 255; ++i)
        rows << QString::number(i);
    return rows;
}

} // namespace catalogues
