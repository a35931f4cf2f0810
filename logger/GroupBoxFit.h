// Forms placed by hand at fixed positions, sized to hold their controls in the fonts in use.
// A group box's title takes the height of its font, and a control its style's height: both
// differ from one desktop to the next, so the designed sizes are a floor, not a measure.
#pragma once

class QWidget;

namespace groupboxfit {

// Sizes every group box on the form to its contents and moves what lies below a grown box
// down by as much; then the form itself grows to hold it all. In each box the controls stay
// where they were designed relative to one another: they move only so far as to clear the
// title and the frame. A control designed wholly outside its box, out of sight, stays there.
// Call once the controls and their fonts are set.
void FitForm(QWidget* form);

}  // namespace groupboxfit
