#pragma once

#include <QIcon>

namespace orvanta {

// The product's icon for windows and the tray: the bundled logo drawn at the sizes desktops ask for (16 to
// 256). Drawn here rather than loaded through an icon engine, which is a plug-in the desktop may lack.
// `badge`: a red dot in the lower right corner, for a state that needs attention. Main thread.
QIcon productIcon(bool badge = false);

}  // namespace orvanta
