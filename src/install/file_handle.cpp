#include "install/file_handle.hpp"

#include <unistd.h>

namespace vesk::install {

bool FileHandle::reset() {
  if (fd_ < 0) {
    return true;
  }
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0;
}

}  // namespace vesk::install
