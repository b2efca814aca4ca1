#include "engine/LineBusy.h"

namespace engine {

namespace {
int g_depth = 0;
}

LineBusy::LineBusy()
{
    ++g_depth;
}

LineBusy::~LineBusy()
{
    --g_depth;
}

bool LineBusy::held()
{
    return g_depth > 0;
}

} // namespace engine
