#pragma once
// Records what a link reports through its events (arrived bytes, losses),
// the one way the kernel hears of them.
#include "links/Link.h"

#include <QStringList>

namespace fakes {

class LinkEvents
{
public:
    explicit LinkEvents(engine::Link &link)
        : m_link(link)
    {
        m_link.setEvents({[this] { ++data; }, [this](const QString &why) { lost << why; }});
    }
    ~LinkEvents() { m_link.setEvents({}); }
    LinkEvents(const LinkEvents &) = delete;
    LinkEvents &operator=(const LinkEvents &) = delete;

    int data = 0;     // reports of arrived bytes
    QStringList lost; // the reason of each reported loss

private:
    engine::Link &m_link;
};

} // namespace fakes
