#pragma once
// A player's own fonts, as a player installs them: a font file in the
// player's font folder, and a fonts.conf in the player's configuration that
// draws the game's text face ("DejaVu Sans") in it. The font is DejaVu Sans
// Mono copied under a family of its own ("Quilmora Player Mono"), so text
// drawn in it looks as text in DejaVu Sans Mono does, and can come from no
// other file.
//
// While it lives HOME and the XDG folders name the player's folders (in
// `root`), and FONTCONFIG_FILE a configuration that reads them as the
// system's does (the XDG font folder and ~/.fonts, the XDG fonts.conf and
// ~/.fonts.conf, the XDG font cache) over the test fonts; or, for a plain
// player (Where::System), the system's own configuration reads them.
// Processes started meanwhile see them; the running process's own fonts stay
// as they were.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"
#include "tests/support/ScopedEnv.h"

namespace testfiles {

class PlayerFonts {
public:
    static constexpr const char* kFamily = "Quilmora Player Mono";
    // The file the player's font is a copy of.
    static constexpr const char* kOriginal = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

    enum class Where {
        Xdg,  // $XDG_DATA_HOME/fonts and $XDG_CONFIG_HOME/fontconfig/fonts.conf, outside HOME
        Home, // ~/.fonts and ~/.fonts.conf, the XDG folders unset
        // ~/.local/share/fonts and ~/.config/fontconfig/fonts.conf, the XDG
        // folders and FONTCONFIG_FILE and FONTCONFIG_PATH unset: read as a
        // plain player's are, through the system's own configuration
        System,
        // "player-fonts" in the working folder, which the fonts.conf in
        // $XDG_CONFIG_HOME names relative to it (<dir prefix="cwd">)
        WorkingFolder
    };

    PlayerFonts(const std::string& root, Where where) {
        namespace fs = std::filesystem;
        const std::string home = root + "/home";
        fs::create_directories(home);
        std::string fontFolder = home + "/.fonts", fontsConf = home + "/.fonts.conf";
        const char* xdg[][2] = {{"XDG_CONFIG_HOME", "/xdg-config"},
                                {"XDG_DATA_HOME", "/xdg-data"},
                                {"XDG_CACHE_HOME", "/xdg-cache"}};
        const bool xdgSet = where == Where::Xdg || where == Where::WorkingFolder;
        for (const auto& [name, folder] : xdg)
            m_env.push_back(std::make_unique<ScopedEnv>(name, xdgSet ? (root + folder).c_str() : nullptr));
        std::string fontFolderLine;
        if (xdgSet) {
            fontFolder = root + "/xdg-data/fonts";
            fontsConf = root + "/xdg-config/fontconfig/fonts.conf";
        }
        if (where == Where::WorkingFolder) {
            fontFolder = (fs::current_path() / "player-fonts").string();
            fontFolderLine = "  <dir prefix=\"cwd\">player-fonts</dir>\n";
        } else if (where == Where::System) {
            fontFolder = home + "/.local/share/fonts";
            fontsConf = home + "/.config/fontconfig/fonts.conf";
        }
        fontFile = fontFolder + "/player.ttf";
        fs::create_directories(fontFolder);
        fs::copy_file(kOriginal, fontFile);
        writeFile(fontsConf, R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
)" + fontFolderLine + R"(  <match target="scan">
    <test name="file"><string>)" +
                                 fontFile + R"(</string></test>
    <edit name="family" mode="assign"><string>)" +
                                 kFamily + R"(</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>DejaVu Sans</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>)" +
                                 kFamily + R"(</string></edit>
  </match>
</fontconfig>
)");
        m_env.push_back(std::make_unique<ScopedEnv>("HOME", home.c_str()));
        if (where == Where::System) {
            m_env.push_back(std::make_unique<ScopedEnv>("FONTCONFIG_FILE", nullptr));
            m_env.push_back(std::make_unique<ScopedEnv>("FONTCONFIG_PATH", nullptr));
            return;
        }
        // As the system's fonts.conf reads the player's folders.
        writeFile(root + "/system-fonts.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <include>)" + std::string(QM_TEST_FONTCONFIG_FILE) +
                                                   R"(</include>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <include ignore_missing="yes" prefix="xdg">fontconfig/fonts.conf</include>
  <include ignore_missing="yes">~/.fonts.conf</include>
</fontconfig>
)");
        m_env.push_back(
            std::make_unique<ScopedEnv>("FONTCONFIG_FILE", (root + "/system-fonts.conf").c_str()));
    }

    std::string fontFile; // the player's copy

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

} // namespace testfiles
