// Every picture file the game loads by its own name, listed once for what looks at all of them:
// the asset test loads and checks each, the contact sheet shows each, in this order. A picture
// the game starts to use joins one of the lists. (Sprite sheets and the font's page are loaded
// through their .plist and .fnt files.)
#pragma once

namespace PictureFiles {

/// Drawn as they are: balls, particles, stars, buttons, titles, guides.
inline constexpr const char* kPictures[] = {
    "ball1.png",
    "ball2.png",
    "ball3.png",
    "item_particle.png",
    "start.png",
    "start_dim.png",
    "start_small.png",
    "start_small_dim.png",
    "btn_hight_score_big.png",
    "btn_hight_score.png",
    "btn_replay.png",
    "btn_next.png",
    "btn_next_disable.png",
    "btn_rate.png",
    "btn_quit.png",
    "btn_quit_empty.png",
    "btn_menu_text.png",
    "img_center_flower_bg.png",
    "img_point_to_guide.png",
    "img_point_to_guide_home.png",
    "text_you_win.png",
    "text_game_over.png",
    "gameover_button_bg.png",
    "img_splash_bg_item.png",
    "img_barrier.png",
};

/// Patterns drawn repeated: the field's fills and the background.
inline constexpr const char* kTiles[] = {
    "fill_pattern1.png", "fill_pattern2.png", "fill_pattern3.png",
    "fill_pattern4.png", "fill_pattern5.png", "bg_pattern_1.png",
};

}  // namespace PictureFiles
