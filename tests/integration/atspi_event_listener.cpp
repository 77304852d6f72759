// Listens on the accessibility bus as a screen reader does (through the registry) and prints one line per
// object event: "<event type>\t<source's role>\t<source's accessible name>", after a first line "listening"
// once registered.
// Used by the window tests to see what the running client tells the accessibility bus.
#include <atspi/atspi.h>

#include <cstdio>

namespace {

void onEvent(AtspiEvent* event, void*) {
  gchar* name = event->source ? atspi_accessible_get_name(event->source, nullptr) : nullptr;
  gchar* role = event->source ? atspi_accessible_get_role_name(event->source, nullptr) : nullptr;
  std::printf("%s\t%s\t%s\n", event->type, role ? role : "", name ? name : "");
  std::fflush(stdout);
  g_free(role);
  g_free(name);
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

}  // namespace

int main() {
  if (atspi_init() > 1) {
    std::fprintf(stderr, "no accessibility bus\n");
    return 1;
  }
  AtspiEventListener* listener = atspi_event_listener_new(onEvent, nullptr, nullptr);
  if (!atspi_event_listener_register(listener, "object:", nullptr)) {
    std::fprintf(stderr, "the registry refused the listener\n");
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  atspi_event_main();
  return 0;
}
