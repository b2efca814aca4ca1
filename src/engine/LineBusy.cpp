/*
 * Counts the live holds in one shared depth; the line is held while it is above zero.
 */
#include "engine/LineBusy.h"

namespace engine {

namespace {
int g_depth = 0;
}

LineBusy::LineBusy()
{
    ++g_depth;
}

LineBusy::LineBusy(LineBusy &&other) noexcept
{
    // The hold moves without changing the depth, so only the new object gives it back.
    other.m_active = false;
}

LineBusy::~LineBusy()
{
    if (m_active)
        --g_depth;
}

bool LineBusy::held()
{
    return g_depth > 0;
}

} // namespace engine
