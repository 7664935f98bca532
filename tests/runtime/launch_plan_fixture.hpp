#pragma once
// A launch plan made by hand for the launch tests: the templates of a real version
// document in small, a classpath of two jars and the given folders. Not shared between
// threads.

#include <filesystem>
#include <string>

#include "install/launch_plan.hpp"
#include "runtime/game_credentials.hpp"

namespace vesk::testing {

inline install::LaunchPlan sample_launch_plan(const std::filesystem::path& java_exe,
                                              const std::filesystem::path& game_dir, bool fabric = true) {
  install::LaunchPlan plan;
  plan.minecraft_version = "26.3";
  plan.fabric_version = fabric ? "0.20.1" : "";
  plan.main_class = fabric ? "net.fabricmc.loader.impl.launch.knot.KnotClient" : "net.minecraft.client.main.Main";
  plan.ram_mb = 4096;
  plan.java_exe = java_exe;
  plan.game_dir = game_dir;
  plan.classpath = "/libs/a.jar:/libs/b.jar";
  plan.jvm_arguments = {"-Djava.library.path=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
                        "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"};
  plan.game_arguments = {"--username",    "${auth_player_name}",  "--version",   "${version_name}",
                         "--gameDir",     "${game_directory}",    "--assetsDir", "${assets_root}",
                         "--assetIndex",  "${assets_index_name}", "--uuid",      "${auth_uuid}",
                         "--accessToken", "${auth_access_token}", "--clientId",  "${clientid}",
                         "--xuid",        "${auth_xuid}",         "--userType",  "${user_type}",
                         "--versionType", "${version_type}"};
  plan.asset_index = "29";
  plan.assets_dir = "/shared/assets";
  return plan;
}

inline runtime::GameCredentials sample_credentials() {
  return {"0123456789abcdef0123456789abcdef", "Steve_01", "tok.SECRET-token_0123456789", "2535400000000000",
          "00000000-1111-2222-3333-444444444444"};
}

}  // namespace vesk::testing
