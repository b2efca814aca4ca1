#pragma once
#include "engine/CentralUnitProfile.h"
#include "links/LineSettings.h"
#include "links/PortList.h"
#include "links/PortRef.h"

#include <QList>
#include <QString>
#include <functional>

class FTDId2xx;
class QCheckBox;
class QComboBox;

// The port list and the six line-setting controls of the main window: what
// the user chose there, as the port a row names and one LineSettings. The
// form creates and places the controls; the panel fills the port list, reads
// the rows and sets the rows a central unit proposes.
class PortSettingsPanel
{
public:
    struct Controls {
        QComboBox *port = nullptr;
        QComboBox *baud = nullptr;
        QComboBox *dataBits = nullptr;
        QComboBox *parity = nullptr;
        QComboBox *stopBits = nullptr;
        QCheckBox *ctsOn = nullptr;
        QCheckBox *doBreak = nullptr;
    };
    // What the panel asks of the system at each use: the D2XX driver (or
    // null), and whether the four speeds above 230400 baud are offered.
    struct System {
        std::function<FTDId2xx *()> usbDriver;
        std::function<bool()> higherSpeeds;
    };

    PortSettingsPanel(const Controls &controls, System system);

    // --- the port list ---

    // Lists the system's serial ports and adapters anew, with the prompt (or
    // the no-port row) above them, and chooses the first row.
    void fillPortList(const QString &prompt, const QString &noPort);
    // Takes the row the user picked; false when it is the row already chosen.
    bool takePortPick();
    // Whether the chosen row makes Set and the port check usable.
    bool portRowChosen() const;
    // The serial-port index and the adapter index of the chosen row as the
    // system lists them now, or a negative number when the row is no such
    // port; the texts are the prompt and no-port texts as they read now.
    qint32 serialIndex(const QString &prompt, const QString &noPort) const;
    qint32 usbIndex(const QString &prompt, const QString &noPort) const;
    // The port the chosen row names, as the system offers it now; none for a
    // row that names no port, or an adapter's row without a driver.
    engine::PortRef chosenPort() const;
    // The port of the n-th serial port's row, as the system offers it now;
    // none when the system lists fewer serial ports or that row is no serial
    // port.
    engine::PortRef serialPort(qint32 index) const;
    // The adapter at that place in the driver's listing now; none without a
    // driver or such a place.
    engine::PortRef usbPort(qint32 index) const;

    // --- the line settings ---

    // Adds the rows of the higher speeds to the baud list where the system
    // offers them; each call adds them again.
    void extendBaudList();
    // The chosen rows, or the rows of the default settings when none is
    // chosen; the speed as BaudCodeOfRow gives it.
    qint32 baudCode() const;
    qint32 dataBitsRow() const;
    qint32 parityRow() const;
    qint32 stopBitsRow() const;
    bool ctsFlowControl() const;
    bool doBreak() const;
    // The settings the controls show now, in values.
    engine::LineSettings lineSettings() const;
    // Sets the rows of a central unit's proposed settings. A speed the baud
    // list does not offer leaves no speed chosen and the rest as it is; the
    // CTS box is never touched.
    void applyDefaults(const engine::DefaultLineSettings &line);

private:
    FTDId2xx *driver() const;
    bool higherSpeeds() const;
    // Guards of the index mapping: the chosen row exists and its text may
    // name a port.
    bool mayBePort(const QString &prompt, const QString &noPort) const;

    Controls m_controls;
    System m_system;
    // The rows of the port list, each with the port it opens.
    QList<engine::PortRow> m_rows;
    // The port row the user picked last.
    int m_pickedRow = 0;
};
