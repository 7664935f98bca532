// PoltaruVesk: the entry point hands everything to the application shell.

#include <span>

#include "embedded_interface.hpp"
#include "shell/app_run.hpp"

namespace {

// Set by the build: true only in a build configured for tests (VESK_TEST_AUTOMATION).
constexpr bool accepts_automation = VESK_ACCEPTS_AUTOMATION;

}  // namespace

int main(int argc, char** argv) {
  vesk::shell::run(
      std::span<char* const>(argv, static_cast<std::size_t>(argc)), vesk::ui::embedded_interface(),
      accepts_automation ? vesk::webshell::AutomationSwitch::accepted : vesk::webshell::AutomationSwitch::ignored);
}
