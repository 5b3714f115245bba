// Every picture file the game loads by its own name, in one list, and the names of the play
// font and the background pattern, each given once. The list says of each picture whether the
// title shows it (those come first; the rest is decoded behind the title), and whether it is
// drawn as it is, drawn repeated as a pattern, or the page of a sprite sheet or of the bitmap
// font (loaded through its .plist or .fnt file). The asset test loads and checks each, the
// contact sheet shows each. A picture the game starts to use joins the list.
#pragma once
#include <string>
#include <vector>

#include "text/MessageCatalogue.h"

namespace AssetFiles {

/// The font of the labels made in play.
inline constexpr const char* kPlayFont = "OptimaExtraBlack.ttf";
/// The pattern behind every screen; the window's bars take its average colour.
inline constexpr const char* kBackgroundPattern = "bg_pattern_1.png";

enum class PictureKind { Drawn, Tile, Page };

struct Picture {
    const char* name;
    PictureKind kind;
    bool onTitle;  // a title frame shows it: made a texture before the first frame
};

inline constexpr Picture kPictureList[] = {
    {"btn_hight_score_big.png", PictureKind::Drawn, true},
    {"img_point_to_guide_home.png", PictureKind::Drawn, true},
    {"img_splash_bg_item.png", PictureKind::Drawn, true},
    {"img_barrier.png", PictureKind::Drawn, true},
    {"btn_sound_on.png", PictureKind::Drawn, true},
    {"btn_sound_off.png", PictureKind::Drawn, true},
    {"btn_music_on.png", PictureKind::Drawn, true},
    {"btn_music_off.png", PictureKind::Drawn, true},
    {"level_status_frame_sheet.png", PictureKind::Page, false},
    {"btn_quit.png", PictureKind::Drawn, false},
    {"defaultfont.png", PictureKind::Page, false},
    {kBackgroundPattern, PictureKind::Tile, false},
    {"fill_pattern1.png", PictureKind::Tile, false},
    {"fill_pattern2.png", PictureKind::Tile, false},
    {"fill_pattern3.png", PictureKind::Tile, false},
    {"fill_pattern4.png", PictureKind::Tile, false},
    {"fill_pattern5.png", PictureKind::Tile, false},
    {"ball1.png", PictureKind::Drawn, false},
    {"ball2.png", PictureKind::Drawn, false},
    {"ball3.png", PictureKind::Drawn, false},
    {"my_pointer_frame_sheet.png", PictureKind::Page, false},
    {"img_center_flower_bg.png", PictureKind::Drawn, false},
    {"btn_menu_text.png", PictureKind::Drawn, false},
    {"img_point_to_guide.png", PictureKind::Drawn, false},
    {"btn_quit_empty.png", PictureKind::Drawn, false},
    {"btn_word.png", PictureKind::Drawn, false},
    {"item_particle.png", PictureKind::Drawn, false},
    {"runner_halo.png", PictureKind::Drawn, false},
    {"text_you_win.png", PictureKind::Drawn, false},
    {"text_game_over.png", PictureKind::Drawn, false},
    {"gameover_button_bg.png", PictureKind::Drawn, false},
    {"btn_hight_score.png", PictureKind::Drawn, false},
    {"btn_rate.png", PictureKind::Drawn, false},
    {"btn_replay.png", PictureKind::Drawn, false},
    {"btn_next.png", PictureKind::Drawn, false},
    {"btn_next_disable.png", PictureKind::Drawn, false},
    {"start.png", PictureKind::Drawn, false},
    {"start_dim.png", PictureKind::Drawn, false},
    {"start_small.png", PictureKind::Drawn, false},
    {"start_small_dim.png", PictureKind::Drawn, false},
};

/// Pictures with words in them, and their words: tools/assetgen/lettering.py letters a copy of
/// each in every language of the catalogues (assets/locale/<language>/), found before the
/// English picture once that language is chosen.
struct LetteredPicture {
    const char* name;
    const char* words;
};
inline constexpr LetteredPicture kLetteredPictures[] = {
    // TRANSLATORS: lettered in capitals across the win title picture (about 12 letters fit).
    {"text_you_win.png", tern::trLater("YOU WIN!")},
    // TRANSLATORS: lettered in capitals across the loss title picture (about 12 letters fit).
    {"text_game_over.png", tern::trLater("GAME OVER")},
    // TRANSLATORS: lettered in capitals on the button that leaves a level (about 6 letters fit).
    {"btn_menu_text.png", tern::trLater("MENU")},
};

/// The names of the pictures of one kind, in the list's order.
inline std::vector<const char*> picturesOfKind(PictureKind kind) {
    std::vector<const char*> names;
    for (const Picture& p : kPictureList)
        if (p.kind == kind) names.push_back(p.name);
    return names;
}

/// The pictures no title frame shows, decoded behind the title.
inline std::vector<std::string> laterPictures() {
    std::vector<std::string> names;
    for (const Picture& p : kPictureList)
        if (!p.onTitle) names.emplace_back(p.name);
    return names;
}

/// Drawn as they are: balls, particles, stars, buttons, titles, guides.
inline const std::vector<const char*> kPictures = picturesOfKind(PictureKind::Drawn);
/// Patterns drawn repeated: the field's fills and the background.
inline const std::vector<const char*> kTiles = picturesOfKind(PictureKind::Tile);

}  // namespace AssetFiles
