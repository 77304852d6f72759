#include "recorder/app/glib_main_loop.h"

#include <glib.h>

namespace kestrix {

namespace {

gboolean runOnce(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

gboolean runCheck(gpointer data) {
  return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

template <typename F>
void destroy(gpointer data) {
  delete static_cast<F*>(data);
}

}  // namespace

GlibMainLoop::GlibMainLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}

GlibMainLoop::~GlibMainLoop() {
  g_main_loop_unref(loop_);
}

orvanta::Executor GlibMainLoop::executor() const {
  return [](std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, &runOnce, new std::function<void()>(std::move(task)),
                    &destroy<std::function<void()>>);
  };
}

void GlibMainLoop::every(std::chrono::seconds interval, std::function<bool()> check) {
  g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, static_cast<guint>(interval.count()), &runCheck,
                             new std::function<bool()>(std::move(check)), &destroy<std::function<bool()>>);
}

void GlibMainLoop::run() {
  g_main_loop_run(loop_);
}

void GlibMainLoop::quit() {
  g_main_loop_quit(loop_);
}

}  // namespace kestrix
