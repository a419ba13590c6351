#!/usr/bin/env python3
"""Writes the services' screens as templates: assets/templates/BrindlemossGDPRCanvas.json (the
consent screen), assets/templates/SceneLoaderCanvas.json (the loading screen) and
assets/templates/BRINDLEMOSS_DEV_CANVAS.json (the developer panel of --dev runs). Run it after changing the
layout below; the templates are committed."""
import json, pathlib

from canvas_widgets import obj, rt, stretch
# Labels shrink to a little over half their size before they would run out of their box (a long language, a
# narrow screen); they break only where the text says so.
def text(name, r, txt, size=28, color="#ffffff", align="MiddleCenter", bold=True):
    return obj(name, [r, {"type":"Text","text":txt,"fontSize":size,"minFontSize":max(10, round(size * 0.55)),"color":color,"alignment":align,"bold":bold,"raycastTarget":False}])
def image(name, r, color="#ffffff", raycast=False, extra=None, children=None, active=True):
    return obj(name, [r, {"type":"Image","color":color,"raycastTarget":raycast}] + (extra or []), children, active)
def panel(name, r, color, radius, children=None):
    return obj(name, [r, {"type":"Image","color":color,"raycastTarget":False}, {"type":"PanelStyle","cornerRadius":radius,"color":color}], children)
def button(name, r, color, target, method, children, radius=22):
    return obj(name, [r, {"type":"Image","color":color,"raycastTarget":True}, {"type":"PanelStyle","cornerRadius":radius,"color":color},
                      {"type":"Button","onClick":[{"target":target,"method":method}]}], children)
# Expand: the layout shows whole on every screen shape. Its content is at most 640 tall, so the reference is
# 540x720: the same size as a 540x960 layout on a phone, larger (and readable) on a landscape window or a tablet.
def root_canvas(order):
    return [{"type":"Canvas","referenceResolution":[540,720],"screenMatchMode":"Expand","matchWidthOrHeight":0.5,"sortingOrder":order}, stretch(), {"type":"EventSystem"}]

# ---- consent screen ----
G = "BrindlemossGDPRCanvas"
C = G + "/Panel/Card/"
card = panel("Card", rt((0.5,0.5),(0.5,0.5),(0,0),(480,640)), "#ffffff", 36, [
    text("Title", rt((0.5,1),(0.5,1),(0,-56),(440,60)), "Your privacy", 40, "#073b4c"),
    text("Body", rt((0.5,1),(0.5,1),(0,-200),(420,210)),
         # Labels break only where the text says so.
         "We use analytics, crash reporting and\nadvertising services to improve the game\nand to show ads. They process data about\n"
         "your device and how you play. You can\nwithdraw your consent at any time in\nthe settings.",
         20, "#073b4c", "UpperLeft", False),
    button("PrivacyLink", rt((0.5,1),(0.5,1),(0,-336),(400,48)), "#ffffff00", G, "OpenUrl_GUIAction",
           [text("Label", rt((0,0),(1,1),(0,0),(-16,-6)), "Privacy policy", 24, "#118ab2")]),
    button("AcceptButton", rt((0,0.5),(0,0.5),(62,-80),(56,56)), "#d0d7de", G, "AcceptClick_GUIAction",
           [image("AcceptInactiveImg", rt((0.5,0.5),(0.5,0.5),(0,0),(40,40)), "#2ec27e",
                  extra=[{"type":"PanelStyle","cornerRadius":10,"color":"#2ec27e"}], active=False)], radius=14),
    text("AcceptLabel", rt((0,0.5),(0,0.5),(110,-80),(340,70),(0,0.5)), "I agree to the processing\nof my data", 22, "#073b4c", "MiddleLeft", False),
    obj("AcceptedState", [rt((0.5,0.5),(0.5,0.5),(0,-140),(420,36)),
                          {"type":"Text","text":"Thank you!","fontSize":22,"minFontSize":12,"color":"#06a77d","alignment":"MiddleCenter","bold":True,"raycastTarget":False}], active=False),
    button("OKButton", rt((0.5,0),(0.5,0),(0,70),(260,80)), "#2ec27e", G, "OKClick_GUIAction",
           [text("Label", stretch(), "OK", 34, "#ffffff"),
            image("OKInactiveImg", stretch(), "#d0d7dedd", extra=[{"type":"PanelStyle","cornerRadius":22,"color":"#d0d7dedd"}])]),
])
def localized(entries, root):
    return {"type":"LocalizationController","LocalizationUiEntities":[{"LocalizationKey":k,"TextBox":root+"/"+p} for k,p in entries]}
consent = obj(G, root_canvas(50) + [
    localized([("privacy_title","Panel/Card/Title"),("privacy_text","Panel/Card/Body"),("privacy_policy","Panel/Card/PrivacyLink/Label"),
               ("privacy_agree","Panel/Card/AcceptLabel"),("privacy_thanks","Panel/Card/AcceptedState"),("ok","Panel/Card/OKButton/Label")], G),
    {"type":"CanvasGroup","alpha":0}, {"type":"Animator","controller":"window_hidden"},
    {"type":"BrindlemossGDPRCanvas","_animator":G,"_acceptedState":C+"AcceptedState","_acceptBtn":C+"AcceptButton",
     "_acceptInactiveImg":C+"AcceptButton/AcceptInactiveImg","_okBtn":C+"OKButton","_okInactiveImg":C+"OKButton/OKInactiveImg"}],
    [obj("Panel", [stretch()], [image("Dim", stretch(), "#000000b0", raycast=True), card], active=False)])

# ---- loading screen ----
L = "SceneLoaderCanvas"
loader = obj(L, root_canvas(40) + [localized([("loading","Loading")], L),{"type":"SceneLoaderCanvas","ProgressBar":L+"/Progress/Fill","Delay":1.5,"NextSceneNameBase":"main_scene","Glint":L+"/Progress/Glint"}], [
    image("Background", stretch(), "#0b3954", raycast=True),
    text("Title", rt((0.5,0.5),(0.5,0.5),(0,120),(480,90)), "Brindlemoss Ball", 52, "#ffd166"),
    text("Loading", rt((0.5,0.5),(0.5,0.5),(0,-60),(400,40)), "Loading...", 26, "#ffffffcc", bold=False),
    panel("Progress", rt((0.5,0.5),(0.5,0.5),(0,-120),(400,28)), "#00000055", 14, [
        image("Fill", stretch(), "#06d6a0", extra=[], children=None),
        # Sweeps along the empty bar while the services come up (the screen shows from the first frame).
        image("Glint", rt((0,0),(0,1),(0,0),(90,0),(0,0.5)), "#06d6a0cc", extra=[{"type":"PanelStyle","cornerRadius":14,"color":"#06d6a0cc"}])]),
])
loader["children"][3]["children"][0]["components"][1].update({"fillMethod":"Horizontal","fillAmount":0})

# ---- developer panel (--dev) ----
D = "BRINDLEMOSS_DEV_CANVAS"
P = D + "/Panel/"
def field(name, y, hint):
    return obj(name, [rt((0,1),(0,1),(20,y),(170,44),(0,1)), {"type":"Image","color":"#ffffff","raycastTarget":True},
                      {"type":"InputField","textComponent":P+name+"/Text"}],
               [text("Text", rt((0,0),(1,1),(6,0),(-12,0)), "", 20, "#073b4c", "MiddleLeft", False),
                text("Hint", rt((0,1),(1,1),(0,18),(0,18),(0,0)), hint, 14, "#ffffffcc", "LowerLeft", False)])
def small_button(name, y, label, method):
    return button(name, rt((1,1),(1,1),(-20,y),(80,44),(1,1)), "#118ab2", D, method, [text("Label", stretch(), label, 18, "#ffffff")], radius=10)
dev = obj(D, [{"type":"Canvas","referenceResolution":[540,960],"matchWidthOrHeight":1,"sortingOrder":90}, stretch(),
              {"type":"BRINDLEMOSS_DEV_CANVAS","_cohort":P+"Cohort","_level":P+"Level","_panel":D+"/Panel"},
              {"type":"FrameRateCounterComponent","_toggle":P+"FrameRate","_label":D+"/FrameRateText"}], [
    obj("FrameRateText", [rt((0,1),(1,1),(0,0),(0,19),(0,1)),
                          {"type":"Text","text":"","fontSize":19,"color":"#000080ff","alignment":"UpperLeft","bold":False,"raycastTarget":False}], active=False),
    button("DevTab", rt((1,1),(1,1),(-8,-8),(96,52),(1,1)), "#073b4ccc", D, "TogglePanel_GUIAction", [text("Label", rt((0,0),(1,1),(0,0),(-12,-6)), "DEV", 24, "#ffd166")], radius=8),
    obj("Panel", [rt((1,1),(1,1),(-8,-50),(300,250),(1,1)), {"type":"Image","color":"#073b4ce6","raycastTarget":True},
                  {"type":"PanelStyle","cornerRadius":14,"color":"#073b4ce6"}], [
        field("Cohort", -34, "cohort override"), small_button("ApplyCohort", -34, "Set", "ApplyCohort_GUIAction"),
        field("Level", -110, "level"), small_button("ApplyLevel", -110, "Go", "ApplyLevel_GUIAction"),
        obj("FrameRate", [rt((0,1),(0,1),(20,-180),(44,44),(0,1)), {"type":"Image","color":"#ffffff","raycastTarget":True},
                          {"type":"Toggle","graphic":P+"FrameRate/Check","onValueChanged":[{"target":D,"method":"Activate"}]}],
            [image("Check", rt((0.5,0.5),(0.5,0.5),(0,0),(28,28)), "#2ec27e", active=False)]),
        text("FrameRateLabel", rt((0,1),(0,1),(76,-180),(200,44),(0,1)), "frame rate", 20, "#ffffff", "MiddleLeft", False),
    ], active=False),
])

out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "templates"
for name, tree, note in [(G, consent, "// The consent screen, loaded by name by the consent manager. Written by tools/generate_service_screens.py.\n"),
                         (L, loader, "// The loading screen the bootstrap shows before the main scene. Written by tools/generate_service_screens.py.\n"),
                         (D, dev, "// The developer panel and frame-rate readout (--dev). Written by tools/generate_service_screens.py.\n")]:
    (out / (name + ".json")).write_text(note + json.dumps(tree, indent=1, ensure_ascii=False) + "\n")
print("ok")
