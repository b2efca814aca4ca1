/*
 * Reads and sets the main window's port and line-setting controls through the Controls pointers,
 * asking the System callbacks each time for the D2XX driver and for the higher speeds.
 * fillPortList builds m_rows from the serial and adapter listings and shows their texts, so row i
 * of the list names m_rows[i]. The port queries map the chosen row back through m_rows and match
 * it against listings taken afresh at each call, and lineSettings converts the chosen rows into
 * values.
 */
#include "mainwindow/PortSettingsPanel.h"

#include "devices/FTDId2xx.h"
#include "links/BaudTable.h"
#include "links/SerialPorts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

using engine::PortRef;

PortSettingsPanel::PortSettingsPanel(const Controls &controls, System system)
    : m_controls(controls)
    , m_system(std::move(system))
{
}

FTDId2xx *PortSettingsPanel::driver() const
{
    // An empty usbDriver callback counts as no driver.
    return m_system.usbDriver ? m_system.usbDriver() : nullptr;
}

bool PortSettingsPanel::higherSpeeds() const
{
    // Likewise an empty higherSpeeds callback offers no higher speeds.
    return m_system.higherSpeeds && m_system.higherSpeeds();
}

// --- the port list ---

void PortSettingsPanel::fillPortList(const QString &prompt, const QString &noPort)
{
    QComboBox *list = m_controls.port;
    // Signals are blocked so that clearing, adding and choosing row 0 notify no handler of the
    // list.
    QSignalBlocker block(list);
    list->clear();
    m_rows = engine::PortRows(engine::SerialPorts(), engine::UsbAdapters(driver()), prompt, noPort);
    for (const engine::PortRow &row : m_rows)
        list->addItem(row.text);
    list->setCurrentIndex(0);
}

bool PortSettingsPanel::takePortPick()
{
    const int row = m_controls.port->currentIndex();
    // m_pickedRow starts at 0, the row a fresh fill chooses; picking row 2 gives true, and picking
    // it again gives false.
    if (row == m_pickedRow)
        return false;
    m_pickedRow = row;
    return true;
}

bool PortSettingsPanel::portRowChosen() const
{
    return engine::RowEnablesPortButtons(m_controls.port->currentIndex());
}

bool PortSettingsPanel::mayBePort(const QString &prompt, const QString &noPort) const
{
    const QComboBox *list = m_controls.port;
    const int row = list->currentIndex();
    // currentIndex() is -1 on an empty list, which the range check turns away before the text is
    // read.
    return row >= 0 && row < list->count() && engine::MayNamePort(list->itemText(row), prompt, noPort);
}

qint32 PortSettingsPanel::serialIndex(const QString &prompt, const QString &noPort) const
{
    if (!mayBePort(prompt, noPort))
        return -1;
    // The serial count is taken from a fresh listing, not from the one the list was filled from.
    return engine::SerialIndexOfRow(m_controls.port->currentIndex(), qint32(engine::SerialPorts().size()));
}

qint32 PortSettingsPanel::usbIndex(const QString &prompt, const QString &noPort) const
{
    if (!mayBePort(prompt, noPort))
        return -1;
    FTDId2xx *d = driver();
    return engine::UsbIndexOfRow(m_controls.port->currentIndex(), qint32(engine::SerialPorts().size()),
                                 d ? d->D2xxPortCount() : 0);
}

PortRef PortSettingsPanel::chosenPort() const
{
    const PortRef row = engine::PortOfRow(m_rows, m_controls.port->currentIndex());
    switch (row.kind) {
    case PortRef::Kind::Serial:
        // Only the serial listing is passed for a serial row.
        return engine::CurrentPort(row, engine::SerialPorts(), {});
    case PortRef::Kind::Usb: {
        // A row opens the adapter it was built for, wherever the adapter
        // stands in the listing now, and never another in its place.
        FTDId2xx *d = driver();
        return d ? engine::CurrentPort(row, {}, engine::UsbAdapters(d)) : PortRef();
    }
    case PortRef::Kind::None:
        break;
    }
    return {};
}

PortRef PortSettingsPanel::serialPort(qint32 index) const
{
    const QList<engine::SerialPortInfo> now = engine::SerialPorts();
    // The index is checked against the current listing first; the row it maps to must also still
    // be a serial row in m_rows.
    if (index < 0 || index >= now.size())
        return {};
    const PortRef row = engine::PortOfRow(m_rows, engine::SerialPortRow(index));
    if (row.kind != PortRef::Kind::Serial)
        return {};
    return engine::CurrentPort(row, now, {});
}

PortRef PortSettingsPanel::usbPort(qint32 index) const
{
    FTDId2xx *d = driver();
    if (!d)
        return {};
    // One listing, so that the adapter's name is taken from it too.
    return engine::UsbAdapterAt(index, engine::UsbAdapters(d));
}

// --- the line settings ---

void PortSettingsPanel::extendBaudList()
{
    if (higherSpeeds())
        m_controls.baud->addItems(engine::HigherSpeedRows());
}

qint32 PortSettingsPanel::baudCode() const
{
    return engine::BaudCodeOfRow(m_controls.baud->currentIndex(), higherSpeeds());
}

namespace {
// A list's chosen row, or the given row when none is chosen.
qint32 rowOr(const QComboBox *list, int noRow)
{
    const int row = list->currentIndex();
    // A currentIndex() of -1 means no row is chosen.
    return row < 0 ? noRow : row;
}
} // namespace

qint32 PortSettingsPanel::dataBitsRow() const
{
    // The fallback is the row of a default-constructed LineSettings' data bits.
    return rowOr(m_controls.dataBits, engine::DataBitsRowOf(engine::LineSettings().dataBits));
}

qint32 PortSettingsPanel::parityRow() const
{
    return rowOr(m_controls.parity, engine::ParityRowOf(engine::LineSettings().parity));
}

qint32 PortSettingsPanel::stopBitsRow() const
{
    return rowOr(m_controls.stopBits, engine::StopBitsRowOf(engine::LineSettings().stopBits));
}

bool PortSettingsPanel::ctsFlowControl() const
{
    return m_controls.ctsOn->isChecked();
}

bool PortSettingsPanel::doBreak() const
{
    return m_controls.doBreak->isChecked();
}

engine::LineSettings PortSettingsPanel::lineSettings() const
{
    // baudCode() is turned into a speed by TranslateBaudrate before the rows go to
    // LineSettingsOfRows.
    return engine::LineSettingsOfRows(engine::TranslateBaudrate(baudCode()), dataBitsRow(), parityRow(),
                                      stopBitsRow(), ctsFlowControl(), doBreak());
}

void PortSettingsPanel::applyDefaults(const engine::DefaultLineSettings &line)
{
    // No speed given leaves the baud row as it is and sets only the rest.
    if (line.baud) {
        const int row = engine::BaudRowOf(*line.baud);
        if (row < 0 || row >= m_controls.baud->count()) {
            // A speed the list does not offer: no row chosen, nothing else set.
            m_controls.baud->setCurrentIndex(-1);
            return;
        }
        m_controls.baud->setCurrentIndex(row);
    }
    m_controls.dataBits->setCurrentIndex(engine::DataBitsRowOf(line.dataBits));
    m_controls.parity->setCurrentIndex(engine::ParityRowOf(line.parity));
    m_controls.stopBits->setCurrentIndex(engine::StopBitsRowOf(line.stopBits));
    m_controls.doBreak->setChecked(line.doBreak);
}
