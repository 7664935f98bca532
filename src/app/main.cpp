// PoltaruVesk: the entry point hands everything to the application shell.

#include <span>

#include "embedded_interface.hpp"
#include "shell/app_run.hpp"

int main(int argc, char** argv) {
  vesk::shell::run(std::span<char* const>(argv, static_cast<std::size_t>(argc)), vesk::ui::embedded_interface());
}
