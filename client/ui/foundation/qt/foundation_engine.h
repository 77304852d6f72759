#pragma once

class QQmlEngine;

namespace orvanta {

// Readies an engine for the foundation's views: the theme's logo images ("image://ovtheme/...") and the
// controls' glyphs ("image://ovglyph/..."). Every engine
// that shows views calls it once (the program, the Quick Tests, the screenshot tool).
void setUpFoundationEngine(QQmlEngine& engine);

}  // namespace orvanta
