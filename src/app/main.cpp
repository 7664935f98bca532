#include <cstdio>

int main() {
  std::fputs("Wendrel Vesk: the window is not built yet; this build only runs the tests.\n", stderr);
  return 1;
}
