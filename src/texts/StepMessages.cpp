/*
 * Turns the numeric code of a programming step into its English status line. The codes are the
 * numbers that the sequence builders pass to Step::message, and a code with no text gives a null
 * QString.
 */
#include "texts/StepMessages.h"

namespace texts {

QString InfoTextStepMessage(int code)
{
    // The codes are sparse. The codes 7 to 9, 17 and 21 to 40, anything above 42 and any negative
    // code fall through to the default.
    switch (code) {
    case 0:
        return "Please reset the mrkl6021 by pressing GO and STOP simultaneously for several seconds...";
    case 1:
        return "Sending STOP command...";
    case 2:
        return "Sending TURN command for Addr=80...";
    case 3:
        return "Sending GO command...";
    case 4:
        return "Sending RegV number...";
    case 5:
        return "Sending new value for RegV...";
    case 6:
        return "Terminate decoder programming by sending STOP and GO command...";
    case 10:
        return "Sending IB cold-start command...";
    case 11:
        return "Overriding Special option 907 by sending ID1 command...";
    case 12:
        return "Overriding Special option 25 by sending NR1 command...";
    case 13:
        // Codes 13, 14 and 15 each stand before a question in the Intellibox sequence, so their
        // text tells the user what to do by hand before answering.
        return "You must set manually: Special option 25 = 0 and Special option 907 = 1...";
    case 14:
        return "Please set manually the loco-protocol to 'Motorola old' for addr = 80...";
    case 15:
        return "Please place the loco which you want to program onto the separate programming track (PT) "
               "connected to the Intellibox...";
    case 16:
        return "Sending PT 'on' command...";
    case 18:
        return "Sending PT 'off' command...";
    case 19:
        return "Please place only the loco which you want to program onto the tracks connected to the "
               "CC-Schnitte-2...";
    case 20:
        return "Sending GFP-protocol selection to the CC-Schnitte-2...";
    case 41:
        return "Sending F0 'on' command...";
    case 42:
        return "Sending F0 'off' command...";
    default:
        return QString();
    }
}

} // namespace texts
