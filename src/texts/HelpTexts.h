#pragma once
#include <QRect>
#include <QString>

#include <functional>
#include <span>

namespace texts {

// How the text of a help region is chosen once the region holds the point.
enum class HelpVariant {
    One,         // a single text
    CentralUnit, // one text for the CC-Schnitte-2, one for the 6021 and the Intellibox
    DecoderType, // one text for the DCC decoder type, one for the others (MM2 addresses)
    Caption,     // a template into which the caption of the region's decoder-type button is put
};

// One region of the main window's hover help, by control name. Its rectangle
// runs from the Left and Top of `label` up to, not including, the Left + Width
// and Top + Height of `control` (the same control where one stands alone), as
// they are at the moment of the test.
struct HelpRegion {
    int number;          // 1 to 23: the order in which the regions are tested
    const char *label;   // the control whose top-left corner opens the rectangle
    const char *control; // the control whose bottom-right corner closes it
    int member;          // the member index of a control array, or -1
    const char *gate;    // a control that must be shown for the region to count, or nullptr
    HelpVariant variant;
};

// The 23 help regions, in the order they are tested.
std::span<const HelpRegion> HelpRegions();

// What the region test reads of the window: a control's rectangle in window
// coordinates, by name and member index (-1 for a control that is no array
// member), and whether a control is shown.
using HelpPlaceOf = std::function<QRect(const char *name, int member)>;
using HelpShown = std::function<bool(const char *name)>;

// The first region that holds (x, y), or nullptr when none does (as for the
// point (-1, -1) that a pointer leaving a control passes). A region whose gate
// is hidden is passed over.
const HelpRegion *HelpRegionAt(int x, int y, const HelpPlaceOf &placeOf, const HelpShown &isShown);

// What chooses among a region's texts; each region reads only the field its
// variant names.
struct HelpChoice {
    bool ccSchnitte2 = false; // CentralUnit: the CC-Schnitte-2 is the chosen central unit
    bool dcc = false;         // DecoderType: the DCC decoder type is selected
    QString caption;          // Caption: the caption of the decoder-type button, put in unchanged
};

// The help text of a region (1 to 23) in the language of a language code
// (App.gLanguage: 1 French, 2 German, 4 Dutch, any other value English); a null
// QString for a number that is no region.
QString HelpText(int language, int region, const HelpChoice &choice = {});

} // namespace texts
