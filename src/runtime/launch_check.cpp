#include "runtime/launch_check.hpp"

namespace vesk::runtime {

LaunchCheck launch_check_of(const install::LaunchPlan& plan) { return plan; }

nlohmann::ordered_json launch_check_json(const LaunchCheck& check) {
  nlohmann::ordered_json out;
  out["minecraft"] = check.minecraft_version;
  out["fabric"] = check.fabric_version;
  out["mainClass"] = check.main_class;
  out["ramMb"] = check.ram_mb;
  out["javaVersion"] = check.java_version;
  out["classpathEntries"] = check.classpath_entries;
  out["nativeJars"] = check.native_jars;
  out["checkedAssets"] = check.checked_assets;
  out["jvmArgumentCount"] = check.jvm_argument_count;
  out["gameArgumentCount"] = check.game_argument_count;
  out["authenticationRequired"] = check.authentication_required;
  return out;
}

std::expected<LaunchCheck, std::string> build_launch_check(const std::filesystem::path& root,
                                                           const InstalledProfileSettings& settings) {
  auto profile = find_installed_profile(settings);
  if (!profile) {
    return std::unexpected(std::string(unsupported_profile_text));
  }
  const auto plan = plan_installed_profile(root, std::move(*profile), settings);
  if (!plan) {
    return std::unexpected(plan.error());
  }
  return launch_check_of(*plan);
}

std::expected<LaunchCheck, std::string> run_launch_check(const std::filesystem::path& root,
                                                         const InstalledProfileSettings& settings) {
  return run_as_check([&] { return build_launch_check(root, settings); });
}

}  // namespace vesk::runtime
