#include "platform/game_platform.hpp"

#if !defined(__x86_64__)
#error "the Linux game platform record is for x86-64"
#endif

namespace vesk::platform {

const GamePlatform& game_platform() { return linux_game_platform(); }

}  // namespace vesk::platform
