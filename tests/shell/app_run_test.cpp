// The generated application context that start-up hands the shell.

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "shell/app_run.hpp"

namespace vesk::shell {
namespace {

// Brotli streams of "<p>" and of a 1-byte stand-in icon.
constexpr std::array<std::uint8_t, 7> index_stream = {0x0f, 0x01, 0x80, 0x3c, 0x70, 0x3e, 0x03};
constexpr std::array<std::uint8_t, 5> icon_stream = {0x0f, 0x00, 0x80, 0x58, 0x03};

TEST(AppContext, HoldsTheOneMainWindowAndTheIdentity) {
  const std::array entries = {webshell::EmbeddedAsset{"/index.html", index_stream}};
  webshell::AssetTable assets{entries};
  webshell::AppContext context = build_app_context(assets);
  EXPECT_EQ(context.config.product_name, "Wendrel Vesk");
  EXPECT_EQ(context.config.identifier, "net.poltaru.vesk.windows");
  EXPECT_EQ(context.config.version, "0.1.60");
  ASSERT_EQ(context.config.windows.size(), 1u);
  const webshell::WindowConfig& window = context.config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Wendrel Vesk");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 900);
  EXPECT_EQ(window.min_width, 780);
  EXPECT_EQ(window.min_height, 650);
  EXPECT_EQ(context.assets, &assets);
  EXPECT_TRUE(context.default_icon.empty()) << "no icon among these files";
  EXPECT_EQ(context.capability.allowed.size(), 98u);
  EXPECT_EQ(context.config.plugin_settings.size(), 1u) << "only the updater has settings";
  EXPECT_TRUE(context.config.plugin_settings.contains("updater"));
}

TEST(AppContext, TheWindowIconComesFromTheEmbeddedFiles) {
  const std::array entries = {webshell::EmbeddedAsset{"/index.html", index_stream},
                              webshell::EmbeddedAsset{"/wendrel-icon.png", icon_stream}};
  webshell::AppContext context = build_app_context(webshell::AssetTable{entries});
  EXPECT_EQ(context.default_icon, (webshell::Bytes{'X'}));
}

TEST(AppContext, FilesWithoutTheIndexPageFailTheBuild) {
  const std::array entries = {webshell::EmbeddedAsset{"/other.html", index_stream}};
  EXPECT_THROW((void)build_app_context(webshell::AssetTable{entries}), std::runtime_error);
}

TEST(AppContext, TheOpenerUrlScopeListsTheSignInPagesFirst) {
  webshell::Capability capability = main_window_capability();
  const auto& urls = capability.scopes.at(6).allow;
  ASSERT_EQ(urls.size(), 5u);
  EXPECT_EQ(urls[0].pattern, "https://microsoft.com/link");
  EXPECT_EQ(urls[1].pattern, "https://www.microsoft.com/link");
  EXPECT_EQ(urls[2].pattern, "https://microsoft.com/devicelogin");
  EXPECT_EQ(urls[3].pattern, "https://www.microsoft.com/devicelogin");
  EXPECT_EQ(urls[4].pattern, "https://**");
  EXPECT_EQ(capability.scopes.at(3).allow.at(0).pattern, "$APPDATA/backgrounds/*");
}

}  // namespace
}  // namespace vesk::shell
