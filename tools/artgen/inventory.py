"""Everything the game loads from its resource folder, by name.

One line per image: name, kind, size (design units of the 640 x 960 design,
which are the pixels of the "-hd" file; the plain file is drawn at half), the
pictogram it carries, the sprite sheets that hold it as a frame, and the screen
that uses it. Card pictures come from the card catalogue, sounds and data files
from their own tables below. Every image is written as a file of its own too, so
a screen may load it either way.
"""
import json
import os
from dataclasses import dataclass, field

IMAGES = """
10days_tap_bg.png                    panel       600x340      -         -                              Daily login reward
Alert_Bg_Small.png                   panel       540x460      -         -                              Other alert boxes
AttackEffect_0_0.png                 effect      200x200      -         AttackEffect_0                 Elements and damage rules
Attack_DetailLab.png                 panel       340x184      -         -                              Troop info pop-up
Attack_ElementsCommunity.png         effect      104x104      -         DragonItems                    Battle layer and turn flow
Attack_ElementsDown.png              arrow       36x36       -         DragonItems                    Enemy unit
Attack_ElementsUp.png                arrow       36x36       -         DragonItems                    Enemy unit
Boss_Text.png                        plate       176x64       skull     DragonPics                     Wave and boss banners
DLockOn_0.png                        effect      140x140      -         DragonItems                    Enemy markers and labels
DLockOn_1.png                        effect      30x30       -         DragonItems                    Enemy markers and labels
DPlayerHPProgress.png                bar         600x26       -         DragonPics                     Team HP bar
Default_Banner.png                   panel       600x200      gift      startPage                      Start screen and login
DragonItem_0.png                     gem         100x100      -         HomePage DragonItems           Player header bar
DragonItem_1.png                     gem         100x100      -         HomePage DragonItems           Player header bar
DragonItem_2.png                     gem         100x100      -         HomePage DragonItems           Player header bar
Icon.png                             icon        114x114      crown     -                              Root view controller services
Icon_Gem.png                         icon        64x64       gem       taskCompleted                  Result sub-view states
Magic.png                            particle    600x600      -         -                              Summon animation
NoviceArrow.png                      arrow       636x96      -         -                              Tutorial boards
NoviceArrowShort.png                 arrow       212x80      -         -                              Tutorial boards
ParticleFirework.png                 particle    32x32       -         DragonItems                    Badges, markers and decorative sprites
Stage_BossTitle.png                  plate       400x120      skull     DragonPics                     Wave and boss banners
Stage_Slide.png                      glyph       60x60       flag      DragonPics                     Wave and boss banners
Stage_Title.png                      plate       300x90       crown     DragonPics                     Wave and boss banners
Star.png                             star        40x40       -         -                              Card detail view
T_ExpCharge1.png                     effect      300x300      -         taskCompleted                  Experience and level-up sub-view
T_GetCard.png                        plate       400x100      cards     taskCompleted                  Reward cards sub-view
T_GetCard_Shadow.png                 particle    420x120      cards     taskCompleted                  Reward cards sub-view
TroopShadow.png                      particle    120x40       -         DragonItems                    Enemy unit
_img.png                             icon        120x120      gift      -                              Invitations
arrow.png                            arrow       60x60       -         -                              Process entry and application controller
att_num_3.png                        digits      450x30       -         -                              Enemy markers and labels
attackselect_bg.png                  panel       600x400      -         -                              Helper team page
bacth_select_info_bg.png             panel       640x80       cards     -                              Warehouse selection modes
bacth_sell_text.png                  plate       240x60       -         -                              Warehouse selection modes
bacth_text.png                       plate       240x60       -         -                              Warehouse selection modes
battle_dangerous_status.png          effect      320x198      -         DragonPics                     Team HP bar
battle_roundcount.png                icon        32x32       clock     DragonItems                    Enemy markers and labels
battle_topbar_bg.png                 panel       640x56       -         DragonItems                    Battle top bar
bg_Main.png                          panel       622x560      -         -                              Scroll layers and panels
blood-bar-bg.png                     bar         640x40       -         DragonPics                     Battle layer and turn flow
bonusCoin.png                        icon        48x48       coin      DragonItems                    Enemy unit
bt_Cancel.png                        button      180x70       -         HomePage                       Task list page
bt_OK.png                            button      180x70       -         HomePage                       Task list page
btn_150X70_blue.png                  button      150x70       -         -                              Player profile
btn_150X70_green.png                 button      150x70       -         pfxbg                          Player profile
btn_180X70_blue.png                  button      180x70       -         pfxbg                          Warehouse selection modes
btn_180X70_gray.png                  button      180x70       -         -                              Warehouse selection modes
btn_180X70_green.png                 button      180x70       -         HomePage pfxbg                 Player header bar
btn_180X70_red.png                   button      180x70       -         pfxbg                          Other alert boxes
btn_210X84_blue.png                  button      210x84       -         -                              Other alert boxes
btn_210X84_green.png                 button      210x84       -         -                              Modal views and their queue
btn_210X84_red.png                   button      210x84       -         -                              Modal views and their queue
btn_300X84_blue.png                  button      300x84       -         -                              Card summary overlay
btn_300X84_gold.png                  button      300x84       -         -                              Card summary overlay
btn_300X84_gray.png                  button      300x84       -         -                              Evolution page
btn_300X84_green.png                 button      300x84       -         -                              Modal views and their queue
btn_300X84_red.png                   button      300x84       -         -                              Card summary overlay
btn_389X90_blue.png                  button      389x90       -         HomePage                       Summon page and buttons
btn_389X90_gold.png                  button      389x90       -         HomePage                       Summon page and buttons
buff_add_df.png                      icon        36x36       -         DragonItems                    Running skills of a troop
buff_clockbig.png                    effect      200x200      -         DragonPics                     Freeze clock
buff_clockbigarrow.png               arrow       12x70       -         DragonPics                     Freeze clock
buff_gb.png                          icon        36x36       -         DragonItems                    Running skills of a troop
buff_poisoning.png                   icon        36x36       -         DragonItems                    Running skills of a troop
buff_time.png                        icon        36x36       -         DragonItems                    Running skills of a troop
button_addfriend.png                 icon        96x96       plus      HomePage                       Social hub
button_backtomenu.png                icon        96x96       house     HomePage                       Pause menu
button_cardmanage.png                icon        96x96       cards     HomePage                       Card menu page
button_cardmanual-.png               icon        96x96       book      HomePage                       Menu page
button_cardsynthetize.png            icon        96x96       fuse      HomePage                       Card menu page
button_cardwarehouse.png             icon        96x96       box       HomePage                       Card menu page
button_delete.png                    icon        96x96       trash     HomePage                       Menu page
button_evolvesynthetize.png          icon        96x96       evolve    HomePage                       Card menu page
button_expandwarehouse.png           icon        96x96       box       HomePages                      Store page
button_feedback.png                  icon        96x96       envelope  HomePage                       Menu page
button_friendID.png                  icon        96x96       flag      HomePage                       Menu page
button_friendfor.png                 icon        96x96       search    HomePage                       Social hub
button_friendlist.png                icon        96x96       people    HomePage                       Social hub
button_friendrequest.png             icon        96x96       envelope  HomePage                       Social hub
button_helpall.png                   icon        96x96       question  HomePage                       Menu page
button_helpinfo.png                  icon        96x96       book      HomePage                       Menu page
button_message.png                   icon        96x96       bubble    HomePage                       Social hub
button_recoverpower.png              icon        96x96       potion    HomePages                      Store page
button_reset.png                     icon        96x96       refresh   -                              Team editor
button_sellcard.png                  icon        96x96       coin      HomePage                       Card menu page
button_setting.png                   icon        96x96       gear      HomePage                       Pause menu
button_shop.png                      icon        96x96       bag       HomePage                       Menu page
button_systemgifts.png               icon        96x96       gift      HomePage                       Social hub
button_systemnotifi.png              icon        96x96       bell      HomePage                       Menu page
button_tasknormal.png                icon        96x96       sword     HomePage                       Task series page
button_tasktime.png                  icon        96x96       clock     HomePage                       Task series page
button_userinfo.png                  icon        96x96       person    HomePage                       Menu page
carddetail_box.png                   panel       640x380      -         -                              Card detail view
cardoverview_bg.png                  panel       380x540      -         -                              Card summary overlay
carddetail_fullBG.jpg                background  640x960      -         -                              Overlay and detail views
cardview_flashstarlight.png          particle    128x128      -         -                              Summon animation
cardview_status_levelmark.png        plate       44x24       -         -                              Card pictures and sprite-frame lookup
cardview_status_levelmax.png         plate       84x24       -         -                              Card pictures and sprite-frame lookup
cardview_status_viewnumber.png       plate       44x24       -         -                              Card pictures and sprite-frame lookup
composite_arrow.png                  arrow       60x40       -         CardUpgrade                    Summon animation
composite_bigsuccess.png             plate       500x64       -         CardUpgrade                    Combine animation
composite_expbar.png                 bar         400x26       -         CardUpgrade                    Combine animation
composite_expbg.png                  panel       410x36       -         CardUpgrade                    Combine animation
composite_flash.png                  particle    400x400      -         CardUpgrade                    Combine animation
composite_levelup1.png               plate       300x100      -         CardUpgrade                    Combine animation
composite_levelup2.png               plate       300x100      -         CardUpgrade                    Combine animation
composite_levelup3.png               plate       300x100      -         CardUpgrade                    Combine animation
composite_meteorite.png              effect      200x200      -         CardUpgrade                    Combine animation
composite_shootlight1.png            particle    120x420      -         CardUpgrade                    Combine animation
composite_shootlight2.png            particle    120x420      -         CardUpgrade                    Combine animation
composite_streamer.jpg               background  640x240      -         -                              Combine animation
composite_success.png                plate       400x64       -         CardUpgrade                    Combine animation
composite_textbg.png                 panel       640x240      -         -                              Summon animation
composite_thunder.png                effect      200x600      -         -                              Summon animation
delete_icon.png                      icon        60x60       cross     pfxbg                          System notices
download_bar.png                     bar         500x30       -         startPage                      Start screen and login
download_bar_bg.png                  bar         510x40       -         startPage                      Start screen and login
dragon_attackDot.png                 particle    20x20       -         DragonItems                    Enemy markers and labels
drangon_Hand.png                     arrow       80x100      -         DragonItems                    Dragged gem and combo display
elenment_f_bg.png                    panel       560x600      -         -                              Element choice
elenment_t_bg.png                    panel       560x600      -         -                              Element choice
elenment_w_bg.png                    panel       560x600      -         -                              Element choice
empty_card_bg.png                    cardframe   100x100      -         -                              Card pictures and sprite-frame lookup
evolve_material_card_bg.png          panel       600x158      -         -                              Evolution page
evolvesynthetize_cardinfo_bg.png     panel       600x174      evolve    -                              Evolution page
fingerItem_ProgressBar.png           bar         100x12       -         DragonItems                    Dragged gem and combo display
fingerItem_ProgressBg.png            bar         104x16       -         DragonItems                    Dragged gem and combo display
flash_text_complete.png              plate       90x44       done      HomePage                       Task series page
flash_text_new.png                   plate       90x44       star      HomePage                       Task series page
ft_bg.png                            panel       560x270      -         -                              Element choice
gameover_glassbroken.png             effect      640x960      skull     -                              Battle end
get_icon.png                         icon        80x80       done      -                              Daily login reward
gift_bg.png                          panel       580x140      gift      pfxbg                          Gift box
gold_summon_bg.png                   panel       640x370      crown     HomePage                       Summon page and buttons
invit_info_bg.png                    panel       560x300      -         -                              Invitations
invite_10_img.png                    icon        120x120      gift      -                              Invitations
invite_15_img.png                    icon        120x120      gift      -                              Invitations
invite_1_img.png                     icon        120x120      gift      -                              Invitations
invite_20_img.png                    icon        120x120      gift      -                              Invitations
invite_5_img.png                     icon        120x120      gift      -                              Invitations
invite_note_img.png                  panel       560x120      gift      -                              Invitations
lefttopIcon.png                      icon        96x96       crown     HomePage                       Menu page
loading_boxbg.png                    panel       220x200     -         Loading                        Waiting indicator
loading_text_A.png                   glyph       36x44       -         Loading                        Waiting indicator
loading_text_D.png                   glyph       36x44       -         Loading                        Waiting indicator
loading_text_G.png                   glyph       36x44       -         Loading                        Waiting indicator
loading_text_I.png                   glyph       36x44       -         Loading                        Waiting indicator
loading_text_L.png                   glyph       36x44       -         Loading                        Waiting indicator
loading_text_N.png                   glyph       36x44       -         Loading                        Waiting indicator
loading_text_O.png                   glyph       36x44       -         Loading                        Waiting indicator
loading_text_Point.png               glyph       16x16       star      Loading                        Waiting indicator
lottery_centerball.png               effect      200x200      -         -                              Summon animation
lottery_goldenbg.jpg                 background  640x960      -         -                              Summon animation
lottery_goldendragon.png             effect      420x420      -         CardUpgrade                    Summon animation
lottery_goldendragon_conter.png      effect      200x200      -         CardUpgrade                    Summon animation
lottery_goldenring.png               effect      400x400      -         -                              Summon animation
lottery_goldenringlight.png          particle    420x420      -         -                              Summon animation
lottery_magic_bg.png                 particle    520x520      -         -                              Summon animation
lottery_magic_light.png              particle    300x300      -         -                              Summon animation
lottery_normalbg.jpg                 background  640x960      -         -                              Summon animation
lottery_normaldragon.png             effect      420x420      -         CardUpgrade                    Summon animation
lottery_normaldragon_conter.png      effect      200x200      -         CardUpgrade                    Summon animation
lottery_ringlight.png                particle    420x420      -         -                              Summon animation
lottery_startbtn.png                 button      200x200      -         CardUpgrade                    Summon animation
lottery_text_E.png                   glyph       56x64       -         CardUpgrade                    Summon animation
lottery_text_N.png                   glyph       56x64       -         CardUpgrade                    Summon animation
lottery_text_Skip.png                plate       120x60       skip      -                              Summon animation
lottery_text_W.png                   glyph       56x64       -         CardUpgrade                    Summon animation
lottery_topLight.png                 particle    640x400      -         -                              Summon animation
lottery_topShine.png                 particle    640x300      -         -                              Summon animation
lv1_Back.png                         icon        80x80       back      HomePage                       Pause menu
lv1_Reward.png                       icon        80x80       gift      HomePage                       Pause menu
mainpage_button.png                  button      184x74       -         HomePage                       Home page
mainpage_card_showbg.png             panel       280x290      -         HomePage                       Home page
mainpage_info_bg.png                 panel       560x100      -         HomePage                       Home page
mainpage_note_input_box.png          panel       392x64       -         HomePage pfxbg                 Text field and multi-line text view
mainpage_text_mission.png            plate       150x40       sword     HomePage                       Home page
mainpage_text_social.png             plate       150x40       people    HomePage                       Home page
mainpage_text_summon.png             plate       150x40       crown     HomePage                       Home page
mainpage_text_systemnote.png         plate       150x40       bell      HomePage                       Home page
mainpage_text_teammanagement.png     plate       150x40       gem       HomePage                       Home page
material_card_bg.png                 panel       570x265      -         -                              Card combine screen
message_icon1.png                    icon        48x48       bubble    HomePage                       Home page
need_card_num.png                    plate       120x40       cards     -                              Evolution page
newhead_bg.png                       panel       640x132      star      HomePage                       Player header bar
newhead_energyBar.png                bar         200x10       bolt      HomePage                       Player header bar
newhead_energyIcon.png               icon        30x40       bolt      HomePage                       Player header bar
newhead_expBar.png                   bar         200x18       star      HomePage                       Player header bar
none_card.png                        cardframe   100x100      -         -                              Evolution page
normal_tasklist_bg.png               panel       296x130      -         HomePage                       Page items and touchable sprites
personal_info_bg.png                 panel       600x430      -         -                              Player profile
popUp_lab_ChangeName.png             panel       420x64       -         -                              Nickname change
popup_switch_Off.png                 switch      120x50       star      -                              Settings
popup_switch_on.png                  switch      120x50       star      -                              Settings
pubic_input_systembox.png            panel       500x48       -         -                              Root menu scene
public_back_button.png               button      100x60       -         HomePage                       Page items and touchable sprites
public_cancel_bg.png                 cardframe   110x110      -         -                              Card warehouse
public_card_info_bg_batch.png        panel       596x208      -         -                              Card combine screen
public_card_num_bg.png               panel       280x40      -         -                              Card warehouse
public_card_shade.png                cardframe   110x110      -         -                              Card warehouse
public_card_shadow.png               cardframe   110x110      -         -                              Card pictures and sprite-frame lookup
public_cardflashlight.png            particle    220x220      -         -                              Summon animation
public_chargeexp_bar.png             bar         256x24       -         -                              Card combine screen
public_frame1.png                    panel       40x400       -         -                              Badges, markers and decorative sprites
public_frame2.png                    panel       40x400       -         -                              Badges, markers and decorative sprites
public_friend_dark_bg.png            panel       560x140      people    pfxbg                          Helper-player choice page
public_friend_frie_bg.png            panel       560x140      people    pfxbg                          Helper-player choice page
public_friend_holy_bg.png            panel       560x140      people    pfxbg                          Helper-player choice page
public_friend_thunder_bg.png         panel       560x140      people    pfxbg                          Helper-player choice page
public_friend_water_bg.png           panel       560x140      people    pfxbg                          Helper-player choice page
public_friends_num_icon.png          badge       40x40       people    pfxbg                          Friend row
public_getnewcards.png               plate       64x24        -         -                              Card warehouse
public_input_bg.png                  panel       540x64       -         HomePage pfxbg                 Home page
public_invite_mail_icon.png          icon        96x106      envelope  -                              Invitations
public_invite_sms_icon.png           icon        96x106      phone     -                              Invitations
public_invite_way_bg.png             panel       560x150      gift      -                              Invitations
public_main_bg_big.jpg               background  640x960      -         -                              Root menu scene
public_needexp_bar.png               bar         256x24       -         -                              Card combine screen
public_needexp_barbg.png             bar         256x24       -         -                              Card combine screen
public_newmain_bg.png                tabbar      640x170      star      HomePage                       Tab bar and navigator
public_none_lskill.png               icon        40x28       -         -                              Card summary overlay
public_none_skill.png                icon        40x28       -         -                              Card summary overlay
public_order_button.png              button      180x60       sort      -                              Card warehouse
public_pop_icon.png                  badge       40x40       star      -                              Badges, markers and decorative sprites
public_prompt_dialog_box.png         panel       500x260      -         pfxbg                          Gift box
public_searchcriteria_button.png     button      140x60       -         HomePage pfxbg                 Page items and touchable sprites
public_select_state.png              cardframe   110x110      -         -                              Card warehouse
public_selectcard_bg.png             cardframe   110x110      -         -                              Card combine screen
public_show_lskill.png               icon        40x28       -         -                              Card summary overlay
public_show_skill.png                icon        40x28       -         -                              Card summary overlay
public_text_use.png                  plate       90x40       check     -                              Card warehouse
public_title_bg.png                  panel       640x90       crown     HomePage                       Page items and touchable sprites
public_title_bg_full.png             panel       640x120      crown     -                              Player creation
rare_high_effict.png                 particle    170x170      -         -                              Card pictures and sprite-frame lookup
rare_high_graphic.png                effect      130x130      -         -                              Card pictures and sprite-frame lookup
rare_low_graphic.png                 effect      130x130      -         -                              Card pictures and sprite-frame lookup
rare_middle_effict.png               particle    160x160      -         -                              Card pictures and sprite-frame lookup
rare_middle_graphic.png              effect      130x130      -         -                              Card pictures and sprite-frame lookup
registered_nickname_bg.png           panel       560x320      -         -                              Player creation
reward_img.png                       panel       560x200      gift      -                              Daily login reward
scene_darkness.jpg                   background  640x450      -         -                              Battle layer and turn flow
side_bar.png                         bar         14x90       -         -                              Badges, markers and decorative sprites
side_bar_bg.png                      bar         14x600      -         -                              Badges, markers and decorative sprites
stargolden.png                       star        48x49       -         -                              Rarity stars
stop_icon.png                        icon        64x64       pause     DragonItems                    Battle top bar
summon_goldbox_icon.png              icon        120x120      box       HomePage                       Summon page and buttons
summon_ptbox_icon.png                icon        120x120      box       HomePage                       Summon page and buttons
summon_title_gold.png                plate       300x60       crown     HomePage                       Summon page and buttons
summon_title_gold11.png              plate       300x60       crown     HomePage                       Summon page and buttons
summon_title_pt.png                  plate       300x60       crown     HomePage                       Summon page and buttons
synthesis_light_Swirl.png            particle    320x320      -         CardUpgrade                    Evolution animation
synthesis_light_flash.png            particle    320x320      -         CardUpgrade                    Evolution animation
synthesis_light_magic.png            particle    400x400      -         -                              Evolution animation
synthesis_light_stright.png          particle    100x480      -         CardUpgrade                    Evolution animation
synthesis_light_twinkle.png          particle    64x64       -         -                              Summon animation
synthesis_under.png                  effect      640x100      -         CardUpgrade                    Summon animation
synthesis_up.png                     effect      640x100      -         CardUpgrade                    Evolution animation
system_notifi_bg.png                 panel       560x700      -         -                              System notices
tap_icon.png                         icon        80x80       hand      -                              Daily login reward
task_xpbar.png                       bar         400x26       -         taskCompleted                  Experience and level-up sub-view
task_xpbar_bg.png                    bar         410x36       -         taskCompleted                  Experience and level-up sub-view
team_attribute_bg.png                panel       600x330      -         -                              Team editor
team_card_bg.png                     cardframe   600x220      -         -                              Team editor
text_friends_friend.png              plate       120x40       people    pfxbg                          Helper-player choice page
text_friends_friendspoint.png        plate       120x40       heart     pfxbg                          Helper-player choice page
text_friends_stranger.png            plate       120x40       person    pfxbg                          Helper-player choice page
text_friends_strangerpoint.png       plate       120x40       heart     pfxbg                          Helper-player choice page
text_gameover.png                    plate       480x120      skull     DragonPics                     Battle end
text_taptostart.png                  plate       360x80       hand      startPage                      Start screen and login
text_taptostart_bg.png               panel       640x120      hand      startPage                      Start screen and login
tf_bg.png                            panel       560x270      -         -                              Element choice
time_tasklist_bg.png                 panel       296x130      -         HomePage                       Task series page
treasure_chests__open_icon.png       icon        80x80       box       DragonItems                    Battle top bar
treasure_chests_icon.png             icon        80x80       box       DragonItems                    Battle top bar
unknow_card_bg1.png                  cardframe   110x110      -         taskCompleted                  Reward cards sub-view
unknow_card_bg2.png                  cardframe   110x110      -         taskCompleted                  Reward cards sub-view
unknow_card_bg3.png                  cardframe   110x110      -         taskCompleted                  Reward cards sub-view
unknow_card_bg4.png                  cardframe   110x110      -         taskCompleted                  Reward cards sub-view
unknow_card_bg5.png                  cardframe   110x110      -         taskCompleted                  Reward cards sub-view
wf_bg.png                            panel       560x270      -         -                              Element choice
"""

# The frames screens build their names for at run time.
ELEMENT_COUNT = 6                       # fire, water, thunder, light, dark, heart
CARD_SIZES = [0, 1, 2, 3, 4, 7, 10]     # enemy picture size classes ("cardSize")
ATTACK_EFFECT_FRAMES = [7, 7, 8, 9, 9, 1]
GIFT_KINDS = ["gold", "coin", "gem", "pt", "diamond", "stone", "friendPoint", "stamina", "power", "exp"]
SCENES = range(1, 13)
# An enemy picture "2_<n>.png" is as wide as the figures of its card's size
# class (five of class 1 fill the screen's 640 units; the battle lines them up
# side by side and draws them as they are) and as tall as the enemy markers
# expect, which hang from the picture's top.
ENEMY_WIDTH = {0: 98, 2: 160, 3: 210, 4: 310, 10: 640}
ENEMY_HEIGHT = {10: 420}


def enemy_picture_size(card_size):
    return ENEMY_WIDTH.get(card_size, 128), ENEMY_HEIGHT.get(card_size, 256)


# An enemy's HP bar back ("NPCHPBg", 8 units wider than the bar) is centred 5
# units right of the picture's centre, and its element icon reaches 28 units
# out of the back's left end. A back 46 units narrower than the picture keeps
# the icon over its own picture, clear of the bar before it, and on the screen
# at the left end of a full row. The boss stands alone, scaled by 1.04 about
# its centre: its icon keeps a few units clear of the screen's left edge.
def enemy_bar_width(card_size):
    if card_size == 10:
        return 548
    return enemy_picture_size(card_size)[0] - 54


def _generated_lines():
    lines = []
    add = lambda *f: lines.append(" ".join(str(x) for x in f))
    for t in range(ELEMENT_COUNT):
        add(f"DragonItem_{t}.png", "gem", "100x100", "-", "DragonItems HomePage", "Gems")
    for t in range(2):
        add(f"block_{t}.png", "tile", "107x102", "-", "DragonPics", "Gem board")
    for ch in "CLEAR!":
        add(f"Clear_{ch}.png", "glyph", "80x100", "-", "DragonPics", "Battle end")
    for r in range(1, 6):
        add(f"card_box{r}.png", "icon", "80x80", "box", "DragonPics", "Enemy unit")
    for e in range(ELEMENT_COUNT):
        add(f"NPCHPIcon_{e}.png", "badge", "36x36", "-", "DragonPics", "Enemy unit")
        for s in CARD_SIZES:
            add(f"NPCHPBar_{e}_{s}.png", "bar", f"{enemy_bar_width(s)}x14", "-", "-", "Enemy unit")
    for s in CARD_SIZES:
        add(f"NPCHPBg_{s}.png", "bar", f"{enemy_bar_width(s) + 8}x22", "-", "DragonPics", "Enemy unit")
    for d in range(10):
        add(f"Round_0{d}Light.png", "glyph", "60x80", "-", "DragonItems", "Wave and boss banners")
        add(f"cardview_status_num{d}.png", "glyph", "16x24", "-", "-", "Card pictures")
    for e, count in enumerate(ATTACK_EFFECT_FRAMES):
        for i in range(count):
            add(f"AttackEffect_{e}_{i}.png", "effect", "200x200", "-", "AttackEffect_0", "Battle attacks")
    for i in range(1, 7):
        add(f"T_Text0{i}.png", "glyph", "80x100", "-", "taskCompleted", "Task result view")
    for i in range(1, 6):
        add(f"levelup_text0{i}.png", "glyph", "80x100", "-", "taskCompleted", "Experience and level-up sub-view")
    for i in (2, 3):
        add(f"T_ExpCharge{i}.png", "effect", "300x300", "-", "taskCompleted", "Experience and level-up sub-view")
    for kind in GIFT_KINDS:
        add(f"gift_{kind}.png", "icon", "100x100", "gift", "-", "Gift box")
    # A gift kind the art was not made for.
    add("gift_unknown.png", "icon", "100x100", "question", "-", "Daily login reward")
    for n in SCENES:
        add(f"scene_{n}.jpg", "background", "640x450", "-", "-", "Battle layer")
    add("drangon_Click copy.png", "arrow", "60x60", "hand", "-", "Battle tutorial")
    add("Default@2x.png", "background", "640x960", "-", "-", "Launch")
    return lines


@dataclass
class Image:
    name: str
    kind: str
    width: int            # design units (pixels of the "-hd" file)
    height: int
    symbol: str
    sheets: list
    screen: str
    hd: bool = True       # a "-hd" file beside the plain one


def _parse(line):
    parts = line.split()
    name_end = 1
    # File names may hold one space ("drangon_Click copy.png").
    if not parts[0].endswith((".png", ".jpg")):
        name_end = 2
    name = " ".join(parts[:name_end])
    kind, size, symbol, *rest = parts[name_end:]
    width, height = (int(v) for v in size.split("x"))
    sheets, screen = [], ""
    for i, word in enumerate(rest):
        if word in SHEETS:
            sheets.append(word)
            continue
        screen = " ".join(rest[i + 1:] if word == "-" else rest[i:])
        break
    # A character-map picture is cut into cells of fixed pixels, and the launch
    # picture is already the high-resolution one: one size only.
    hd = kind != "digits" and "@2x" not in name
    return Image(name, kind, width, height, "" if symbol == "-" else symbol, sheets, screen, hd)


SHEETS = ["HomePage", "HomePages", "pfxbg", "CardUpgrade", "Loading", "startPage", "taskCompleted", "DragonPics",
          "DragonItems", "AttackEffect_0"]


def images():
    seen, result = set(), []
    for line in IMAGES.strip().splitlines() + _generated_lines():
        if line.strip():
            image = _parse(line)
            if image.name not in seen:
                seen.add(image.name)
                result.append(image)
    return result


def sheet_frames():
    frames = {sheet: [] for sheet in SHEETS}
    for image in images():
        for sheet in image.sheets:
            frames[sheet].append(image)
    return frames


# Sounds: music tracks loop about 30 s; every effect is short and says what happened.
MUSIC = {"1.mp3": "home", "2.mp3": "battle", "17.mp3": "boss"}
EFFECTS = {
    4: "tap", 5: "back", 6: "summon_start_special", 7: "card_open", 8: "sold", 9: "fusion", 10: "count_loop",
    11: "level_up", 12: "evolution", 13: "scroll_tick", 14: "search_answered", 15: "battle_start", 18: "lock_on",
    19: "card_press", 20: "drag_a", 21: "drag_b", 22: "combo_0", 23: "card_effect_a", 24: "attack_fire",
    25: "attack_water", 26: "attack_thunder", 27: "attack_light", 28: "attack_dark", 29: "enemy_dies",
    30: "box_drop", 32: "card_rise", 34: "gems_resolved", 35: "team_hit", 36: "heal", 37: "victory",
    39: "defeat", 40: "card_reveal", 41: "percent_damage", 42: "boss_wave", 43: "card_effect_b", 46: "skill",
    47: "summon_start", 48: "combo_1", 49: "combo_2", 50: "combo_3", 51: "combo_4", 52: "combo_5",
    53: "combo_6", 54: "combo_7", 55: "combo_8", 56: "summon_end_special", 57: "summon_start_friend",
    58: "summon_end_friend", 59: "summon_end", 60: "first_clear_gems", 61: "card_open_rare",
}
SOUND_SCREENS = {"1.mp3": "Start screen, menus", "2.mp3": "Battle", "17.mp3": "Boss wave"}


def sounds():
    """(file name, kind, cue, screen) for every sound."""
    result = [(name, "music", cue, SOUND_SCREENS[name]) for name, cue in MUSIC.items()]
    result += [(f"{n}.mp3", "effect", cue, "Sound player") for n, cue in EFFECTS.items()]
    return result


DATA_FILES = {"TipText.json": "Battle end", "help.json": "Help pages"}


# Card pictures: a thumbnail "1_<n>.pvr" (below 247), a large "<n>.pvr" (246 or less)
# and the enemy picture "2_<n>.png" per catalogue card; placeholders for cards
# the catalogue lacks.
CARD_PICTURE_LIMIT = 246
FALLBACK_PICTURES = range(1, 201)
PLACEHOLDER_NAMES = ["1_unknown.pvr", "unknown.pvr", "2_unknown.png"]


@dataclass
class Card:
    card_id: int
    picture: int
    element: str
    rarity: int
    base: int                              # the first card of its evolution line
    stage: int = 0                         # evolutions above the base
    size: int = 1                          # "cardSize": the size class of its battle figure
    names: list = field(default_factory=list)


def _int(value, default=0):
    try:
        return int(str(value).strip())
    except (TypeError, ValueError):
        return default


def load_cards(path):
    """The catalogue's cards, or picture numbers 1..200 when the file is absent."""
    from style import ATTR_ELEMENT
    records = []
    if path and os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        entries = document.get("cards", []) if isinstance(document, dict) else document
        for entry in entries:
            if not isinstance(entry, dict):
                continue
            card_id = _int(entry.get("card_id"), -1)
            picture = _int(entry.get("cardImage"), card_id)
            if picture < 0:
                continue
            records.append({"id": card_id, "picture": picture, "attr": _int(entry.get("attrNo"), 5),
                            "rarity": _int(entry.get("rarityNo"), 1), "from": _int(entry.get("evolvesFrom"), -1),
                            "size": _int(entry.get("cardSize"), 1)})
    else:
        for n in FALLBACK_PICTURES:
            records.append({"id": n, "picture": n, "attr": (n - 1) % 5 + 1, "rarity": 1 + (n * 7) % 6, "from": -1,
                            "size": 1})
    by_id = {r["id"]: r for r in records}
    cards = {}
    for r in records:
        base, stage, seen = r, 0, set()
        while base["from"] in by_id and base["from"] not in seen:
            seen.add(base["id"])
            base = by_id[base["from"]]
            stage += 1
        if r["picture"] in cards:
            continue
        cards[r["picture"]] = Card(r["id"], r["picture"], ATTR_ELEMENT.get(r["attr"], "dark"), max(1, r["rarity"]),
                                   base["picture"], stage, size=r["size"])
    for card in cards.values():
        n = card.picture
        if n <= CARD_PICTURE_LIMIT:
            card.names = [f"1_{n}.pvr", f"{n}.pvr", f"2_{n}.png"]
    return [c for c in sorted(cards.values(), key=lambda c: c.picture) if c.names]
