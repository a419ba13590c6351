#!/usr/bin/env python3
"""Writes the Canvas (the whole screen interface) of assets/scenes/main_scene_182_easy.json: the windows, their
labels and buttons, and the references the interface controller and the score display hold. Run it after
changing the layout below; the scene file is committed."""
import json
import pathlib
W = "Canvas/"
C = "Canvas"
from canvas_widgets import obj, rt, stretch
def text(name, r, txt, size=28, color="#ffffff", align="MiddleCenter", bold=True, key=None):
    t = obj(name, [r, {"type":"Text","text":txt,"fontSize":size,"color":color,"alignment":align,"bold":bold,"raycastTarget":False}])
    if key: LOC.append((key, name_path(name)))
    return t
def image(name, r, color="#ffffff", sprite="", raycast=False, extra=None, children=None, active=True):
    comps=[r, {"type":"Image","sprite":sprite,"color":color,"raycastTarget":raycast}]
    if extra: comps += extra
    return obj(name, comps, children, active)
def panel(name, r, color="#ffffffee", radius=24, children=None):
    return obj(name, [r, {"type":"Image","color":color,"raycastTarget":False}, {"type":"PanelStyle","cornerRadius":radius,"color":color}], children)
def button(name, r, label, method, color="#2ec27e", key=None, size=30, arg=None, target="Canvas"):
    # A few pixels in from the button's edges: a long word shrinks before it touches them.
    lbl = text("Label", rt((0,0),(1,1),(0,0),(-16,-4)), label, size, "#ffffff", "MiddleCenter", True)
    b = obj(name, [r, {"type":"Image","color":color,"raycastTarget":True},{"type":"PanelStyle","cornerRadius":22,"color":color},
                   {"type":"Button","onClick":[{"target":target,"method":method}]}], [lbl])
    if key: LOC_BUTTONS.append((key, name))
    return b
# A label that stays readable on a landscape window: it wraps rather than shrinks below min.
# A button label kept to one line: it shrinks (to its minimum) rather than wrap into its button's edges.
def oneline(o):
    for c in o["components"]:
        if c["type"] == "Text":
            c["wrap"] = False
    for child in o.get("children", []):
        oneline(child)
    return o
def readable(o, min_size):
    for c in o["components"]:
        if c["type"] == "Text":
            c["minFontSize"] = min_size
    for child in o.get("children", []):
        readable(child, min_size)
    return o
def window(name, controller, children, group=True):
    comps = [stretch(), {"type":"CanvasGroup","alpha":1 if controller=="window_shown" else 0}, {"type":"Animator","controller":controller}]
    return obj(name, comps, [obj("Panel", [stretch()], children, active=(controller=="window_shown"))])
LOC=[]; LOC_BUTTONS=[]
W = "Canvas/"
def name_path(n): return n  # resolved later

# ---- main screen ----
main_screen = window("MainScreen", "window_shown", [
    obj("BaseHeader", [rt((0.5,1),(0.5,1),(0,-310),(300,90))], [
        text("LevelText", stretch(), "level 1", 56, "#ffffff", "MiddleCenter", True)]),
    obj("BonusHeader", [rt((0.5,1),(0.5,1),(0,-310),(300,90))], [
        text("BonusText", stretch(), "Bonus level", 52, "#ffd166", "MiddleCenter", True)], active=False),
    text("TapToStart", rt((0.5,0),(0.5,0),(0,230),(480,70)), "Tap to start", 40, "#ffffff"),
    # A retry that asks for fewer cubes than the level's own target says so (PlayerHints).
    obj("TargetNotice", [rt((0.5,0),(0.5,0),(0,315),(480,52)), {"type":"Text","text":"Target lowered to 0","fontSize":32,"color":"#ffd166","alignment":"MiddleCenter","bold":True,"raycastTarget":False}], active=False),
    button("SettingsButton", rt((1,1),(1,1),(-60,-310),(84,84)), "⚙", "OpenSettings", "#118ab2", size=40),
    button("SkinsButton", rt((0,1),(0,1),(60,-310),(84,84)), "●", "OpenSkins", "#ef476f", size=40),
    obj("SavingOffNotice", [rt((0.5,0),(0.5,0),(0,140),(480,100))], [
        panel("Back", stretch(), "#000000aa", 16),
        readable(text("Label", rt((0,0),(1,1),(0,0),(-24,-8)), "Progress is not being saved right now", 24, "#ffd166", bold=False), 22)], active=False),
    # The free-coins offer: a rewarded video for CoinsFromAds coins.
    button("FreeCoinsButton", rt((1,1),(1,1),(-90,-410),(150,56)), "+100", "GetFreeCoins", "#f77f00", size=28),
    obj("DailiesButton", [rt((0,1),(0,1),(60,-410),(84,84)), {"type":"Image","color":"#ffd166","raycastTarget":True},{"type":"PanelStyle","cornerRadius":22,"color":"#ffd166"},
        {"type":"Button","onClick":[{"target":"Canvas","method":"OpenDailies"}]}], [image("Icon", rt((0.5,0.5),(0.5,0.5),(0,0),(56,56)), "#ffffff", "icons/star")]),
])
# The strip the 320x50 banner advertisement sits on (the ad network draws the banner itself, over it).
banner_bg = image("BannerBG", rt((0.5,0),(0.5,0),(0,37.5),(540,75)), "#00000033", active=False)
# ---- score ----
score = obj("Score", [stretch(), {"type":"CanvasGroup","alpha":1}, {"type":"Animator","controller":"window_shown"},
    {"type":"ScoreController","Score":"Canvas/Score/Panel/ScoreText","AdditionalScore":"Canvas/WinWindow/Panel/Info/Panel/ScoreCopy",
     "BestScore":"Canvas/Score/Panel/BestScore","CurLevel":"Canvas/Score/Panel/Progress/CurLevel/Number",
     "NextLevel":"Canvas/Score/Panel/Progress/NextLevel/Number",
     "AdditionalCurLevel":"Canvas/MainScreen/Panel/BaseHeader/LevelText","AdditionalCurLevel2":"Canvas/WinWindow/Panel/Info/Panel/LevelCaption",
     "oldCurLevel":"Canvas/Score/Panel/Progress/Cubes","AdditionalScore1":"Canvas/LoseWindow/Panel/Card/LoseScore",
     "Progress":"Canvas/Score/Panel/Progress/Bar","ScoreProgress":"Canvas/Score/Panel/Progress",
     "SemaphoreProgress":"Canvas/Score/Panel/Semaphore","PraiseText":"Canvas/Score/Panel/Praise",
     "ScoreAnimator":"Canvas/Score/Panel/ScoreText","AdditionalScoreGroup":"Canvas/WinWindow/Panel/Info",
     "PraiseAnimator":"Canvas/Score/Panel/Praise"}],
    [obj("Panel", [stretch()], [
        obj("ScoreText", [rt((0.5,1),(0.5,1),(0,-62),(300,52)), {"type":"Text","text":"0","fontSize":50,"color":"#ffffff","alignment":"MiddleCenter","bold":True,"raycastTarget":False},
                          {"type":"Animator","controller":"score_pulse"}]),
        # The score runs on over the levels won in a row and drops to 0 at a loss: its label says so.
        # Below the score at its tallest (its pulse), with room for Japanese and Chinese glyphs.
        readable(text("ScoreCaption", rt((0.5,1),(0.5,1),(0,-112),(300,36)), "Streak score", 24, "#ffffffcc", bold=False), 24),
        obj("Progress", [rt((0.5,1),(0.5,1),(0,-150),(420,44))], [
            obj("Bar", [rt((0,0),(1,1),(0,0),(-100,-18)), {"type":"Image","color":"#00000055","raycastTarget":False},{"type":"PanelStyle","cornerRadius":12,"color":"#00000055"},
                        {"type":"Slider","fillRect":"Canvas/Score/Panel/Progress/Bar/Fill","interactable":False}], [
                image("Fill", rt((0,0),(0,1),(0,0),(0,0),(0,0.5)), "#06d6a0", extra=[{"type":"PanelStyle","cornerRadius":12,"color":"#06d6a0"}])]),
            image("CurLevel", rt((0,0.5),(0,0.5),(22,0),(44,44)), "#ffd166", children=[text("Number", stretch(), "1", 24, "#073b4c")]),
            image("NextLevel", rt((1,0.5),(1,0.5),(-22,0),(44,44)), "#ffffff", children=[text("Number", stretch(), "2", 24, "#073b4c")]),
            text("Cubes", rt((0.5,0),(0.5,0),(0,-24),(240,30)), "0 / 1", 24, "#ffffff"),
        ]),
        obj("Semaphore", [rt((0.5,1),(0.5,1),(0,-150),(200,30))], active=False),
        text("BestScore", rt((0.5,1),(0.5,1),(0,-230),(360,36)), "Best: 0", 24, "#ffffffcc", bold=False),
        obj("Praise", [rt((0.5,0.5),(0.5,0.5),(0,140),(480,80)), {"type":"Text","text":"","fontSize":52,"color":"#ffd16600","alignment":"MiddleCenter","bold":True,"raycastTarget":False},
                       {"type":"Animator","controller":"praise_text"}]),
    ])])
# ---- currency bar ----
def key_slot(i):
    x = 24 + i*44
    return [image("KeyOn%d"%i, rt((0,0.5),(0,0.5),(x,0),(36,36)), "#ffd166", "icons/key", active=False),
            image("KeyOff%d"%i, rt((0,0.5),(0,0.5),(x,0),(36,36)), "#ffffff55", "icons/key")]
currency = window("Currency", "window_shown", [
    # Narrow enough to leave the score of four digits in the middle clear on a 540-wide layout.
    obj("Coins", [rt((1,1),(1,1),(-98,-60),(176,56))], [
        panel("Back", stretch(), "#00000055", 28),
        image("Icon", rt((0,0.5),(0,0.5),(28,0),(40,40)), "#ffc300", "icons/coin"),
        text("CoinsCount", rt((0,0),(1,1),(20,0),(-56,0)), "0", 30, "#ffffff", "MiddleCenter")], active=False),
    obj("Keys", [rt((0,1),(0,1),(80,-60),(150,56))], [panel("Back", stretch(), "#00000055", 28)] + sum([key_slot(i) for i in range(3)], []), active=False),
])
# ---- settings ----
def switch_row(y, key, label, method, name):
    return obj(name+"Row", [rt((0.5,0.5),(0.5,0.5),(0,y),(380,70))], [
        text(name+"Label", rt((0,0),(0.6,1),(0,0),(0,0)), label, 32, "#073b4c", "MiddleLeft"),
        obj(name+"Switch", [rt((1,0.5),(1,0.5),(-50,0),(100,50)), {"type":"Image","color":"#d0d7de","raycastTarget":True},{"type":"PanelStyle","cornerRadius":25,"color":"#d0d7de"},
            {"type":"Button","onClick":[{"target":"Canvas","method":method}]}, {"type":"Animator","controller":"settings_switch"}], [
            image("Knob", rt((0.5,0.5),(0.5,0.5),(22,0),(44,44)), "#2ec27e", extra=[{"type":"PanelStyle","cornerRadius":22,"color":"#2ec27e"}])])])
settings = window("Settings", "window_hidden", [
    image("Dim", stretch(), "#00000088"),
    panel("Card", rt((0.5,0.5),(0.5,0.5),(0,0),(440,560)), "#ffffff", 32, [
        text("Title", rt((0.5,1),(0.5,1),(0,-50),(400,60)), "Settings", 40, "#073b4c"),
        switch_row(110, "sound", "Sound", "SwitchSounds", "Sound"),
        switch_row(30, "music", "Music", "SwitchMusic", "Music"),
        switch_row(-50, "vibration", "Vibration", "SwitchVibration", "Vibration"),
        # The consent manager decides which of the two stands here.
        button("PrivacyButton", rt((0.5,0.5),(0.5,0.5),(0,-140),(300,56)), "Privacy policy", "ShowPrivacyPolicy", "#8d99ae", size=24),
        oneline(readable(button("WithdrawConsentButton", rt((0.5,0.5),(0.5,0.5),(0,-140),(400,60)), "Withdraw consent", "WithdrawConsentClick_GUIAction", "#8d99ae", size=24), 21)),
        button("CloseButton", rt((0.5,0),(0.5,0),(0,55),(220,70)), "Close", "CloseSettings", "#118ab2")])])
# ---- win window ----
# The bar's helper lives on the window's own object, which is always active, so that it fills while the window
# fades in.
acc_helper = {"type":"AccumulationHelper","Gui":"Canvas",
    "Percents":W+"WinWindow/Panel/AccumulationGroup/Panel/Progress/PrizeProgress/Bar/Percents",
    "FillImage":W+"WinWindow/Panel/AccumulationGroup/Panel/Progress/PrizeProgress/Bar/Fill"}
win = window("WinWindow", "window_hidden", [
    image("Dim", stretch(), "#00000066"),
    panel("Card", rt((0.5,0.5),(0.5,0.5),(0,110),(460,240)), "#ffffff", 36, [
        text("Title", rt((0.5,1),(0.5,1),(0,-60),(420,80)), "Level complete", 44, "#06a77d"),
        image("CoinIcon", rt((0.5,0.5),(0.5,0.5),(-60,-40),(56,56)), "#ffc300", "icons/coin"),
        text("RewardText", rt((0.5,0.5),(0.5,0.5),(80,-40),(200,70)), "+0", 52, "#073b4c", "MiddleLeft"),
    ]),
    obj("Info", [rt((0.5,0.5),(0.5,0.5),(0,330),(460,120)), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"}], [
        obj("Panel", [stretch()], [
            text("LevelCaption", rt((0.5,1),(0.5,1),(0,-30),(400,50)), "level 1", 36, "#ffffff"),
            text("ScoreCopy", rt((0.5,0),(0.5,0),(0,30),(400,44)), "0", 30, "#ffffffcc", bold=False)], active=False)]),
    obj("MultiplyGroup", [rt((0.5,0.5),(0.5,0.5),(0,-230),(460,120)), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"}], [
        obj("Panel", [stretch()], [button("MultiplyButton", rt((0.5,0.5),(0.5,0.5),(0,0),(320,90)), "Get x3", "MultiplyClick", "#f77f00"),
                                   button("ContinueButton", rt((0.5,0),(0.5,0),(0,-50),(260,56)), "No, thanks", "ContinueClick", "#8d99ae", size=24)], active=False)]),
    obj("ContinueGroup", [rt((0.5,0.5),(0.5,0.5),(0,-230),(460,120)), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"}], [
        obj("Panel", [stretch()], [button("ContinueButton", rt((0.5,0.5),(0.5,0.5),(0,0),(320,90)), "Continue", "ContinueClick", "#2ec27e")], active=False)]),
    obj("AccumulationGroup", [stretch(), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"accumulation_group"}], [
        obj("Panel", [stretch()], [
            obj("Progress", [stretch()], active=False, children=[
                obj("PrizeLabel", [rt((0.5,0.5),(0.5,0.5),(0,-70),(420,36))], [
                    text("Label", stretch(), "New skin", 26, "#ffffff")]),
                obj("PrizeProgress", [rt((0.5,0.5),(0.5,0.5),(0,-125),(420,70))], [
                    obj("Bar", [rt((0,0.5),(1,0.5),(45,0),(-110,34)), {"type":"Image","color":"#dde3ea","raycastTarget":False},{"type":"PanelStyle","cornerRadius":17,"color":"#dde3ea"}], [
                        obj("Fill", [stretch(), {"type":"Image","color":"#f77f00","fillMethod":"Horizontal","fillAmount":0,"raycastTarget":False}]),
                        text("Percents", stretch(), "0%", 24, "#073b4c")])]),
                button("ContinueButton", rt((0.5,0.5),(0.5,0.5),(0,-230),(320,90)), "Continue", "ContinueClick", "#2ec27e")]),
            obj("Prize", [stretch(), {"type":"CanvasGroup","alpha":1}], active=False, children=[
                image("Dim", stretch(), "#00000066", raycast=True),
                panel("Card", rt((0.5,0.5),(0.5,0.5),(0,-20),(460,560)), "#ffffff", 36, [
                    text("Title", rt((0.5,1),(0.5,1),(0,-60),(420,60)), "New skin!", 44, "#f77f00"),
                    text("Body", rt((0.5,0.5),(0.5,0.5),(0,-70),(400,40)), "Watch a video to claim it", 24, "#073b4c", bold=False),
                    button("ClaimButton", rt((0.5,0),(0.5,0),(0,130),(320,90)), "Claim", "GetAccumulatedSkin", "#f77f00"),
                    button("RefuseButton", rt((0.5,0),(0.5,0),(0,50),(260,56)), "No, thanks", "LoseAccumulatedSkin", "#8d99ae", size=24)])]),
            # One icon for both: beside the bar, then large on the prize card (the group's animation moves it).
            image("SkinIcon", rt((0.5,0.5),(0.5,0.5),(-175,-125),(70,70)), "#ffffff", "icons/skin_locked")])]),
    # Between the reward card and the x3 button, clear of "No, thanks" below it.
    obj("NoVideoMultiply", [rt((0.5,0.5),(0.5,0.5),(0,-150),(460,50)), {"type":"Text","text":"No video available right now","fontSize":24,"color":"#ffffff00","alignment":"MiddleCenter","bold":False,"raycastTarget":False},{"type":"Animator","controller":"notice"}]),
])
win["components"].append(acc_helper)
lose = window("LoseWindow", "window_hidden", [
    image("Dim", stretch(), "#00000066"),
    # What ended the run under the title (PlayerHints), and once, what a lost run costs.
    panel("Card", rt((0.5,0.5),(0.5,0.5),(0,130),(460,320)), "#ffffff", 36, [
        obj("LoseTitle", [rt((0.5,1),(0.5,1),(0,-55),(420,70)), {"type":"Text","text":"Level failed","fontSize":44,"color":"#ef476f","alignment":"MiddleCenter","bold":True,"raycastTarget":False}]),
        obj("LoseCause", [rt((0.5,1),(0.5,1),(0,-122),(420,64)), {"type":"Text","text":"Too few cubes to open the gate","fontSize":26,"color":"#073b4c","alignment":"MiddleCenter","bold":False,"raycastTarget":False}]),
        obj("LoseBigTitle", [rt((0.5,0.5),(0.5,0.5),(0,0),(420,160)), {"type":"Text","text":"Level failed","fontSize":60,"color":"#ef476f","alignment":"MiddleCenter","bold":True,"raycastTarget":False}], active=False),
        obj("LoseScore", [rt((0.5,0.5),(0.5,0.5),(0,-30),(300,60)), {"type":"Text","text":"0/1","fontSize":44,"color":"#073b4c","alignment":"MiddleCenter","bold":True,"raycastTarget":False}]),
        obj("CoinsNote", [rt((0.5,0),(0.5,0),(0,50),(420,64)), {"type":"Text","text":"Coins are kept only when you finish the level","fontSize":22,"color":"#f77f00","alignment":"MiddleCenter","bold":True,"raycastTarget":False}], active=False)]),
    obj("ReviveGroup", [rt((0.5,0.5),(0.5,0.5),(0,-220),(460,130)), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"}], [
        obj("Panel", [stretch()], [button("ReviveButton", rt((0.5,0.5),(0.5,0.5),(-50,10),(280,90)), "Revive", "UseSkipOrRevive", "#f77f00")], active=False)]),
    # The revive offer's dial, a hand's width right of its button: a dark disc the orange empties from, and the
    # seconds left in its middle (SkipOrReviveCountdownHandler writes them).
    obj("Countdown", [rt((0.5,0.5),(0.5,0.5),(150,-210),(86,86)), {"type":"Animator","controller":"revive_countdown"}, {"type":"SkipOrReviveCountdownHandler","Seconds":W+"LoseWindow/Panel/Countdown/Ring/Seconds"}], [
        obj("Ring", [stretch()], [
            obj("Track", [stretch(), {"type":"Image","color":"#073b4c","raycastTarget":False},
                          {"type":"PanelStyle","cornerRadius":43,"color":"#073b4c"}]),
            obj("Fill", [rt((0,0),(1,1),(0,0),(-14,-14)), {"type":"Image","color":"#f77f00","raycastTarget":False,"fillMethod":"Radial360"},
                         {"type":"PanelStyle","cornerRadius":36,"color":"#f77f00"}]),
            obj("Seconds", [rt((0,0),(1,1),(0,0),(-20,-20)), {"type":"Text","text":"5","fontSize":38,"color":"#ffffff","alignment":"MiddleCenter","bold":True,"raycastTarget":False}])],
            active=False)]),
    obj("ContinueGroup", [rt((0.5,0.5),(0.5,0.5),(0,-220),(460,120)), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"}], [
        obj("Panel", [stretch()], [button("RestartButton", rt((0.5,0.5),(0.5,0.5),(0,0),(320,90)), "Restart", "RestartGame", "#118ab2")], active=False)]),
])
rate = window("RateApp", "window_hidden", [image("Dim", stretch(), "#00000088"),
    panel("Card", rt((0.5,0.5),(0.5,0.5),(0,0),(440,400)), "#ffffff", 32, [
        text("Title", rt((0.5,1),(0.5,1),(0,-60),(400,60)), "Enjoying the game?", 36, "#073b4c"),
        text("Body", rt((0.5,0.5),(0.5,0.5),(0,20),(380,100)), "Rate us and tell us what you think!", 26, "#073b4c", bold=False),
        button("RateButton", rt((0.5,0),(0.5,0),(-100,70),(180,70)), "Rate", "RateAppOpenStore", "#2ec27e"),
        button("LaterButton", rt((0.5,0),(0.5,0),(100,70),(180,70)), "Later", "CloseRateApp", "#8d99ae")])])
error = window("Error", "window_hidden", [image("Dim", stretch(), "#00000088"),
    panel("Card", rt((0.5,0.5),(0.5,0.5),(0,0),(420,320)), "#ffffff", 32, [
        text("Title", rt((0.5,1),(0.5,1),(0,-50),(380,60)), "Oops!", 40, "#ef476f"),
        text("Body", rt((0.5,0.5),(0.5,0.5),(0,10),(360,90)), "Something went wrong. Please try again.", 24, "#073b4c", bold=False),
        button("OkButton", rt((0.5,0),(0.5,0),(0,60),(200,70)), "OK", "CloseError", "#118ab2")])])
SK = "Canvas/Skins/Panel/"
PAGES = [(range(10,20),"Common"),(range(20,30),"PrizeMachine"),(range(30,40),"SurpriseChest"),(range(40,50),"Accumulation")]
CATALOGUE = set(k["Index"] for k in json.loads("".join(l for l in open(pathlib.Path(__file__).resolve().parent.parent/"assets"/"data"/"skins_catalogue.json").read().splitlines(True) if not l.startswith("//")))["Skins"])
SKIN_BUTTONS = []
def skin_button(i, slot, page):
    col, row = slot % 5, slot // 5
    path = SK + "Pager/Content/Page%d/Skin%d" % (page, i)
    SKIN_BUTTONS.append(path)
    def bg(name, colour): return obj(name, [stretch(), {"type":"Image","color":colour,"raycastTarget":False},{"type":"PanelStyle","cornerRadius":18,"color":colour}])
    return obj("Skin%d" % i, [rt((0.5,0.5),(0.5,0.5),(-200 + col*100, 50 - row*100),(88,88)), {"type":"Image","color":"#ffffff00","raycastTarget":True},
            {"type":"Button","onClick":[{"target":path,"method":"OnSkinButtonPressed"}]},
            {"type":"SkinButton","SkinIndex":i,"SelectedBG":path+"/SelectedBG","NotSelectedBG":path+"/NotSelectedBG","LockedBG":path+"/LockedBG",
             "LockedIcon":path+"/LockedIcon","UnlockedIcon":path+"/UnlockedIcon","SelectorAnimator":path+"/Selector"}], [
        bg("NotSelectedBG", "#e9ecef"), bg("SelectedBG", "#06d6a0"), bg("LockedBG", "#ced4da"),
        image("UnlockedIcon", rt((0.5,0.5),(0.5,0.5),(0,0),(72,72)), "#ffffff", "icons/skin_%d" % i),
        image("LockedIcon", rt((0.5,0.5),(0.5,0.5),(0,0),(60,60)), "#ffffff", "icons/skin_locked"),
        obj("Selector", [stretch(), {"type":"Image","color":"#ffd166","raycastTarget":False},{"type":"PanelStyle","cornerRadius":18,"color":"#ffd16600"},
            {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"skin_selector"}, {"type":"SkinRandomSelectorAnimHandler"}])])
def page(n, indices):
    return obj("Page%d" % n, [rt((0,0),(1,1),(0,0),(0,0))], [skin_button(i, slot, n) for slot, i in enumerate(j for j in indices if j in CATALOGUE)])
def class_group(name, label, icon):
    return obj(name, [rt((0.5,1),(0.5,1),(0,-390),(480,80))], [
        image("Icon", rt((0,0.5),(0,0.5),(40,0),(48,48)), "#ffc300" if icon=="icons/key" else "#ffffff", icon),
        text("Label", rt((0,0),(1,1),(30,0),(-80,0)), label, 26, "#073b4c")], active=False)
# No dim: below the card the ball itself, in the skin just worn, is the window's live preview; beside it, left
# of the ball, the skin's preview model turns, as the garage's preview camera draws it into "render/skin_preview".
skins = window("Skins", "window_hidden", [
    panel("Card", rt((0.5,1),(0.5,1),(0,-340),(520,480)), "#ffffff", 32, [
        text("Title", rt((0.5,1),(0.5,1),(0,-40),(400,56)), "Skins", 40, "#073b4c"),
        image("PreviewIcon", rt((0,1),(0,1),(56,-40),(60,60)), "#ffffff", "icons/skin_10"),
        obj("ButtonsGroup", [rt((0.5,1),(0.5,1),(0,-390),(480,100))], [
            obj("UnlockRandomButton", [rt((0.5,0.5),(0.5,0.5),(-90,0),(280,84)), {"type":"Image","color":"#f77f00","raycastTarget":True},{"type":"PanelStyle","cornerRadius":22,"color":"#f77f00"},
                    {"type":"Button","onClick":[{"target":SK+"Card","method":"UnlockRandomSkin"}]}], [
                oneline(readable(text("Label", rt((0,0.5),(1,1),(0,-3),(-20,-6)), "Random skin", 26, "#ffffff"), 23)),
                image("CoinIcon", rt((0.5,0.28),(0.5,0.28),(-42,0),(28,28)), "#ffc300", "icons/coin"),
                readable(text("SkinCostText", rt((0.5,0.28),(0.5,0.28),(20,0),(80,30)), "150", 26, "#ffffff", "MiddleLeft"), 23)]),
            obj("FreeCoinsButton", [rt((0.5,0.5),(0.5,0.5),(150,0),(170,84)), {"type":"Image","color":"#118ab2","raycastTarget":True},{"type":"PanelStyle","cornerRadius":22,"color":"#118ab2"},
                    {"type":"Button","onClick":[{"target":"Canvas","method":"GetFreeCoins"}]}], [
                oneline(readable(text("Video", rt((0,0.5),(1,1),(0,-3),(-16,-6)), "Free", 24, "#ffffff"), 23)),
                image("CoinIcon", rt((0.5,0.28),(0.5,0.28),(-40,0),(26,26)), "#ffc300", "icons/coin"),
                readable(text("AdsRewardText", rt((0.5,0.28),(0.5,0.28),(16,0),(76,30)), "+100", 24, "#ffffff", "MiddleLeft"), 23)])]),
        class_group("PrizeMachineGroup", "Won in the prize machine", "icons/key"),
        class_group("SurpriseChestGroup", "Found in surprise chests", "icons/coin"),
        class_group("AccumulationGroup", "Earned by winning levels", "icons/skin_locked"),
        obj("Indicators", [rt((0.5,1),(0.5,1),(0,-318),(140,20))], [
            image("Dot%d" % n, rt((0.5,0.5),(0.5,0.5),(-36 + n*24,0),(14,14)), "#073b4c", extra=[{"type":"PanelStyle","cornerRadius":7,"color":"#073b4c"}]) for n in range(len(PAGES))]),
    ]),
    image("PreviewStage", rt((0.5,1),(0.5,1),(-175,-700),(170,170)), "#ffffff66", extra=[{"type":"PanelStyle","cornerRadius":85,"color":"#ffffff66"}]),
    image("PreviewModel", rt((0.5,1),(0.5,1),(-175,-700),(180,180)), "#ffffff", "render/skin_preview"),
    # The pager spans the whole width, so the pages beside the one shown lie off the screen.
    obj("Pager", [rt((0,1),(1,1),(0,-290),(0,210)), {"type":"Image","color":"#ffffff00","raycastTarget":True},
            {"type":"PageScroller","content":SK+"Pager/Content","pageIndicators":[SK+"Card/Indicators/Dot%d" % n for n in range(len(PAGES))],
             "onColor":"#073b4c","offColor":"#073b4c44"}], [
        obj("Content", [stretch()], [page(n, idx) for n, (idx, _) in enumerate(PAGES)])]),
    # Right of the turning preview and above Close.
    obj("NotEnoughCoins", [rt((0.5,0),(0.5,0),(100,225),(340,50)), {"type":"Text","text":"Not enough coins","fontSize":28,"color":"#ffd16600","alignment":"MiddleCenter","bold":True,"raycastTarget":False},{"type":"Animator","controller":"notice"}]),
    # Above the strip the banner advertisement covers (and the notice above the button).
    button("CloseButton", rt((0.5,0),(0.5,0),(0,150),(220,70)), "Close", "CloseSkins", "#118ab2")])
# the customize window's controller sits on the card; its references
customize = {"type":"CustomizeWindowController","SkinButtons":SKIN_BUTTONS,"UnlockRandomButton":SK+"Card/ButtonsGroup/UnlockRandomButton",
  "SkinCostText":SK+"Card/ButtonsGroup/UnlockRandomButton/SkinCostText","AdsRewardText":SK+"Card/ButtonsGroup/FreeCoinsButton/AdsRewardText",
  "Pages":SK+"Pager","NotEnoughCoins":SK+"NotEnoughCoins","ButtonsGroup":SK+"Card/ButtonsGroup","PrizeMachineGroup":SK+"Card/PrizeMachineGroup",
  "SurpriseChestGroup":SK+"Card/SurpriseChestGroup","AccumulationGroup":SK+"Card/AccumulationGroup","PreviewImage":SK+"Card/PreviewIcon"}
skins["children"][0]["children"][0]["components"].append(customize)
# ---- daily rewards: seven days, four on the first row and three below ----
DAILY_DAYS = 7
def day_tile(n):
    row, col = (0, n - 1) if n <= 4 else (1, n - 5)
    x = -180 + col * 120 if row == 0 else -120 + col * 120
    y = 150 if row == 0 else 0
    p = W + "Dailies/Panel/Card/Days/Day%d/" % n
    return obj("Day%d" % n, [rt((0.5,0.5),(0.5,0.5),(x,y),(116,136)), {"type":"CanvasGroup","alpha":1},
        {"type":"DailyDayController","DayNumber":n,"ActiveDayBG":p+"ActiveBG","NotActiveDayBG":p+"NotActiveBG",
         "CoinsReward":p+"CoinsGroup/Amount","DayLabel":p+"DayLabel","CoinsGroup":p+"CoinsGroup","CarGroup":p+"CarGroup","SkinIcon":p+"CarGroup/Icon"}], [
        panel("NotActiveBG", stretch(), "#e3eaf2", 18),
        panel("ActiveBG", stretch(), "#ffd166", 18),
        # Tall enough for a line of Japanese or Chinese (their glyphs stand higher than Latin ones).
        text("DayLabel", rt((0.5,1),(0.5,1),(0,-21),(112,36)), "Day %d" % n, 22, "#073b4c"),
        obj("CoinsGroup", [stretch()], [image("Icon", rt((0.5,0.5),(0.5,0.5),(0,2),(46,46)), "#ffc300", "icons/coin"),
                                        text("Amount", rt((0.5,0),(0.5,0),(0,24),(112,36)), "0", 24, "#073b4c")]),
        obj("CarGroup", [stretch()], [image("Icon", rt((0.5,0.5),(0.5,0.5),(0,2),(52,52)), "#ffffff", "icons/star"),
                                      text("Label", rt((0.5,0),(0.5,0),(0,24),(112,36)), "Skin", 22, "#ef476f")], active=False)])
DW = W + "Dailies/Panel/Card/"
dailies = obj("Dailies", [stretch(), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"},
    {"type":"DailyWindowController","Days":[DW + "Days/Day%d" % n for n in range(1, DAILY_DAYS + 1)],
     "ButtonsGroup":DW+"ButtonsGroup","OneButtonGroup":DW+"OneButtonGroup","CounterGroup":DW+"CounterGroup",
     "Counter":DW+"CounterGroup/Counter","NoAdsAvailable":W+"Dailies/Panel/NoVideoDaily",
     "MultipliedRewardText":DW+"ButtonsGroup/ClaimX3Button/Label"}], [
    obj("Panel", [stretch()], [
        image("Dim", stretch(), "#000000aa", raycast=True),
        panel("Card", rt((0.5,0.5),(0.5,0.5),(0,20),(500,680)), "#ffffff", 32, [
            text("Title", rt((0.5,1),(0.5,1),(0,-55),(440,60)), "Daily rewards", 40, "#073b4c"),
            obj("Days", [rt((0.5,0.5),(0.5,0.5),(0,10),(500,300))], [day_tile(n) for n in range(1, DAILY_DAYS + 1)]),
            obj("ButtonsGroup", [rt((0.5,0.5),(0.5,0.5),(0,-150),(460,100))], [
                button("ClaimButton", rt((0.5,0.5),(0.5,0.5),(-115,0),(200,80)), "Claim", "GetReward", "#2ec27e", target=W+"Dailies"),
                button("ClaimX3Button", rt((0.5,0.5),(0.5,0.5),(115,0),(200,80)), "x3", "GetRewardMultiplied", "#f77f00", target=W+"Dailies")], active=False),
            obj("OneButtonGroup", [rt((0.5,0.5),(0.5,0.5),(0,-150),(460,100))], [
                button("ClaimSkinButton", rt((0.5,0.5),(0.5,0.5),(0,0),(300,80)), "Claim", "GetReward", "#2ec27e", target=W+"Dailies")], active=False),
            obj("CounterGroup", [rt((0.5,0.5),(0.5,0.5),(0,-150),(460,100))], [
                text("Counter", stretch(), "NEW IN 0:00:00", 36, "#118ab2")], active=False),
            button("CloseButton", rt((0.5,0),(0.5,0),(0,60),(220,70)), "Close", "CloseDailies", "#118ab2")]),
        obj("NoVideoDaily", [rt((0.5,0),(0.5,0),(0,120),(460,50)), {"type":"Text","text":"No video available right now","fontSize":24,"color":"#ffffff00","alignment":"MiddleCenter","bold":False,"raycastTarget":False},{"type":"Animator","controller":"notice"}]),
    ], active=False)])
# ---- ads chests: a closed chest that a video opens ----
AC = W + "AdsChests/Panel/"
ads_chests = obj("AdsChests", [stretch(), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"},
    {"type":"AdsChestsWindowController","_animator":W+"AdsChests","_tapToContinueButton":AC+"ContinueButton",
     "_skipButton":AC+"SkipButton","_adsButton":AC+"OpenButton","_skinRewardIcon":AC+"Card/SkinReward/Icon",
     "_coinsCountText":AC+"Card/CoinsReward/Amount","_closedChest":AC+"Card/Chest","_coinsReward":AC+"Card/CoinsReward",
     "_skinReward":AC+"Card/SkinReward","NoAdsAvailable":AC+"NoVideoChest"}], [
    obj("Panel", [stretch()], [
        image("Dim", stretch(), "#000000aa", raycast=True),
        panel("Card", rt((0.5,0.5),(0.5,0.5),(0,80),(460,460)), "#ffffff", 36, [
            text("Title", rt((0.5,1),(0.5,1),(0,-55),(420,60)), "Bonus chest!", 42, "#f77f00"),
            obj("Chest", [rt((0.5,0.5),(0.5,0.5),(0,10),(260,220))], [
                panel("Body", rt((0.5,0.5),(0.5,0.5),(0,-30),(230,130)), "#a0522d", 16),
                panel("Lid", rt((0.5,0.5),(0.5,0.5),(0,55),(250,70)), "#7b3f1d", 20),
                panel("Band", rt((0.5,0.5),(0.5,0.5),(0,0),(44,200)), "#ffc300", 8),
                image("Lock", rt((0.5,0.5),(0.5,0.5),(0,12),(56,56)), "#ffffff", "icons/key"),
                readable(text("Hint", rt((0.5,0.5),(0.5,0.5),(0,-190),(440,52)), "Watch a video to open it", 26, "#073b4c", bold=False), 22)]),
            obj("CoinsReward", [rt((0.5,0.5),(0.5,0.5),(0,10),(400,220))], [
                image("Icon", rt((0.5,0.5),(0.5,0.5),(0,30),(120,120)), "#ffc300", "icons/coin"),
                text("Amount", rt((0.5,0),(0.5,0),(0,30),(380,60)), "+0", 52, "#073b4c")], active=False),
            obj("SkinReward", [rt((0.5,0.5),(0.5,0.5),(0,10),(400,220))], [
                image("Icon", rt((0.5,0.5),(0.5,0.5),(0,30),(130,130)), "#ffffff", "icons/star"),
                text("Label", rt((0.5,0),(0.5,0),(0,30),(380,60)), "New skin!", 44, "#ef476f")], active=False)]),
        button("OpenButton", rt((0.5,0.5),(0.5,0.5),(0,-230),(320,90)), "Open", "ShowAds_GUIAction", "#f77f00", target=W+"AdsChests"),
        # In the open button's place once the chest is open; never up beside it.
        dict(button("ContinueButton", rt((0.5,0.5),(0.5,0.5),(0,-230),(320,90)), "Continue", "TapToContinue_GUIAction", "#2ec27e", target=W+"AdsChests"), active=False),
        oneline(readable(button("SkipButton", rt((0.5,0.5),(0.5,0.5),(0,-330),(300,60)), "No, thanks", "Skip_GUIAction", "#8d99ae", size=24, target=W+"AdsChests"), 21)),
        # Above the card: below it the buttons leave no room clear of the banner.
        obj("NoVideoChest", [rt((0.5,0.5),(0.5,0.5),(0,355),(460,50)), {"type":"Text","text":"No video available right now","fontSize":24,"color":"#ffffff00","alignment":"MiddleCenter","bold":False,"raycastTarget":False},{"type":"Animator","controller":"notice"}]),
    ], active=False)])
# ---- prize machine: nine boxes opened with keys, the skin on offer above them ----
PM = W + "PrizeMachine/Panel/"
PRIZE_BOXES = 9
def prize_box(i):
    x = -150 + (i % 3) * 150
    y = 90 - (i // 3) * 150
    p = PM + "Main/Boxes/Box%d/" % i
    return obj("Box%d" % i, [rt((0.5,0.5),(0.5,0.5),(x,y),(130,130)), {"type":"Image","color":"#7b2cbf","raycastTarget":True},
        {"type":"PanelStyle","cornerRadius":22,"color":"#7b2cbf"},
        {"type":"Button","onClick":[{"target":PM + "Main/Boxes/Box%d" % i,"method":"ClickToPrize_GUIAction"}]},
        {"type":"Animator","controller":"prize_box"},
        {"type":"PrizeComponent","SkinIcon":p+"Skin","SkinIconObject":p+"Skin","Coins":p+"Coins","CoinsCountText":p+"Coins/Amount",
         "Button":p[:-1],"Animator":p[:-1]}], [
        text("Lid", stretch(), "?", 64, "#ffffff"),
        obj("Coins", [stretch()], [image("Icon", rt((0.5,0.5),(0.5,0.5),(0,14),(60,60)), "#ffc300", "icons/coin"),
                                   text("Amount", rt((0.5,0),(0.5,0),(0,22),(120,32)), "0", 28, "#ffffff")], active=False),
        image("Skin", rt((0.5,0.5),(0.5,0.5),(0,0),(90,90)), "#ffffff", "icons/star", active=False)])
def key_mark(i):
    return image("KeyMark%d" % i, rt((0.5,0.5),(0.5,0.5),(-60 + i * 60,0),(48,48)), "#ffd166", "icons/key")
prize_machine = obj("PrizeMachine", [stretch(), {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"prize_machine"},
    {"type":"PrizeMachineWindowController","_animator":W+"PrizeMachine","_adsButton":PM+"Ads/Card/KeysButton",
     "_cancelAnimation":PM+"Ads/Cancel","_selectBoxTextAnimator":PM+"Main/Hint","_skinReward":PM+"Main/SkinOffer",
     "_skinRewardIcon":PM+"Main/SkinOffer/Icon","_progressBarElements":[PM+"Main/KeyMarks/KeyMark%d" % i for i in range(3)],
     "_lockUiObject":PM+"Main/Lock","_prizeComponents":[PM+"Main/Boxes/Box%d" % i for i in range(PRIZE_BOXES)],
     "NoAdsAvailable":PM+"NoVideoKeys"}], [
    obj("Panel", [stretch()], [
        image("Dim", stretch(), "#000000bb", raycast=True),
        obj("Main", [stretch(), {"type":"CanvasGroup","alpha":1}], [
            text("Title", rt((0.5,0.5),(0.5,0.5),(0,350),(460,60)), "Prize machine", 44, "#ffd166"),
            # Wide enough for the offer on one line beside its icon in every language.
            obj("SkinOffer", [rt((0.5,0.5),(0.5,0.5),(0,260),(420,90))], [
                panel("Back", stretch(), "#ffffff22", 24),
                image("Icon", rt((0,0.5),(0,0.5),(50,0),(70,70)), "#ffffff", "icons/star"),
                text("Label", rt((0,0),(1,1),(45,0),(-100,0)), "Win a skin!", 30, "#ffffff")]),
            obj("KeyMarks", [rt((0.5,0.5),(0.5,0.5),(0,185),(220,56))], [panel("Back", stretch(), "#00000055", 28)] + [key_mark(i) for i in range(3)]),
            obj("Boxes", [rt((0.5,0.5),(0.5,0.5),(0,-20),(460,460))], [prize_box(i) for i in range(PRIZE_BOXES)]),
            obj("Hint", [rt((0.5,0.5),(0.5,0.5),(0,-350),(460,90)), {"type":"Animator","controller":"prize_hint"}], [
                text("SelectText", stretch(), "Tap a box to open it", 32, "#ffffff"),
                button("ContinueButton", rt((0.5,0.5),(0.5,0.5),(0,0),(300,84)), "Continue", "TapToContinue_GUIAction", "#2ec27e", target=W+"PrizeMachine")]),
            # Over the boxes only: while a box opens, or once the keys are out, no other box takes a tap.
            image("Lock", rt((0.5,0.5),(0.5,0.5),(0,10),(460,460)), "#00000000", raycast=True, active=False)]),
        obj("Ads", [stretch(), {"type":"CanvasGroup","alpha":0}], [
            panel("Card", rt((0.5,0.5),(0.5,0.5),(0,0),(440,400)), "#ffffff", 32, [
                text("Title", rt((0.5,1),(0.5,1),(0,-55),(400,60)), "Out of keys!", 40, "#073b4c"),
                image("Keys", rt((0.5,0.5),(0.5,0.5),(0,40),(90,90)), "#ffd166", "icons/key"),
                text("Body", rt((0.5,0.5),(0.5,0.5),(0,-30),(400,44)), "Watch a video for 3 more keys", 26, "#073b4c", bold=False),
                button("KeysButton", rt((0.5,0),(0.5,0),(0,70),(300,84)), "+3 keys", "ShowAds_GUIAction", "#f77f00", target=W+"PrizeMachine")]),
            # As wide as the chest's "No, thanks", kept to one line.
            obj("Cancel", [rt((0.5,0.5),(0.5,0.5),(0,-270),(300,60)), {"type":"Animator","controller":"prize_cancel"}], [
                oneline(button("CancelButton", stretch(), "No, thanks", "Skip_GUIAction", "#8d99ae", size=24, target=W+"PrizeMachine"))])], active=False),
        # Above the offer's card: below it the way out and the banner leave no room.
        obj("NoVideoKeys", [rt((0.5,0.5),(0.5,0.5),(0,235),(460,50)), {"type":"Text","text":"No video available right now","fontSize":24,"color":"#ffffff00","alignment":"MiddleCenter","bold":False,"raycastTarget":False},{"type":"Animator","controller":"notice"}]),
    ], active=False)])
# Escape / back: the pause or quit question. Its dim takes every press, so the level behind it stays put.
quit_window = window("QuitWindow", "window_hidden", [image("Dim", stretch(), "#000000aa", raycast=True),
    panel("Card", rt((0.5,0.5),(0.5,0.5),(0,0),(500,300)), "#ffffff", 32, [
        text("Title", rt((0.5,1),(0.5,1),(0,-60),(440,80)), "Quit the game?", 40, "#073b4c"),
        oneline(readable(button("ResumeButton", rt((0.5,0),(0.5,0),(-120,70),(220,74)), "Resume", "ResumeClick", "#2ec27e", size=28), 21)),
        # Says what it does: "Quit to home" over a level, "Quit the game" elsewhere (set as the question opens).
        oneline(readable(button("QuitButton", rt((0.5,0),(0.5,0),(120,70),(220,74)), "Quit the game", "QuitClick", "#ef476f", size=28), 21))])])
chapter = window("ChapterProgress", "window_hidden", [])
# The praise at a chapter's end, while the removal copter takes the cubes away.
chapter_praise = obj("ChapterPraise", [rt((0.5,0.5),(0.5,0.5),(0,220),(500,90)), {"type":"Text","text":"Amazing!","fontSize":60,"color":"#ffd166","alignment":"MiddleCenter","bold":True,"raycastTarget":False},
                     {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"chapter_praise"}])
# First-time hints (PlayerHints), one small window each, in the order of PlayerHints::Hint. Nothing on them takes a
# touch: the level's steering goes on under them. The cube target's sits under the counter it explains; the
# others above the middle, apart from the chapter praise.
def hint_window(name, anchor, y, txt):
    return window(name, "window_hidden", [
        panel("Bubble", rt(anchor,anchor,(0,y),(500,100)), "#073b4ce6", 24, [
            text("Label", rt((0,0),(1,1),(0,0),(-32,-12)), txt, 28, "#ffffff")])])
HINTS = [("HintCubes", (0.5,1), -300, "Collect {0} cubes", None),
         ("HintCopter", (0.5,0.5), 120, "The copter drops cubes: collect them!", "hint_copter"),
         ("HintChapter", (0.5,0.5), 120, "Chapter end: the copter takes your cubes. Collect new ones!", "hint_chapter"),
         ("HintGate", (0.5,0.5), 120, "The gate opens only with {0} cubes", None)]
hint_windows = [hint_window(n, a, y, t) for n, a, y, t, _ in HINTS]
hints = obj("Hints", [rt((0.5,0.5),(0.5,0.5),(0,0),(10,10)), {"type":"PlayerHints","HintWindows":[W+n for n, *_ in HINTS],
    "CubesHintText":W+"HintCubes/Panel/Bubble/Label","GateHintText":W+"HintGate/Panel/Bubble/Label",
    "LoseCause":W+"LoseWindow/Panel/Card/LoseCause","CoinsNote":W+"LoseWindow/Panel/Card/CoinsNote",
    "TargetNotice":W+"MainScreen/Panel/TargetNotice"}])
tap_continue = obj("TapToContinue", [rt((0.5,0),(0.5,0),(0,300),(480,70))], [text("Label", stretch(), "Tap to continue", 38, "#ffffff")], active=False)
# The free coins' notice serves the home screen and the skins window: on a dark strip of its own, so it reads over
# the track and over the white card, in the strip the card keeps free below its buttons (the home screen has
# nothing there).
no_video_coins = obj("NoVideoFreeCoins", [rt((0.5,1),(0.5,1),(0,-557),(460,42)), {"type":"CanvasGroup","alpha":0},{"type":"Animator","controller":"notice"}], [
    panel("Back", stretch(), "#073b4ce6", 21),
    text("Label", rt((0,0),(1,1),(0,0),(-24,-4)), "No video available right now", 24, "#ffffff", bold=False)])
no_video_acc = obj("NoVideoAccumulation", [rt((0.5,0),(0.5,0),(0,160),(460,50)), {"type":"Text","text":"No video available right now","fontSize":24,"color":"#ffffff00","alignment":"MiddleCenter","bold":False,"raycastTarget":False},{"type":"Animator","controller":"notice"}])
coins_effect = obj("CoinsEffect", [stretch(), {"type":"CoinsEffectController","Target":"Canvas/Currency/Panel/Coins/Icon"}])
points = [obj("GamblingCoinsStart", [rt((0.5,0.5),(0.5,0.5),(0,-100),(10,10))]), obj("FinishChestCoins", [rt((0.5,0.5),(0.5,0.5),(0,0),(10,10))])]

W = "Canvas/"
gui = {"type":"GuiController","_ScoreController":"Canvas/Score","CoinsCount":"Canvas/Currency/Panel/Coins/CoinsCount",
  "WinWindow":W+"WinWindow","MultiplyCoinsGroup":W+"WinWindow/Panel/MultiplyGroup","AccumulationGroup":W+"WinWindow/Panel/AccumulationGroup",
  "ContinueGroupWin":W+"WinWindow/Panel/ContinueGroup","AccumulationSkinImage":W+"WinWindow/Panel/AccumulationGroup/Panel/SkinIcon",
  "AccumulationUnlockButton":W+"WinWindow/Panel/AccumulationGroup/Panel/Progress/ContinueButton",
  "AccHelper":W+"WinWindow","RewardText":W+"WinWindow/Panel/Card/RewardText",
  "LoseWindow":W+"LoseWindow","SkipOrRevieveCountdown":W+"LoseWindow/Panel/Countdown","SkipOrRevieveGroup":W+"LoseWindow/Panel/ReviveGroup",
  "ContinueGroupLose":W+"LoseWindow/Panel/ContinueGroup",
  "SoundAnimator":W+"Settings/Panel/Card/SoundRow/SoundSwitch","MusicAnimator":W+"Settings/Panel/Card/MusicRow/MusicSwitch",
  "VibrationAnimator":W+"Settings/Panel/Card/VibrationRow/VibrationSwitch","SkinsAnimator":W+"Skins","CustomizeUiController":W+"Skins/Panel/Card","CoinsEffectController":W+"CoinsEffect","CurrencyAnimator":W+"Currency",
  "CoinsObject":W+"Currency/Panel/Coins","KeysObject":W+"Currency/Panel/Keys",
  "KeysActive":[W+"Currency/Panel/Keys/KeyOn%d"%i for i in range(3)],"KeysInActive":[W+"Currency/Panel/Keys/KeyOff%d"%i for i in range(3)],
  "MainScreenAnimator":W+"MainScreen","ScoreAnimator":W+"Score","SettingsAnimator":W+"Settings","DailiesAnimator":W+"Dailies","DailiesWindow":W+"Dailies",
  "ErrorAnimator":W+"Error","RateAppAnimator":W+"RateApp","ChapterProgressAnimator":W+"ChapterProgress","ChapterPraiseAnimator":W+"ChapterPraise",
  "SkinsButton":W+"MainScreen/Panel/SkinsButton","SettingsButton":W+"MainScreen/Panel/SettingsButton",
  "TapToMoveUnpauseHelper":W+"TapToContinue","GamblingCoinsStartPos":W+"GamblingCoinsStart",
  "LoseTitle":W+"LoseWindow/Panel/Card/LoseTitle","LoseScore":W+"LoseWindow/Panel/Card/LoseScore","LoseBigTitle":W+"LoseWindow/Panel/Card/LoseBigTitle",
  "PrizeProgressGroup":W+"WinWindow/Panel/AccumulationGroup/Panel/Progress/PrizeProgress","PrizeLabelGroup":W+"WinWindow/Panel/AccumulationGroup/Panel/Progress/PrizeLabel",
  "NoAdsAvailableFreeCoins":W+"NoVideoFreeCoins","NoAdsAvailableCoinsMultiply":W+"WinWindow/Panel/NoVideoMultiply","NoAdsAvailableAccumulation":W+"NoVideoAccumulation",
  "BaseHeader":W+"MainScreen/Panel/BaseHeader","BonusHeader":W+"MainScreen/Panel/BonusHeader",
  "WithdrawConsentBnt":W+"Settings/Panel/Card/WithdrawConsentButton","PrivacyButton":W+"Settings/Panel/Card/PrivacyButton",
  "SavingOffNotice":W+"MainScreen/Panel/SavingOffNotice",
  "FinishChestCoinsPoint":W+"FinishChestCoins","BannerBG":W+"BannerBG"}
loc_entries = [("tap_to_start",W+"MainScreen/Panel/TapToStart"),("bonus_level",W+"MainScreen/Panel/BonusHeader/BonusText"),
  ("settings",W+"Settings/Panel/Card/Title"),("sound",W+"Settings/Panel/Card/SoundRow/SoundLabel"),("music",W+"Settings/Panel/Card/MusicRow/MusicLabel"),
  ("vibration",W+"Settings/Panel/Card/VibrationRow/VibrationLabel"),
  ("privacy_policy",W+"Settings/Panel/Card/PrivacyButton/Label"),("withdraw_consent",W+"Settings/Panel/Card/WithdrawConsentButton/Label"),("close",W+"Settings/Panel/Card/CloseButton/Label"),
  ("level_complete",W+"WinWindow/Panel/Card/Title"),("get_x3",W+"WinWindow/Panel/MultiplyGroup/Panel/MultiplyButton/Label"),
  ("no_thanks",W+"WinWindow/Panel/MultiplyGroup/Panel/ContinueButton/Label"),("continue",W+"WinWindow/Panel/ContinueGroup/Panel/ContinueButton/Label"),
  ("continue",W+"WinWindow/Panel/AccumulationGroup/Panel/Progress/ContinueButton/Label"),("claim",W+"WinWindow/Panel/AccumulationGroup/Panel/Prize/Card/ClaimButton/Label"),
  ("no_thanks",W+"WinWindow/Panel/AccumulationGroup/Panel/Prize/Card/RefuseButton/Label"),("not_enough_video",W+"WinWindow/Panel/NoVideoMultiply"),
  ("level_failed",W+"LoseWindow/Panel/Card/LoseTitle"),("level_failed",W+"LoseWindow/Panel/Card/LoseBigTitle"),
  ("revive",W+"LoseWindow/Panel/ReviveGroup/Panel/ReviveButton/Label"),("restart",W+"LoseWindow/Panel/ContinueGroup/Panel/RestartButton/Label"),
  ("rate_title",W+"RateApp/Panel/Card/Title"),("rate_text",W+"RateApp/Panel/Card/Body"),("rate_yes",W+"RateApp/Panel/Card/RateButton/Label"),
  ("rate_later",W+"RateApp/Panel/Card/LaterButton/Label"),("error_title",W+"Error/Panel/Card/Title"),("error_text",W+"Error/Panel/Card/Body"),
  ("ok",W+"Error/Panel/Card/OkButton/Label"),("skins",W+"Skins/Panel/Card/Title"),("close",W+"Skins/Panel/CloseButton/Label"),
  ("random_skin",W+"Skins/Panel/Card/ButtonsGroup/UnlockRandomButton/Label"),("free",W+"Skins/Panel/Card/ButtonsGroup/FreeCoinsButton/Video"),
  ("not_enough_coins",W+"Skins/Panel/NotEnoughCoins"),("skins_prize_machine",W+"Skins/Panel/Card/PrizeMachineGroup/Label"),
  ("skins_surprise_chest",W+"Skins/Panel/Card/SurpriseChestGroup/Label"),("skins_accumulation",W+"Skins/Panel/Card/AccumulationGroup/Label"),
  ("skin_progress",W+"WinWindow/Panel/AccumulationGroup/Panel/Progress/PrizeLabel/Label"),("new_skin",W+"WinWindow/Panel/AccumulationGroup/Panel/Prize/Card/Title"),
  ("watch_to_claim",W+"WinWindow/Panel/AccumulationGroup/Panel/Prize/Card/Body"),
  ("daily_rewards",DW+"Title"),("claim",DW+"ButtonsGroup/ClaimButton/Label"),
  ("claim",DW+"OneButtonGroup/ClaimSkinButton/Label"),("close",DW+"CloseButton/Label"),("not_enough_video",W+"Dailies/Panel/NoVideoDaily"),
  ("bonus_chest",AC+"Card/Title"),("chest_hint",AC+"Card/Chest/Hint"),("open",AC+"OpenButton/Label"),("continue",AC+"ContinueButton/Label"),
  ("no_thanks",AC+"SkipButton/Label"),("new_skin",AC+"Card/SkinReward/Label"),("not_enough_video",AC+"NoVideoChest"),
  ("prize_machine",PM+"Main/Title"),("win_a_skin",PM+"Main/SkinOffer/Label"),("select_box",PM+"Main/Hint/SelectText"),
  ("continue",PM+"Main/Hint/ContinueButton/Label"),("out_of_keys",PM+"Ads/Card/Title"),("keys_video",PM+"Ads/Card/Body"),
  ("more_keys",PM+"Ads/Card/KeysButton/Label"),("no_thanks",PM+"Ads/Cancel/CancelButton/Label"),("not_enough_video",PM+"NoVideoKeys"),
  ("tap_to_continue",W+"TapToContinue/Label"),("saving_off",W+"MainScreen/Panel/SavingOffNotice/Label"),
  ("quit_question",W+"QuitWindow/Panel/Card/Title"),("resume",W+"QuitWindow/Panel/Card/ResumeButton/Label"),("quit_game",W+"QuitWindow/Panel/Card/QuitButton/Label"),
  ("not_enough_video",W+"NoVideoFreeCoins/Label"),("not_enough_video",W+"NoVideoAccumulation"),
  ("percent_completed",W+"ChapterPraise"),
  ("score_caption",W+"Score/Panel/ScoreCaption"),("lose_cubes",W+"LoseWindow/Panel/Card/LoseCause"),
  ("coins_kept_note",W+"LoseWindow/Panel/Card/CoinsNote")] + [
  ("skin",DW+"Days/Day%d/CarGroup/Label" % n) for n in range(1, DAILY_DAYS + 1)] + [
  (k,W+n+"/Panel/Bubble/Label") for n, _, _, _, k in HINTS if k]
# Expand: the 540x960 layout shows whole on every screen shape (21:9 phones, 4:3 tablets, landscape windows),
# and the extra room of a longer, wider or landscape screen goes around it.
canvas = {"name":"Canvas","components":[{"type":"Canvas","referenceResolution":[540,960],"screenMatchMode":"Expand","matchWidthOrHeight":0.5},
    rt((0,0),(1,1),(0,0),(0,0)), {"type":"EventSystem"}, {"type":"ScreenJoystick"}, gui,
    {"type":"LocalizationController","LocalizationUiEntities":[{"LocalizationKey":k,"TextBox":p} for k,p in loc_entries]},
    {"type":"BackButtonController","QuitWindow":W+"QuitWindow","QuitTitle":W+"QuitWindow/Panel/Card/Title","QuitLabel":W+"QuitWindow/Panel/Card/QuitButton/Label"}],
  "children":[banner_bg, main_screen, score, currency, chapter, chapter_praise] + hint_windows + [hints, tap_continue, win, lose, settings, rate, error, skins, dailies, ads_chests, prize_machine, no_video_coins, no_video_acc, quit_window] + points + [coins_effect]}
# The smallest size a label may shrink to: a landscape window scales the layout to about half (0.53 on a
# 960x540 window with the banner up), and 22 reference pixels still come out at 12 screen pixels there.
READABLE = 22
# Every label shrinks to a little over half its size (never under READABLE), and breaks into lines where its box
# is tall enough, before it would run out of its box in a long language or on a narrow screen (a label may set
# its own).
def fit_texts(o):
    for c in o.get("components", []):
        if c["type"] == "Text":
            c.setdefault("minFontSize", min(c["fontSize"], max(READABLE, round(c["fontSize"] * 0.55))))
            c.setdefault("wrap", True)
    for child in o.get("children", []):
        fit_texts(child)
for o in canvas["children"]:
    fit_texts(o)

p = pathlib.Path(__file__).resolve().parent.parent / 'assets' / 'scenes' / 'main_scene_182_easy.json'
textsrc=open(p).read()
head=''.join(l for l in textsrc.splitlines(True) if l.startswith('//'))
body=''.join(l for l in textsrc.splitlines(True) if not l.startswith('//'))
d=json.loads(body)
d['objects']=[o for o in d['objects'] if o['name']!='Canvas'] + [canvas]
if "// Canvas:" not in head:
    head += "// Canvas: GuiController delays keep their defaults (win window 2 + 1 s, lose window 1.5 s).\n"
open(p,'w').write(head+json.dumps(d,indent=1,ensure_ascii=False)+"\n")
print("ok")
