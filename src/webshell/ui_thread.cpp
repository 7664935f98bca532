#include "webshell/ui_thread.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include <glib.h>

namespace vesk::webshell {

namespace {

gboolean run_once(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  try {
    (*work)();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "webshell: a main-thread task failed: %s\n", error.what());
  } catch (...) {
    std::fputs("webshell: a main-thread task failed\n", stderr);
  }
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_ui_thread(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_once, boxed, &destroy);
}

}  // namespace vesk::webshell
