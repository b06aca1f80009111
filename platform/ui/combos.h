// Editable drop-down lists.
#pragma once

class QComboBox;

namespace kostmo {

// Completion offers the list's items but never changes the case of what was typed: with the
// default completer a typed "T" becomes the item "t" when the focus leaves the box.
void keepTypedCase(QComboBox* box);

} // namespace kostmo
