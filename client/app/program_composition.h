#pragma once

#include <memory>

#include "client/framework/services/services.h"

namespace orvanta {

class BrandingCache;
class EventSources;
class OVTheme;
struct BrandingTheme;

// The parts of the running client that live beside the registry: what `main` composes before and around it,
// one function per step so a test can build what the program builds through the very same calls.

// The log outputs that read the program's registry: the back-end upload, attached first thing so that lines
// logged during start-up are uploaded too (they wait until the shared registry exists), and the brief-log
// announcer, which speaks through the registry's accessibility service.
void attachProgramLogOutputs();

// Process-wide instances the loops reach through shared accessors: the display-change source on the X server
// of $DISPLAY with the Qt main queue, and the remote input (OVIO) with the clipboard it pastes through and its
// rule to type instead (login window, locked screen), and the screen helpers' picture of a display that could
// not be captured (the theme's danger colour and a text saying so). Needs the application object.
void configureProcessWideParts();

// The brand an earlier run cached, applied before the first window shows; nothing when none was cached.
void applyCachedBranding(BrandingCache& cache, OVTheme& theme);

// A session's branding: applied to the shared theme and, unless it is empty, kept for the next start.
void applySessionBranding(const BrandingTheme& theme);

// The program's event sources (network, then display changes), connected to the registry's event dispatch.
std::shared_ptr<EventSources> makeProgramEventSources(const std::shared_ptr<Services>& services);

}  // namespace orvanta
